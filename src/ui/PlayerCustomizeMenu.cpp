/*
 * Runs the stage in which up to four players pick characters beside a caravan that rolls to its
 * parking spot. step moves the caravan and its entity, shuts the exits while a menu is open and
 * clears slots whose controller has gone. requestAddPlayer reads one slot's menu and either adds
 * or removes that slot's player; both ways of adding end in seatPlayer. The player and menu lists
 * are reached through pointers and share one index per slot, so a slot is checked with validSlot
 * before it is changed.
 */
#include "ui/PlayerCustomizeMenu.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Weapon.h"
#include "entity/Entity.h"
#include "input/Input.h"
#include "level/Level.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "progression/Stats.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cstddef>

namespace {

constexpr int SLOT_COUNT = 4;

// These three affinity types tie a randomized character to the ranger class.
bool isPetTree(std::int32_t type)
{
    return type == 22 || type == 23 || type == 24;
}

} // namespace

// Both lists are kept as plain pointers and read afresh on each use, so they must outlive this
// object. The two per-slot records are sized here and are indexed without a bounds check later.
PlayerCustomizeMenu::PlayerCustomizeMenu(
    std::vector<std::shared_ptr<Player>>* playerList, std::vector<std::shared_ptr<PlayerMenu>>* menuList)
    : players(playerList)
    , menus(menuList)
    , caravanSprite("scenes/intro/caravan.png", 128, 80, -1, 7, 0.0f, 0.0f, true, false)
    , classBySlot(SLOT_COUNT, NO_CLASS)
    , colourBySlot(SLOT_COUNT, 0)
{
    // With the origin at the top left corner, the offsets added to caravanX and caravanY below
    // count from that corner.
    caravanSprite.setOrigin(0.0f, 0.0f);
}

PlayerCustomizeMenu::~PlayerCustomizeMenu()
{
    caravan.reset();
}

// Gives the engine its stage through the base type. The stage points into the engine's own lists,
// so it must not outlive the engine.
std::unique_ptr<GameEngine::CreationStage> GameEngine::makeCreationStage(GameEngine& engine)
{
    return std::make_unique<PlayerCustomizeMenu>(&engine.players, &engine.playerMenus);
}

// Demands an existing menu and a place in the player list, but not a player: that entry may be
// null, and callers test it themselves. origin serves only the log line.
bool PlayerCustomizeMenu::validSlot(int slot, const char* origin) const
{
    if (slot >= 0 && slot < SLOT_COUNT && menus && static_cast<std::size_t>(slot) < menus->size()
        && (*menus)[static_cast<std::size_t>(slot)] && players && static_cast<std::size_t>(slot) < players->size())
        return true;
    LOG(L_ERROR) << "PlayerCustomizeMenu::" << origin << ": no player slot " << slot;
    return false;
}

// Restarts the shade and the speeding up, but leaves the caravan's position alone; followSprite or
// park sets that. A networked opening also forgets the recorded classes, while a local one keeps
// them.
void PlayerCustomizeMenu::open(bool networked, int localPlayerIndex, bool allClassesSelectable)
{
    caravanShade = 1.0f;
    caravanTicks = 0;
    isOpen = true;
    if (menus)
        for (const auto& menu : *menus)
            if (menu)
                menu->reset(networked, localPlayerIndex, allClassesSelectable);
    if (networked)
        classBySlot.assign(SLOT_COUNT, NO_CLASS);
}

// Ends creation mode without removing players or closing a menu that is still open; exitLevel does
// the closing.
void PlayerCustomizeMenu::close()
{
    isOpen = false;
    if (menus)
        for (const auto& menu : *menus)
            if (menu)
                menu->creationMode = false;
    // A menu opened during the exit's fade-out kept the exits shut in the stage's last step; the party takes
    // the exits of every later level.
    setExitsUsable(true);
}

// A missing list counts as no open menu, and null entries are skipped.
bool PlayerCustomizeMenu::anyMenuOpen() const
{
    if (!menus)
        return false;
    return std::any_of(menus->begin(), menus->end(), [](const auto& menu) { return menu && menu->isOpen; });
}

void PlayerCustomizeMenu::setExitsUsable(bool usable)
{
    if (!players)
        return;
    for (const std::shared_ptr<Player>& player : *players)
        if (player)
            player->canUseExits = usable;
}

// Sends open menus into their closing state and drops an unfinished or confirmed choice. A menu
// that is already shut only loses creation mode.
void PlayerCustomizeMenu::exitLevel()
{
    if (menus) {
        for (const auto& menu : *menus) {
            if (!menu)
                continue;
            if (menu->isOpen) {
                menu->isOpen = false;
                menu->opening = false;
                menu->closing = true;
                menu->creationPanelOpen = false;
                menu->creationConfirmed = false;
            }
            menu->creationMode = false;
        }
    }
    if (players)
        initAllPlayersBaseStats(std::vector<std::shared_ptr<Player>>(*players));
}

// Takes over another sprite's place and animation, so that the caravan carries on from where that
// one stood. The frame is set first, then animate runs once for each tick the other had counted.
// On a networked client the caravan goes straight to its parking spot.
void PlayerCustomizeMenu::followSprite(const Sprite& other)
{
    caravanSprite.setFrame(other.getFrame());
    for (int i = 0; i < other.getTick(); ++i)
        caravanSprite.animate();
    const sf::Vector2f at = other.getPosition();
    caravanSprite.setPosition(at);
    caravanY = at.y + 24.0f;
    if (networkedClient) {
        park();
    } else {
        arrived = false;
        caravanX = at.x;
    }
}

// Sets only the state; the sprite itself moves there at the next step.
void PlayerCustomizeMenu::park()
{
    caravanX = PARKED_X;
    arrived = true;
}

void PlayerCustomizeMenu::step(Input& input)
{
    ++caravanTicks;
    // The caravan rolls left, towards smaller x. The last move may overshoot by up to 0.3, which
    // the next step puts back here; only then does arrived become true.
    if (caravanX <= PARKED_X) {
        caravanX = PARKED_X;
        arrived = true;
    } else {
        arrived = false;
        // It gathers speed over its first 30 steps, then rolls on at 0.3 pixels a step.
        caravanX -= caravanTicks < 30 ? static_cast<float>(caravanTicks) * 0.01f : 0.3f;
    }
    caravanSprite.setPaused(arrived);
    caravanSprite.animate();
    // While rolling, about one step in twenty is drawn half a pixel lower. Once it has arrived, no
    // random number is drawn here.
    const float bounce = !arrived && randomInt() % 20 == 0 ? 0.5f : 0.0f;
    caravanSprite.setPosition(caravanX, caravanY + bounce);

    // Without a caravan entity in a level, the exits and the controller check below are skipped as
    // well.
    if (!caravan || !caravan->level)
        return;
    Level& level = *caravan->level;
    if (!arrived && randomInt() % 3 == 0)
        level.addParticle(caravanX + 114.0f, caravanY + 80.0f, 3, 0, true);
    // The entity trails the sprite by a fixed offset, and new players start from the entity: with
    // caravanX at 100 it stands at 168, and a player appears at 203.
    caravan->x = caravanX + 68.0f;
    caravan->y = caravanY + 17.0f;

    // While anybody's menu is open (a player still choosing a character among them), nobody may take the party
    // out through an exit.
    setExitsUsable(!anyMenuOpen());

    // Leaving controllers: a player's presence is bound to the controller of the same slot. A slot without a
    // controller whose menu is still in play (choosing or joined) goes back to idle with it.
    if (networkedClient || !players || !menus)
        return;
    // Stops at the shortest of the lists, since nothing here guarantees that they are equally
    // long.
    for (std::size_t slot = 0;
         slot < SLOT_COUNT && slot < input.controllers.size() && slot < players->size() && slot < menus->size();
         ++slot) {
        PlayerMenu* menu = (*menus)[slot].get();
        if (input.controllers[slot].enabled || !menu)
            continue;
        const bool joined = (*players)[slot] != nullptr;
        // An idle slot is passed over, so its menu is not reset again on each step.
        if (!joined && !menu->creationPanelOpen && !menu->creationConfirmed)
            continue;
        // Must come before the reset, as it also detaches the player from this menu.
        if (joined)
            removePlayer(static_cast<int>(slot), nullptr);
        menu->reset(networkedClient, static_cast<std::int32_t>(slot), false);
    }
}

void PlayerCustomizeMenu::drawCaravan(sf::RenderTarget& target, float opacity)
{
    // Fades in by one hundredth per draw, not per step, over about a hundred draws after open.
    caravanShade = std::max(caravanShade - 0.01f, 0.0f);
    // The grey level rises to 180 as the shade falls to 0; a shade of 0.5 gives 180 - 50 = 130.
    const auto v = static_cast<std::uint8_t>(180 - static_cast<int>(caravanShade * 100.0f));
    caravanSprite.setColor(v, v, v);
    // Clamped first, so that an opacity outside 0 to 1 cannot wrap around in the 8-bit alpha.
    caravanSprite.setAlpha(static_cast<std::uint8_t>(static_cast<int>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)));
    caravanSprite.draw(target);
}

// A colour clashes only within one class: two players of different classes may share it. The
// slot's own player is left out, so that it does not block itself.
bool PlayerCustomizeMenu::colourTaken(int slot, std::int32_t playerClass, std::int32_t colour) const
{
    if (!players)
        return false;
    for (std::size_t i = 0; i < players->size(); ++i) {
        const auto& other = (*players)[i];
        if (static_cast<int>(i) != slot && other && other->playerClass == playerClass && other->paletteIndex == colour)
            return true;
    }
    return false;
}

// Brings a slot in line with its menu: an open panel changes nothing, a closed one without
// confirmation removes the player, and a confirmed one adds the chosen character. Networked
// clients do nothing here.
void PlayerCustomizeMenu::requestAddPlayer(int slot)
{
    if (networkedClient)
        return;
    if (!validSlot(slot, "requestAddPlayer"))
        return;
    PlayerMenu& menu = *(*menus)[static_cast<std::size_t>(slot)];
    if (menu.creationPanelOpen) {
        // Still choosing.
    } else if (!menu.creationConfirmed) {
        removePlayer(slot, nullptr);
    } else {
        const std::int32_t playerClass = menu.getPlayerClass();
        std::int32_t colour = menu.colourChoice;
        // Moves on past taken colours at most four times; after that the last colour stands.
        for (int changes = 0; changes < 4 && colourTaken(slot, playerClass, colour); ++changes) {
            // Wraps from 3 to 0: with 2 and 3 taken, a choice of 2 becomes 3 and then 0. The
            // result goes back into the menu, so that both agree.
            colour = (colour + 1) % 4;
            menu.colourChoice = colour;
        }
        if (!caravan || !caravan->level) {
            LOG(L_ERROR) << "Could not add player " << slot << "! Invalid caravan or level.";
        } else if (playerClass == 6) {
            // Class 6 asks for a random character. Its class, background and colour are drawn in
            // addRandomizedPlayer, so the colour worked out above is not passed on.
            addRandomizedPlayer(slot, caravan->level, menu.randomAffinityTypes);
        } else {
            menu.chosenBackground = menu.selectedBackground();
            addPlayer(slot, caravan->level, playerClass, menu.chosenBackground, colour);
        }
    }
    // Base stats depend on the whole party.
    initAllPlayersBaseStats(std::vector<std::shared_ptr<Player>>(*players));
}

// The shared last step of adding. It indexes the lists unchecked, so callers must have passed
// validSlot and found the slot empty. The player already knows its menu by then; here the menu
// learns of its player.
void PlayerCustomizeMenu::seatPlayer(
    int slot, const std::shared_ptr<Player>& player, std::int32_t playerClass, std::int32_t colour)
{
    const auto index = static_cast<std::size_t>(slot);
    (*players)[index] = player;
    (*menus)[index]->setPlayer(player);
    classBySlot[index] = playerClass;
    colourBySlot[index] = colour;
    // It leaps out of the caravan.
    player->onGround = false;
    player->vx = 3.6f;
    player->vy = -2.0f;
}

void PlayerCustomizeMenu::addPlayer(
    int slot, Level* level, std::int32_t playerClass, std::uint8_t background, std::int32_t colour)
{
    // An occupied slot is left as it is, without a log line; its player has to be removed first.
    if (!validSlot(slot, "addPlayer") || (*players)[static_cast<std::size_t>(slot)])
        return;
    LOG(L_DEBUG) << "PlayerCustomizeMenu::addPlayer(" << slot << ", " << playerClass << ", " << int(background) << ")";
    // A negative colour asks for a random free one. Any other value is used as given, even when it
    // is taken.
    if (colour < 0)
        colour = chooseFreeColour(slot, playerClass);
    const float x = caravan ? caravan->x + 35.0f : 0.0f;
    const float y = caravan ? caravan->y + 13.0f : 0.0f;
    std::shared_ptr<Player> player
        = createPlayer(level, x, y, static_cast<PlayerClass>(playerClass), background, colour);
    player->setPlayerMenu((*menus)[static_cast<std::size_t>(slot)]);
    LOG(L_DEBUG) << "PlayerCustomizeMenu::added new player at (" << player->x << ", " << player->y << ")";
    seatPlayer(slot, player, playerClass, colour);
}

// Draws class, background and colour in that order, and changing the order would change the
// character that a given random sequence yields. An occupied slot is refused before anything is
// drawn.
void PlayerCustomizeMenu::addRandomizedPlayer(int slot, Level* level, const std::vector<std::int32_t>& affinityTypes)
{
    if (!validSlot(slot, "addRandomizedPlayer") || (*players)[static_cast<std::size_t>(slot)])
        return;
    std::int32_t playerClass = 0;
    if (std::any_of(affinityTypes.begin(), affinityTypes.end(), isPetTree)) {
        randomInt(); // drawn and let go, so that the draws that follow stay in step
        playerClass = CLASS_RANGER;
    } else {
        playerClass = randomInt() % 4;
    }
    // Only backgrounds marked as unlocked for the drawn class can come up.
    std::vector<std::uint8_t> available;
    for (const auto& [type, open] : Stats::getUnlocksOfGroup(playerClass, false))
        if (open)
            available.push_back(type);
    // With nothing unlocked, background 0 is used and no number is drawn, which also avoids a
    // remainder by zero.
    const std::uint8_t background
        = available.empty() ? 0 : available[static_cast<std::size_t>(randomInt()) % available.size()];
    const std::int32_t colour = chooseFreeColour(slot, playerClass);

    const float x = caravan ? caravan->x + 35.0f : 0.0f;
    const float y = caravan ? caravan->y + 13.0f : 0.0f;
    auto player = std::make_shared<Player>(level, x, y, playerClass, colour);
    if (level) {
        std::shared_ptr<Entity> entity = player;
        level->addEntity(entity);
    }
    Player::initNewCharacter(background, player, affinityTypes, false);
    player->setPlayerMenu((*menus)[static_cast<std::size_t>(slot)]);
    LOG(L_DEBUG) << "PlayerCustomizeMenu::addRandomizedPlayer"
                 << " Randomized new player at (" << player->x << ", " << player->y << ")";
    seatPlayer(slot, player, playerClass, colour);
}

// Picks evenly from the list of free colours: with 0 and 2 taken the list is 1 and 3, and a draw
// of 5 gives index 1, colour 3. When all four are taken it returns 0 without a draw.
std::int32_t PlayerCustomizeMenu::chooseFreeColour(int slot, std::int32_t playerClass) const
{
    std::vector<std::int32_t> free;
    for (std::int32_t colour = 0; colour < 4; ++colour)
        if (!colourTaken(slot, playerClass, colour))
            free.push_back(colour);
    if (free.empty())
        return 0;
    return free[static_cast<std::size_t>(randomInt()) % free.size()];
}

void PlayerCustomizeMenu::removePlayer(int slot, std::unordered_map<std::int32_t, std::shared_ptr<Entity>>* map)
{
    if (!validSlot(slot, "removePlayer"))
        return;
    const auto index = static_cast<std::size_t>(slot);
    // This copy keeps the player alive while the level's list and the slot let go of it.
    std::shared_ptr<Player> player = (*players)[index];
    if (!player) {
        LOG(L_ERROR) << "PlayerCustomizeMenu: Attempting to remove a player that doesn't exist!";
    } else {
        // The map is keyed by network id; a negative id is not looked up.
        if (map && player->netId >= 0)
            map->erase(player->netId);
        // What the character was made with goes with it: nothing of it stays in the camp.
        player->inventory.destroyAll();
        // The level has to be read here, before setLevel(nullptr) below cuts the link through
        // which the entity list is found.
        if (Level* level = player->level) {
            EntityList* list = level->getEntities();
            const auto found = list ? std::find(list->begin(), list->end(), std::static_pointer_cast<Entity>(player))
                                    : EntityList::iterator();
            if (list && found != list->end()) {
                list->erase(found);
            } else {
                LOG(L_ERROR) << "Attempted to remove an entity that wasn't in the entities vector.";
                LOG(L_ERROR) << " type:" << Entity::getEntityStringIdentifier(player->type);
            }
        }
        player->clearEntityListMark();
        player->setLevel(nullptr);
        // The weapon in hand goes with the player, unless it is the unit the player holds.
        if (player->currentWeapon
            && std::static_pointer_cast<Entity>(player->currentWeapon)
                != std::static_pointer_cast<Entity>(player->heldUnit))
            player->currentWeapon->dead = true;
        // The unarmed weapon is marked dead whatever the player holds, and flagged for removal
        // too.
        if (player->unarmedWeapon) {
            player->unarmedWeapon->dead = true;
            player->unarmedWeapon->removeWhenDead = true;
        }
        LOG_SIDE(player->isServerSide, player->isClientSide)
            << "PlayerCustomizeMenu: Removed and deleted player id: " << slot;
    }
    (*players)[index] = nullptr;
    (*menus)[index]->setPlayer(nullptr);
    // Reached even when the slot held no player, so menu and class record end up cleared either
    // way. colourBySlot keeps its last value.
    classBySlot[index] = NO_CLASS;
}
