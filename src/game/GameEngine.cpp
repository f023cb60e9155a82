/*
 * Tears down a run's state, ties levels to it, and relays calls to the player menus and the
 * character-creation stage. A bound level gets pointers and callbacks into the engine's own
 * members, so those members must stay at their addresses and outlive the level. Teardown therefore
 * empties the entity lists before it deletes the levels, and clears the per-run lists last. The
 * menu and stage calls do nothing when their target is absent.
 */
#include "game/GameEngine.h"

#include "base/Log.h"
#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "objects/Shrine.h"
#include "player/Player.h"
#include "progression/Stats.h"

#include <memory>

GameEngine::GameEngine()
{
    // Every world this engine builds makes its entities through the factory's table.
    registerGameKinds();
}

GameEngine::~GameEngine()
{
    cleanUp();
    LOG(L_DEBUG) << "GameEngine::~GameEngine() - Deleted currLevel.";
    // cleanUp leaves the custom world installed, so it is released here, once the levels are gone.
    customRoomDatabase.reset();
}

void GameEngine::forEachPlayer(const std::function<bool(unsigned, std::shared_ptr<Player>)>& f) const
{
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (!players[i])
            continue;
        // The pointer is passed by value, so the player outlives the call even if f empties its
        // slot.
        if (!f(static_cast<unsigned>(i), players[i]))
            return;
    }
}

// ---- Hosted game ----
// ---- end of the hosted game block ----

void GameEngine::cleanUp()
{
    gameRunning = false;
    menuOpenedNotice = false;
    // Leaves and cached pairs own references to their entities; dropping them first lets the loops
    // below release the entities.
    resetBroadPhaseTree();
    // Leaving may add to the list (an ice shard bursts as it goes): take it aside until nothing more comes.
    while (!entities.empty()) {
        EntityList leaving;
        // An entity added during the walk lands in the emptied member list and waits for the next
        // round; appending to the list being walked could invalidate its iterators.
        leaving.swap(entities);
        for (const auto& entity : leaving)
            if (entity)
                entity->setLevel(nullptr);
    }
    if (currLevel) {
        LOG(L_DEBUG) << "GameEngine::cleanUp"
                     << "Deleting currLevel...";
        currLevel.reset();
    }
    for (std::size_t i = 0; i < altLevels.size(); ++i) {
        LOG(L_DEBUG) << "GameEngine::cleanUp"
                     << "Deleting altLevels[" << i << "]...";
        // The level first, then its entity list: the entities let go of the level they stood in.
        while (!altLevels[i]->entities.empty()) {
            EntityList leaving;
            leaving.swap(altLevels[i]->entities);
            for (const auto& entity : leaving)
                if (entity)
                    entity->setLevel(nullptr);
        }
        altLevels[i]->level.reset();
        altLevels[i].reset();
    }
    if (!altLevels.empty()) {
        LOG(L_DEBUG) << "GameEngine::cleanUp"
                     << "Finished cleaning up altLevels.";
    }
    altLevels.clear();
    players.clear();
    Shrine::unbindRunState(&pieties);
    pieties.clear();
    offeredItemTypes.clear();
    entitiesMap.clear();
    // Resizing after the clear gives four null slots and six zero pieties; resizing alone would
    // keep the old values.
    players.resize(4);
    pieties.resize(6, 0);
    offeredItemTypes.resize(6);
    gameOver = false;
    victoryRecorded = false;
}

void GameEngine::resetBroadPhaseTree()
{
    // Rebuilding in place keeps the tree's address, so the broadPhase pointer of a bound level
    // stays valid. Leaf ids issued earlier mean nothing in the new tree.
    std::destroy_at(&broadPhaseTree);
    std::construct_at(&broadPhaseTree);
}

void GameEngine::bindLevel(Level& level)
{
    level.gold = &gold;
    level.experience = &experience;
    Shrine::bindRunState(&level, Shrine::RunState { &pieties, &offeredItemTypes, nullptr });
    level.broadPhase = &broadPhaseTree;
    // Both callbacks read the party when called, so later joins and leaves show without binding
    // again. The count is of slots, not players: one player in four slots still gives 4, and the
    // empty ones yield null.
    level.players.count = [this] { return players.size(); };
    level.players.at
        = [this](std::size_t slot) -> std::shared_ptr<Unit> { return slot < players.size() ? players[slot] : nullptr; };
}

// ---- player menus ----

void GameEngine::attachPlayerMenu(unsigned slot)
{
    if (slot >= playerMenus.size() || !playerMenus[slot])
        return;
    const std::shared_ptr<Player> player = slot < players.size() ? players[slot] : nullptr;
    if (player)
        player->setPlayerMenu(playerMenus[slot]);
    setPlayerMenuPlayer(*playerMenus[slot], player);
}

void GameEngine::setPlayerMenusLayoutDirty()
{
    for (const auto& menu : playerMenus)
        if (menu)
            setPlayerMenuLayoutDirty(*menu);
}

// ---- end of the player menus block ----

// ---- character creation ----

std::shared_ptr<Entity> GameEngine::makeWorldObject(
    const char* origin, Level& level, EntityType type, const EntityLocation& record)
{
    const EntityFactory::KindLine& line = EntityFactory::getKind(type);
    if (line.make == nullptr) {
        LOG(L_WARNING) << origin << ": " << Entity::getEntityStringIdentifier(type) << " has no make function";
        return nullptr;
    }
    EntityFactory::Making making;
    making.x = record.x;
    making.y = record.y;
    making.level = &level;
    making.record = &record;
    std::shared_ptr<Entity> entity = line.make(making);
    if (!entity)
        return nullptr;
    // The entity joins the level before it loads its record, so load runs on an object already
    // added there. A failed make returns earlier and leaves the level untouched.
    level.addEntity(entity);
    entity->load(record);
    return entity;
}

void GameEngine::leaveCharacterCreation()
{
    if (!playerCustomizeMenu)
        return;
    playerCustomizeMenu->exitLevel();
    LOG(L_INFO) << "playerCustomizeMenu.exitLevel()";
}

void GameEngine::closeCharacterCreation()
{
    if (playerCustomizeMenu)
        playerCustomizeMenu->close();
}

void GameEngine::creationMenuPressed(int slot)
{
    // A hosting engine (networked set, clientSide clear) passes this check.
    if (!playerCustomizeMenu || !playerCustomizeMenu->isStageOpen() || (networked && clientSide))
        return;
    playerCustomizeMenu->requestAddPlayer(slot);
}

void GameEngine::setCreationNetworked(bool isNetworked, bool isClientSide)
{
    const bool networkedClient = isNetworked && isClientSide;
    if (playerCustomizeMenu)
        playerCustomizeMenu->setNetworkedClient(networkedClient);
    LOG(L_DEBUG) << "PlayerCustomizeMenu: set networked: " << (networkedClient ? "true" : "false");
}

// ---- end of character creation ----
