#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class GameEngine;
class Input;
class Player;
class PlayerMenu;
namespace sf {
class RenderTarget;
}

// The engine owns four player menus, one per slot, but the menus belong to the user interface, which sits
// above the engine. The engine names the menu type only and reaches its menus through these operations; the
// user interface defines them (ui/PlayerMenu.cpp), so the engine's code never includes it.

// The four menus of a new engine, slots 0 to 3, each without a player.
std::vector<std::shared_ptr<PlayerMenu>> makePlayerMenus(GameEngine& engine);
// Gives the menu its player (PlayerMenu::setPlayer); null empties the slot.
void setPlayerMenuPlayer(PlayerMenu& menu, const std::shared_ptr<Player>& player);
// The menu recomputes its heads-up layout on its next draw.
void setPlayerMenuLayoutDirty(PlayerMenu& menu);

// The GUI pass of the menus, with the GUI view set on the target: each menu's heads-up panel (PlayerMenu::draw),
// from the last slot to the first.
void drawPlayerMenus(const std::vector<std::shared_ptr<PlayerMenu>>& menus, sf::RenderTarget& target);
// The world pass of the menus, with the world view set: each menu's swap indicator, emote bubble and emote wheel,
// the wheel with the glyphs of controller slot 0 in a networked game, else of the menu's own slot.
void drawPlayerMenusInWorld(
    const std::vector<std::shared_ptr<PlayerMenu>>& menus, sf::RenderTarget& target, Input& input, bool networked);

// ---- engine: a new run's menus ----
// A new run begins for the slot's menu. Gives the background chosen on it: the selected entry of its background
// list when that entry exists and is unlocked, else 0; that value becomes the menu's chosen background.
std::uint8_t beginPlayerMenuRun(PlayerMenu& menu);
// The slot's menu gets the run's new player: it is closed, and counts the character as confirmed.
void closePlayerMenuForNewPlayer(PlayerMenu& menu);
// ---- end of the engine's block ----

// A menu and its player hold each other. The engine keeps one of these after its menus: when the engine ends
// it lets every menu drop its players, so that menus and players do not keep each other alive.
struct PlayerMenuRelease {
    std::vector<std::shared_ptr<PlayerMenu>>& menus;
    ~PlayerMenuRelease();
};

// ---- engine input ----
// What the engine's input routing and its step do with a slot's menu (GameEngine::handlePlayerInput, step).
// The menu is open: its in-game tabs, or its character-creation panel.
bool isPlayerMenuOpen(const PlayerMenu& menu);
// Opens or closes the menu (PlayerMenu::toggle); true when it is open afterwards.
bool togglePlayerMenu(PlayerMenu& menu);
// The cursor moves and the two item presses (PlayerMenu::up, down, left, right, use, moveItem).
void playerMenuUp(PlayerMenu& menu);
void playerMenuDown(PlayerMenu& menu);
void playerMenuLeft(PlayerMenu& menu);
void playerMenuRight(PlayerMenu& menu);
void playerMenuUse(PlayerMenu& menu);
void playerMenuMoveItem(PlayerMenu& menu);
// The drop press (PlayerMenu::drop): drops the selection (longHold false) or, while range is held long, keeps
// dropping (true); once the run has ended it steps back through the end-of-run screens.
void playerMenuDrop(PlayerMenu& menu, bool longHold);
// The swap (+1, the tab on the left) or interact (-1, the tab on the right) press: PlayerMenu::switchTab.
void playerMenuSwitchTab(PlayerMenu& menu, int direction);
// The steps range has been held with the menu open; the engine counts it.
int& playerMenuRangeHoldSteps(PlayerMenu& menu);
// The skill press in an open menu: outside creation mode, before the player's run has ended and unless it is in
// victory mode, on the inventory tab the selected item has its alternative use (Inventory::useSelected) when the
// game is local or the player is this client's own.
void playerMenuUseSelected(PlayerMenu& menu);
// One step of the menu (its counters and the opening and closing slide).
void stepPlayerMenu(PlayerMenu& menu);
// The heads-up panel is hidden (the fade-out).
void setPlayerMenuHidden(PlayerMenu& menu, bool hidden);
// The menu serves the character creation (its key opens the character panel) or the player's tabs: the start
// camp's start side and its far side.
void setPlayerMenuCreationMode(PlayerMenu& menu, bool creation);
// After a lost or won run: the menu's player confirmed going on (the menu leaves the game-over screen).
bool playerMenuContinueConfirmed(const PlayerMenu& menu);
// ---- end of engine input ----
