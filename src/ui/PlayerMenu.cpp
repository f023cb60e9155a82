/*
 * Builds the menu of one player slot, advances its timers and animations on each step, and lets
 * the engine drive it through free functions that take a PlayerMenu. Pictures come from one table
 * whose row numbers the constructor and sprites() share. Hooks installed once on Player let
 * player, inventory, script and network code flash a menu's displays or read and change its state
 * without calling the menu class themselves. The field endState ties the end of a run together:
 * the network link copies it, drawing tests it, and beginPlayerMenuRun sets it back.
 */
#include "ui/PlayerMenu.h"

#include "base/Translation.h"
#include "game/PlayerMenuEndState.h"
#include "game/PlayerMenus.h"
#include "player/Player.h"

#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

// The row number is the contract here: the constructor picks rows by literal index, and sprites()
// must list the members in the same order. A row inserted in the middle shifts each later picture,
// so the constructor's indices, sprites() and SPRITE_COUNT have to change together.
const std::array<PlayerMenuSpriteRow, PlayerMenu::SPRITE_COUNT>& PlayerMenu::spriteTable()
{
    // image, frame width and height (0: whole image), frames (-1: all), steps per frame, looping, corner origin
    static const std::array<PlayerMenuSpriteRow, SPRITE_COUNT> table { {
        { "gui/hud_player_net_no_class.png", 0, 0, 1, 0, false, true },
        { "gui/hud_player.png", 0, 0, 1, 0, false, true },
        { "gui/hud_equip_slots.png", 22, 22, -1, 0, false, true },
        { "gui/hud_quantity_bg.png", 22, 22, -1, 0, false, true },
        { "gui/menu_tabs.png", 35, 9, -1, 0, false, true },
        { "gui/menu_tabs_grey.png", 35, 9, -1, 0, false, true },
        { "gui/menu_tabs_highlight.png", 35, 9, -1, 0, false, true },
        { "gui/menu_inventory.png", 0, 0, 1, 0, false, true },
        { "gui/menu_affinity.png", 0, 0, 1, 0, false, true },
        { "gui/affinity-level-bg.png", 0, 0, -1, 0, true, false },
        { "gui/affinity-level-bg-connector.png", 0, 0, -1, 0, true, false },
        { "gui/affinity-level-icon.png", 0, 0, -1, 0, true, false },
        { "gui/affinity-level-selected.png", 0, 0, -1, 0, true, false },
        { "gui/menu_spells.png", 0, 0, 1, 0, false, true },
        { "gui/menu_spells-controls.png", 0, 0, 1, 0, false, true },
        { "gui/menu_spells-quick-config.png", 0, 0, 1, 0, false, true },
        { "gui/menu_stats.png", 0, 0, 1, 0, false, true },
        { "gui/character_menu/menu_backdrop.png", 0, 0, -1, 0, false, true },
        { "gui/character_menu/background_icons.png", 24, 24, -1, 0, false, true },
        { "gui/character_menu/class_icons.png", 64, 64, -1, 0, false, true },
        { "gui/character_menu/class_select_arrows.png", 16, 16, -1, 0, false, true },
        { "gui/character_menu/class_text.png", 64, 64, -1, 0, false, true },
        { "gui/character_gameover_stats.png", 0, 0, 1, 0, false, true },
        { "gui/affinity_locked.png", 0, 0, 1, 0, false, true },
        { "gui/red_plus.png", 0, 0, 1, 0, false, true },
        { "gui/menu_mini_icons.png", 8, 8, -1, 0, false, true },
        { "gui/plus_stat.png", 0, 0, -1, 0, false, true },
        { "generic_select.png", 18, 18, -1, 5, true, false },
        { "grab_confirm.png", 18, 18, -1, 5, true, false },
    } };
    // The table is a function-local static, built on the first call, so the returned reference
    // stays valid for later callers.
    return table;
}

namespace {

// The corner flag of the row is not applied here. The constructor does that afterwards, once the
// members exist.
Sprite spriteOfRow(const PlayerMenuSpriteRow& row)
{
    return Sprite(
        row.image, row.frameWidth, row.frameHeight, row.frameCount, row.ticksPerFrame, 0.0f, 0.0f, row.looping, false);
}

} // namespace

// The given player goes straight into player and characterPlayer without setPlayer, so the
// checkboxes start unchecked and the player's own playerIndex is not written. The slot number also
// serves as the first colourChoice, so the four menus start on four different colours.
PlayerMenu::PlayerMenu(GameEngine* engine, int slot, std::shared_ptr<Player> player)
    : player(player)
    , engine(engine)
    , characterPlayer(player)
    , playerIndex(slot)
    , hudPlayerNetNoClassSprite(spriteOfRow(spriteTable()[0]))
    , hudPlayerSprite(spriteOfRow(spriteTable()[1]))
    , hudEquipSlotsSprite(spriteOfRow(spriteTable()[2]))
    , hudQuantityBgSprite(spriteOfRow(spriteTable()[3]))
    , menuTabsSprite(spriteOfRow(spriteTable()[4]))
    , menuTabsGreySprite(spriteOfRow(spriteTable()[5]))
    , menuTabsHighlightSprite(spriteOfRow(spriteTable()[6]))
    , menuInventorySprite(spriteOfRow(spriteTable()[7]))
    , menuAffinitySprite(spriteOfRow(spriteTable()[8]))
    , affinityLevelBgSprite(spriteOfRow(spriteTable()[9]))
    , affinityLevelBgConnectorSprite(spriteOfRow(spriteTable()[10]))
    , affinityLevelIconSprite(spriteOfRow(spriteTable()[11]))
    , affinityLevelSelectedSprite(spriteOfRow(spriteTable()[12]))
    , menuSpellsSprite(spriteOfRow(spriteTable()[13]))
    , menuSpellsControlsSprite(spriteOfRow(spriteTable()[14]))
    , menuSpellsQuickConfigSprite(spriteOfRow(spriteTable()[15]))
    , menuStatsSprite(spriteOfRow(spriteTable()[16]))
    , menuBackdropSprite(spriteOfRow(spriteTable()[17]))
    , backgroundIconsSprite(spriteOfRow(spriteTable()[18]))
    , classIconsSprite(spriteOfRow(spriteTable()[19]))
    , classSelectArrowsSprite(spriteOfRow(spriteTable()[20]))
    , classTextSprite(spriteOfRow(spriteTable()[21]))
    , gameOverStatsSprite(spriteOfRow(spriteTable()[22]))
    , affinityLockedSprite(spriteOfRow(spriteTable()[23]))
    , redPlusSprite(spriteOfRow(spriteTable()[24]))
    , menuMiniIconsSprite(spriteOfRow(spriteTable()[25]))
    , plusStatSprite(spriteOfRow(spriteTable()[26]))
    , selectCursorSprite(spriteOfRow(spriteTable()[27]))
    , grabCursorSprite(spriteOfRow(spriteTable()[28]))
    , quickCastCheckbox(0, 0, false, "", "")
    , quickSwapCheckbox(0, 0, false, "", "")
    , configureLabel("", 0, 0)
    , colourChoice(slot)
{
    configureLabel.textColor = sf::Color::White;
    for (GuiCheckbox* box : { &quickCastCheckbox, &quickSwapCheckbox }) {
        box->labelRight = true;
        box->alpha = 0.6f;
    }
    // Row i of the table and pointer i of sprites() must mean the same picture. Rows without the
    // corner flag, such as the affinity level pictures (9 to 12) and the two cursors (27 and 28),
    // keep the origin that the Sprite constructor gave them.
    const auto& table = spriteTable();
    const auto members = sprites();
    for (std::size_t i = 0; i < SPRITE_COUNT; ++i)
        if (table[i].corner)
            members[i]->setOrigin(0.0f, 0.0f);
    // Both lists need their entries before a hook can fire: the pick-up hook writes
    // tabFlash[TAB_INVENTORY] without a bounds check.
    slotFlash.assign(4, 0.0f);
    tabFlash.assign(4, 0.0f);
    buildSpellOptions();
    // A new menu serves character creation until the engine starts a run.
    reset(false, 0, false);
}

PlayerMenu::~PlayerMenu() = default;

// The pointers lead to members of this menu, so they last as long as the menu does. Assigning a
// new Sprite to a member, as loadHudPortrait does, leaves them valid.
std::array<Sprite*, PlayerMenu::SPRITE_COUNT> PlayerMenu::sprites()
{
    return { &hudPlayerNetNoClassSprite, &hudPlayerSprite, &hudEquipSlotsSprite, &hudQuantityBgSprite, &menuTabsSprite,
        &menuTabsGreySprite, &menuTabsHighlightSprite, &menuInventorySprite, &menuAffinitySprite,
        &affinityLevelBgSprite, &affinityLevelBgConnectorSprite, &affinityLevelIconSprite, &affinityLevelSelectedSprite,
        &menuSpellsSprite, &menuSpellsControlsSprite, &menuSpellsQuickConfigSprite, &menuStatsSprite,
        &menuBackdropSprite, &backgroundIconsSprite, &classIconsSprite, &classSelectArrowsSprite, &classTextSprite,
        &gameOverStatsSprite, &affinityLockedSprite, &redPlusSprite, &menuMiniIconsSprite, &plusStatSprite,
        &selectCursorSprite, &grabCursorSprite };
}

// Changes who the menu shows. A null player empties player but leaves characterPlayer alone, so
// the last real character is still held after its player has gone.
void PlayerMenu::setPlayer(std::shared_ptr<Player> newPlayer)
{
    player = std::move(newPlayer);
    if (!player)
        return;
    // The player's options are the source and the checkboxes follow them, so a new player does not
    // inherit the ticks of the one before.
    quickCastCheckbox.checked = player->quickCastOption;
    quickSwapCheckbox.checked = player->quickSwapOption;
    player->playerIndex = static_cast<uint8_t>(playerIndex);
    // A skeleton becomes the current player but does not replace characterPlayer, which goes on
    // naming the character from before.
    if (!player->isSkeleton)
        characterPlayer = player;
}

void PlayerMenu::step()
{
    ++stepCount;
    ++affinityCursorTicks;
    if (isOpen || creationPanelOpen)
        ++openTicks;
    // The small subtraction brings the fade to an end: 1.0 becomes 0.935, then about 0.874, and
    // after about 42 steps the value falls to 0.001 or below and is set to exactly 0.
    for (float& flash : slotFlash) {
        if (flash > 0.001f) {
            flash = flash * 0.94f - 0.005f;
            if (flash <= 0.001f)
                flash = 0.0f;
        }
    }
    // This fade is a pure multiplication that stops once the value is no longer above 0.01. A
    // flash of 1.0 comes to rest after 44 steps at about 0.0097, not at zero, so code that tests
    // for a running flash should compare with a threshold.
    for (float& flash : tabFlash)
        if (flash > 0.01f)
            flash *= 0.9f;
    selectCursorSprite.animate();
    grabCursorSprite.animate();
    if (classSlideTicks != 0)
        --classSlideTicks;

    // The slide of openness while opening or closing (PlayerMenuEndOfRun.cpp).
    slide();

    // The icons pulse between alpha 55 and 255, starting from 155 at stepCount 0; one full wave
    // takes about 188 steps. The clamp keeps rounding from pushing the value outside the byte
    // before the cast.
    menuMiniIconsSprite.setAlpha(static_cast<std::uint8_t>(std::clamp(
        static_cast<int>(std::sin(static_cast<float>(stepCount) * 0.033333335f) * 100.0f + 155.0f), 0, 255)));

    if (creationPanelOpen) {
        ++creationCursorTicks;
        const std::int32_t hovered = hoveredColour();
        // A negative value means that no colour is hovered. The class and pet lists are checked
        // separately because either may be shorter than the hovered index.
        if (hovered >= 0) {
            const auto index = static_cast<std::size_t>(hovered);
            if (index < classPreviews.size())
                classPreviews[index].second.animate();
            if (index < petPreviews.size())
                petPreviews[index].second.animate();
        }
        // Counts how long each preview has been neither chosen nor hovered. Either one sets its
        // count back to 0, and the counts stand still while the creation panel is closed.
        for (std::size_t p = 0; p < previewIdleTicks.size(); ++p) {
            const auto colour = static_cast<std::int32_t>(p);
            if (colour == colourChoice || colour == hovered)
                previewIdleTicks[p] = 0;
            else
                ++previewIdleTicks[p];
        }
    }
    stepInGame();
}

// The checkboxes and the label are constructed with empty texts; this fills them in with the
// translations current at the time of the call.
void PlayerMenu::buildSpellOptions()
{
    quickCastCheckbox.label = translate("Quick Cast");
    quickSwapCheckbox.label = translate("Quick Swap");
    configureLabel.label = translate("Configure");
}

void PlayerMenu::loadHudPortrait(const sf::Texture* avatar)
{
    // The sf::Sprite only refers to the texture, so the avatar must outlive it or be replaced by
    // another call. A null avatar restores the plain panel only if a portrait was set before.
    if (avatar) {
        avatarSprite = std::make_unique<sf::Sprite>(*avatar);
        avatarSprite->setScale(0.25f, 0.25f);
        hudPlayerSprite = Sprite("gui/hud_player_net.png", 0, 0, 1, 0, 0.0f, 0.0f, false, false);
    } else if (avatarSprite) {
        avatarSprite.reset();
        hudPlayerSprite = Sprite("gui/hud_player.png", 0, 0, 1, 0, 0.0f, 0.0f, false, false);
    }
    // The newly assigned Sprite has lost the corner origin set by the constructor, so it is set
    // again here.
    hudPlayerSprite.setOrigin(0.0f, 0.0f);
}

// ---- The engine's operations on its menus (declared in game/PlayerMenus.h) ----

std::vector<std::shared_ptr<PlayerMenu>> makePlayerMenus(GameEngine& engine)
{
    // A player's pick-up flashes the inventory tab of its menu.
    static std::once_flag pickUpFlash;
    // The hooks belong to Player as a whole, not to one menu, so they are installed once per
    // process however often menus are made. They capture nothing and receive the menu as an
    // argument, which lets one hook serve all slots.
    std::call_once(
        pickUpFlash, [] { Player::setPickUpFlash([](PlayerMenu& menu) { menu.tabFlash[TAB_INVENTORY] = 1.0f; }); });
    // The inventory's equipment flashes the quick displays (melee weapon, ranged weapon, ammunition).
    static std::once_flag slotFlash;
    std::call_once(slotFlash, [] {
        Player::setSlotFlash([](PlayerMenu& menu, int position) {
            if (position >= 0 && static_cast<std::size_t>(position) < menu.slotFlash.size())
                menu.slotFlash[static_cast<std::size_t>(position)] = 1.0f;
        });
    });
    // Room scripts read which tab of a player's menu is open.
    static std::once_flag menuTab;
    // The reader gives -1 when the menu is closed or in creation mode, so a script cannot mistake
    // character creation for an open tab.
    std::call_once(menuTab, [] {
        Player::setMenuTabReader(
            [](const PlayerMenu& menu) { return menu.isOpen && !menu.creationMode ? menu.currentTab : -1; });
    });
    // A client's record says whether its player's in-game menu is open and which entry is selected; the server's
    // copy follows it.
    static std::once_flag menuNet;
    std::call_once(menuNet, [] {
        Player::MenuNetLink link;
        link.isOpen = [](const PlayerMenu& menu) { return menu.isOpen && !menu.creationMode; };
        link.toggle = [](PlayerMenu& menu) {
            if (!menu.creationMode)
                menu.toggle();
        };
        // Once the run has ended the selection byte carries where the player is on the end-of-run screens: the
        // server's copy of the menu follows it, so that the server knows when the whole party has confirmed.
        link.selection = [](const PlayerMenu& menu) {
            if (menu.runHasEnded() && !menu.creationMode)
                return static_cast<std::uint8_t>(menu.endState);
            return menu.menuSelection;
        };
        // The value is stored as the selection in any case, and becomes endState as well only
        // after the run has ended, outside creation mode, and up to END_LEAVING_GAME_OVER. A
        // larger byte therefore cannot put the menu in an end state beyond that one.
        link.setSelection = [](PlayerMenu& menu, std::uint8_t value) {
            menu.menuSelection = value;
            if (menu.runHasEnded() && !menu.creationMode && value <= END_LEAVING_GAME_OVER)
                menu.endState = value;
        };
        Player::setMenuNetLink(std::move(link));
    });
    std::vector<std::shared_ptr<PlayerMenu>> menus;
    // The position in the vector equals the slot number. The menus start without a player and keep
    // a plain pointer to the engine.
    for (int slot = 0; slot < 4; ++slot)
        menus.push_back(std::make_shared<PlayerMenu>(&engine, slot, nullptr));
    return menus;
}

void setPlayerMenuPlayer(PlayerMenu& menu, const std::shared_ptr<Player>& player)
{
    menu.setPlayer(player);
}

void setPlayerMenuLayoutDirty(PlayerMenu& menu)
{
    menu.layoutDirty = true;
}

void drawPlayerMenus(const std::vector<std::shared_ptr<PlayerMenu>>& menus, sf::RenderTarget& target)
{
    // Each menu's heads-up panel, then (for the menus this process drives) the menu panel over it, and once the
    // player's run has ended the end-of-run screen over both (not while the menu is closing towards the card).
    for (auto menu = menus.rbegin(); menu != menus.rend(); ++menu) {
        // Slots are drawn from last to first, so slot 0 ends up on top where menus overlap. Empty
        // entries are skipped.
        if (!*menu)
            continue;
        PlayerMenu& each = **menu;
        each.draw(target);
        if (!each.isRemote())
            each.drawMenu(target);
        if (each.runHasEnded() && each.endState != END_LEAVING_MENU)
            each.drawGameOver(each.panelX, each.menuTop, target, each.isRemote());
    }
}

// Releases the menus' hold on their players while the menus themselves may live on. Both pointers
// must be reset, since characterPlayer can still keep a Player alive after player has been
// emptied.
PlayerMenuRelease::~PlayerMenuRelease()
{
    for (const auto& menu : menus) {
        if (!menu)
            continue;
        menu->player.reset();
        menu->characterPlayer.reset();
    }
}

// ---- engine input ----

bool isPlayerMenuOpen(const PlayerMenu& menu)
{
    // The creation panel counts as open here, unlike in the hooks for scripts and network, which
    // report only the in-game menu.
    return menu.isOpen || menu.creationPanelOpen;
}

bool playerMenuContinueConfirmed(const PlayerMenu& menu)
{
    return menu.endState == END_LEAVING_GAME_OVER;
}

bool togglePlayerMenu(PlayerMenu& menu)
{
    return menu.toggle();
}

void playerMenuUp(PlayerMenu& menu)
{
    menu.up();
}

void playerMenuDown(PlayerMenu& menu)
{
    menu.down();
}

void playerMenuLeft(PlayerMenu& menu)
{
    menu.left();
}

void playerMenuRight(PlayerMenu& menu)
{
    menu.right();
}

void playerMenuUse(PlayerMenu& menu)
{
    menu.use();
}

void playerMenuMoveItem(PlayerMenu& menu)
{
    menu.moveItem();
}

void playerMenuDrop(PlayerMenu& menu, bool longHold)
{
    menu.drop(longHold);
}

void playerMenuSwitchTab(PlayerMenu& menu, int direction)
{
    menu.switchTab(direction);
}

int& playerMenuRangeHoldSteps(PlayerMenu& menu)
{
    // Returns the counter itself, so the caller can both read and change it. The reference is
    // valid only while the menu exists.
    return menu.dropHoldTicks;
}

void playerMenuUseSelected(PlayerMenu& menu)
{
    // The null test comes before the player's flags are read. Creation mode, victory and an ended
    // run each refuse the action and leave openTicks untouched.
    if (menu.creationMode || !menu.player || menu.player->victoryMode || menu.player->runEnded)
        return;
    // The alternative use of the selected item, on the inventory tab only.
    if (menu.currentTab == TAB_INVENTORY && menu.actsForOwnPlayer())
        menu.player->inventory.useSelected(true);
    // Past the first check, openTicks restarts even when another tab is shown and no item was
    // used.
    menu.openTicks = 0;
}

void stepPlayerMenu(PlayerMenu& menu)
{
    // The ordinary step runs first, so stepEndOfRun sees the counters and the opening slide
    // already advanced for this step.
    menu.step();
    menu.stepEndOfRun();
}

void setPlayerMenuHidden(PlayerMenu& menu, bool hidden)
{
    menu.hudHidden = hidden;
}

void setPlayerMenuCreationMode(PlayerMenu& menu, bool creation)
{
    // Only the flag changes. Opening or closing a panel is left to other calls.
    menu.creationMode = creation;
}

std::int32_t playerMenuEndState(const PlayerMenu& menu)
{
    return menu.endState;
}

// ---- end of engine input ----
// ---- engine: a new run's menus (declared in game/PlayerMenus.h) ----

std::uint8_t beginPlayerMenuRun(PlayerMenu& menu)
{
    menu.endState = END_PLAYING;
    menu.endTicks = 0;
    // The background is fixed at the start of the run and also returned, so the engine and the
    // menu work from the same choice.
    menu.chosenBackground = menu.selectedBackground();
    return menu.chosenBackground;
}

void closePlayerMenuForNewPlayer(PlayerMenu& menu)
{
    // The slot has its character, as if its player had confirmed it by the caravan: the menu key takes it back
    // into the caravan, and the next press opens the panel to choose again (a choice confirmed over a character
    // that is still there would change nothing).
    menu.creationConfirmed = true;
    // Closes the menu in one go, without the slide: both direction flags are cleared along with
    // openness, so no half-finished opening or closing carries on in the next step.
    menu.isOpen = false;
    menu.opening = false;
    menu.closing = false;
    menu.openness = 0.0f;
    menu.openTicks = 0;
}

// ---- end of the engine's block ----
