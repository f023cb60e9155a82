/*
 * Holds the engine's supporting services: the network role, the choice of intermission, the start
 * camp's objects, the quest thief, the rescued fairies and the exchange of levels. Some work in
 * pairs through shared state: setUpStartCamp remembers a load point and raises loadRequested, and
 * loadGameSaveData delivers the saves and clears both. swapLevel keeps each level pointing at the
 * list that holds its entities, which is the engine's own list for the current level and the one
 * stored beside it for a level set aside.
 */
#include "game/GameEngine.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "level/Act.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/Thief.h"
#include "objects/Fairy.h"
#include "objects/HoverText.h"
#include "objects/LoadSavePoint.h"
#include "progression/Stats.h"

#include <algorithm>
#include <utility>

// Picks the intermission by the area just left. In ACT_ONE and ACT_THREE the branch outranks the
// floor: ACT_ONE at floor 2 gives 1, but 2 with the branch taken, and other floors give 0. The
// remaining acts ignore the branch flag, and an unlisted act gives 7.
std::uint8_t GameEngine::intermissionTypeFor(std::int32_t act, std::int32_t floor, bool branch)
{
    switch (act) {
    case ACT_ONE:
        return branch ? 2 : (floor == 2 ? 1 : 0);
    case ACT_TWO:
        return floor == 5 ? 6 : 5;
    case ACT_THREE:
        return branch ? 12 : (floor == 8 ? 8 : 7);
    case ACT_FOUR:
        return floor == 11 ? 14 : 10;
    case BRANCH_FOUR:
        return floor == 11 ? 14 : 7;
    case BRANCH_ONE:
        return 3;
    case BRANCH_THREE:
        return 13;
    default:
        return 7;
    }
}

// newGame copies these flags into the generator and the levels it builds, so the role has to be
// set before a run starts.
void GameEngine::setNetworked(bool isNetworked, bool isClientSide)
{
    networked = isNetworked;
    clientSide = isClientSide;
    // Only the client side of a networked game counts as networked on the character-creation stage.
    setCreationNetworked(isNetworked, isClientSide);
    LOG(L_DEBUG) << "GameEngine::setNetworked(" << (isNetworked ? "true" : "false") << ", "
                 << (isClientSide ? "true" : "false") << ")";
}

bool GameEngine::anyPlayerMenuOpen() const
{
    for (const auto& menu : playerMenus)
        if (menu && isPlayerMenuOpen(*menu))
            return true;
    return false;
}

// Reaches only the hover texts in the current list at this moment; those added later, or kept with
// a level set aside, are not touched.
void GameEngine::setHoverTextInput(Input* input)
{
    for (const auto& entity : entities) {
        if (entity && entity->type == EntityType::HOVER_TEXT)
            static_cast<HoverText&>(*entity).input = input;
    }
}

// Answers the request raised by setUpStartCamp. If the load point is already gone the saves are
// dropped, but the request is still cleared so that it does not stay pending.
void GameEngine::loadGameSaveData(const std::vector<GameSave>& saves)
{
    if (const std::shared_ptr<LoadSavePoint> chosen = chosenLoadSavePoint.lock())
        chosen->loadGameSaveData(std::make_shared<std::vector<GameSave>>(saves), saves.size());
    chosenLoadSavePoint.reset();
    loadRequested = false;
}

// Furnishes the current level as the camp. newGame must have set the far side aside first, because
// it is taken from the back of altLevels.
void GameEngine::setUpStartCamp()
{
    if (!currLevel)
        return;
    Level& level = *currLevel;

    EntityLocation pointRecord("LoadSavePoint", 362.f, 320.f);
    pointRecord.variables.emplace_back("mode", std::int32_t { 1 });
    std::shared_ptr<Entity> point
        = makeWorldObject("GameEngine::setUpStartCamp", level, EntityType::LOAD_SAVE_POINT, pointRecord);
    // Held weakly, so this reference does not keep the load point alive. If none was made the cast
    // yields null, and loadGameSaveData later finds nothing to fill.
    chosenLoadSavePoint = std::static_pointer_cast<LoadSavePoint>(point);
    // The Client reads the saves at its next step and hands them over through loadGameSaveData.
    loadRequested = true;

    EntityLocation caravanRecord("Caravan", 76.f, 285.f);
    if (std::shared_ptr<Entity> caravan
        = makeWorldObject("GameEngine::setUpStartCamp", level, EntityType::CARAVAN, caravanRecord)) {
        caravan->width = 50.f;
        caravan->height = 50.f;
        caravan->collidesWithTiles = false;
        if (playerCustomizeMenu)
            playerCustomizeMenu->setCaravan(caravan);
    }

    if (Stats::isUnlocked("dummy")) {
        EntityLocation dummy("Doodad", 368.f, 224.f);
        dummy.variables.emplace_back("doodadType", std::int32_t { 18 });
        makeWorldObject("GameEngine::setUpStartCamp", level, EntityType::DOODAD, dummy);
    }

    // Fireflies drift over the camp and light it up around them as they blink.
    static constexpr float FIREFLIES[][2] = { { 120.f, 250.f }, { 190.f, 230.f }, { 270.f, 262.f }, { 330.f, 214.f },
        { 410.f, 270.f }, { 520.f, 236.f } };
    for (const auto& [fx, fy] : FIREFLIES) {
        EntityLocation firefly("Firefly", fx, fy);
        makeWorldObject("GameEngine::setUpStartCamp", level, EntityType::FIREFLY, firefly);
    }
    // The camp's far side (the level set aside beside it) is known like the camp (every tile explored, so that its
    // ground and its way on show from the start) and lit by fireflies of its own: without them it would lie in the
    // dark of its night sky until its fire is lit.
    if (!altLevels.empty() && altLevels.back() && altLevels.back()->level) {
        // The level was tested as well as its entry, because newGame sets the entry aside even
        // when no intermission could be built.
        Level& farSide = *altLevels.back()->level;
        for (int x = 0; x < farSide.width; ++x)
            for (int y = 0; y < farSide.height; ++y)
                if (Tile* tile = farSide.getTile(x, y))
                    tile->explored = true;
        static constexpr float FAR_SIDE_FIREFLIES[][2] = { { 40.f, 240.f }, { 130.f, 262.f }, { 215.f, 226.f },
            { 300.f, 254.f }, { 390.f, 232.f }, { 470.f, 260.f }, { 560.f, 238.f } };
        for (const auto& [fx, fy] : FAR_SIDE_FIREFLIES) {
            EntityLocation firefly("Firefly", fx, fy);
            makeWorldObject("GameEngine::setUpStartCamp", farSide, EntityType::FIREFLY, firefly);
        }
    }

    // A custom world never gets the hard-mode switch.
    if (!(networked && serverCustomWorld) && Stats::isUnlocked("hard_mode") && !customRoomDatabase) {
        EntityLocation lever("Lever", 456.f, 224.f);
        lever.variables.emplace_back("leverType", std::int32_t { 2 });
        hardModeLever = makeWorldObject("GameEngine::setUpStartCamp", level, EntityType::LEVER, lever);
    }
}

// A death counts as well, so a player with no tutorial started but one death gets true.
bool GameEngine::hasSeenTutorial()
{
    return Stats::getInteger("started_tutorial") > 0 || Stats::getInteger("deaths") > 0;
}

void GameEngine::spawnThiefQuestNpc(const StolenGoods& goods)
{
    if (!currLevel)
        return;
    Level& level = *currLevel;
    EntityFactory::Making making;
    // The middle of the level in world units: 40 tiles across give 40 * 16 * 0.5 = 320.
    making.x = static_cast<float>(level.width) * 16.f * 0.5f;
    making.y = static_cast<float>(level.height) * 16.f * 0.5f;
    making.level = &level;
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::THIEF);
    std::shared_ptr<Entity> entity = line.make ? line.make(making) : nullptr;
    // Without a thief the method still goes on to record the goods on the level.
    if (!entity) {
        LOG(L_WARNING) << "GameEngine::spawnThiefQuestNpc: the kind table made no thief";
    } else {
        auto& thief = static_cast<Thief&>(*entity);
        // Quest flag, item and sprites are set up before the thief joins the level, so the level
        // receives it complete.
        thief.setQuestNpc(true);
        thief.createHeistItem(goods);
        thief.initSprites();
        level.addEntity(entity);
    }
    // A save made on this level keeps the quest.
    level.stolenGoods = goods;
}

// Works in two steps: the rescued flags are copied to the level on every side of a network game,
// then the fairies themselves are placed, except on a networked client. Without a bonfire none are
// placed.
void GameEngine::spawnSavedFairies(Level* level)
{
    // The intermission's bonfires burn stronger for each rescued fairy.
    if (level) {
        const std::vector<bool>& rescuedKinds = levelGenerator.rescuedFairies;
        // The level's own size sets the bounds: with four flags and a rescued list of true, false,
        // the last two become false, and surplus entries are ignored.
        for (std::size_t kind = 0; kind < level->rescuedFairies.size(); ++kind)
            level->rescuedFairies[kind] = kind < rescuedKinds.size() && rescuedKinds[kind];
    }
    if (networked && clientSide)
        return;
    if (!level) {
        LOG(L_ERROR) << "GameEngine::spawnSavedFairies"
                     << " Could not spawn saved fairies, level is null.";
        return;
    }
    EntityList* list = level->getEntities();
    if (!list) {
        LOG(L_ERROR) << "GameEngine::spawnSavedFairies"
                     << " Level entitites is null.";
        return;
    }
    std::shared_ptr<Entity> bonfire;
    // The search does not stop at the first match, so with several bonfires the last one in the
    // list is used.
    for (const auto& entity : *list)
        if (entity && entity->type == EntityType::BONFIRE)
            bonfire = entity;
    if (!bonfire)
        return;

    // Only the four variants exist; a longer list (from an old or damaged save) places no more.
    const std::vector<bool>& rescued = levelGenerator.rescuedFairies;
    const std::size_t variants = std::min(rescued.size(), static_cast<std::size_t>(Fairy::VARIANT_COUNT));
    for (std::size_t variant = 0; variant < variants; ++variant) {
        if (!rescued[variant])
            continue;
        const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::FAIRY);
        EntityFactory::Making making;
        making.x = bonfire->x;
        making.y = bonfire->y;
        making.level = level;
        making.argument = static_cast<int>(variant);
        const std::shared_ptr<Fairy> fairy = line.make ? std::dynamic_pointer_cast<Fairy>(line.make(making)) : nullptr;
        if (!fairy) {
            LOG(L_WARNING) << "GameEngine::spawnSavedFairies: the kind table made no fairy";
            // Leaves the method, so the remaining variants are not tried either.
            return;
        }
        // A non-negative draw lands between -64 and 64: 0 gives -64 and 128 gives 64.
        const int offset = randomInt() % 129 - 64;
        // Centres the fairy on the bonfire and then shifts it. A bonfire at x 100 and 32 wide, a
        // fairy 8 wide and an offset of 10 give 100 + 16 + 10 - 4 = 122. The next line puts both
        // bottom edges at the same height.
        fairy->x = bonfire->x + bonfire->width * 0.5f + static_cast<float>(offset) - fairy->width * 0.5f;
        fairy->y = bonfire->y + bonfire->height - fairy->height;
        fairy->atIntermission = true;
        fairy->rescued = true;
        std::shared_ptr<Entity> added = fairy;
        level->addEntity(added);
    }
}

// Derives the intermission type together with the values it depends on, so that they stay in step.
void GameEngine::setLevelArea(std::int32_t act, std::int32_t floor, bool branch)
{
    previousAct = act;
    previousFloor = floor;
    branchPending = branch;
    intermissionType = intermissionTypeFor(act, floor, branch);
}

// Exchanges the current level for the one set aside longest. With A current and B, C waiting, B
// becomes current and C, A wait; with a single level waiting, two calls lead back to the first. An
// entry that holds no level is still taken and leaves the engine without a current one.
void GameEngine::swapLevel()
{
    if (altLevels.empty() || !altLevels.front()) {
        LOG(L_WARNING) << "GameEngine::swapLevel: no level is set aside";
        return;
    }
    // Moved out before the erase, which would otherwise destroy the level about to be entered.
    std::unique_ptr<AltLevel> taken = std::move(altLevels.front());
    altLevels.erase(altLevels.begin());

    // The party and what goes with it travel; the rest stays with the level set aside.
    EntityList travellers;
    for (auto it = entities.begin(); it != entities.end();) {
        // A copy of the pointer, not a reference into the list, so the entity outlives the removal
        // of its element.
        const std::shared_ptr<Entity> entity = *it;
        if (!entity) {
            ++it;
            continue;
        }
        // Breaks the link to the level being left; travellers get their new level at the end.
        entity->setLevel(nullptr);
        if (entity->persistsAcrossLevels()) {
            LOG(L_DEBUG) << "GameEngine::swapLevel"
                         << ": e is persisting! e=" << Entity::getEntityStringIdentifier(entity->type);
            travellers.push_back(entity);
            // Erasing returns the next element, so the iterator must not be advanced as well.
            it = entities.erase(it);
        } else {
            ++it;
        }
    }

    auto setAside = std::make_unique<AltLevel>();
    setAside->level = std::move(currLevel);
    // Copies pointers, not entities. The engine's list is overwritten further down, so what stays
    // behind has to be stored here first.
    setAside->entities = entities;
    if (setAside->level) {
        // The level must follow its entities to the stored list, or it would go on using the
        // engine's list, which is about to hold another level's entities.
        setAside->level->setEntities(&setAside->entities);
        setAside->level->broadPhase = nullptr;
    }
    altLevels.push_back(std::move(setAside));

    currLevel = std::move(taken->level);
    entities = std::move(taken->entities);
    if (currLevel) {
        currLevel->setEntities(&entities);
        // The engine has one broad-phase tree, which passes from the level set aside to the one
        // entered.
        currLevel->broadPhase = &broadPhaseTree;
    }
    // Travellers join only now, because the assignment of the new list above would have wiped them
    // out. Without a current level they are left with a null level.
    for (const auto& traveller : travellers) {
        traveller->setLevel(currLevel.get());
        entities.push_back(traveller);
    }
}
