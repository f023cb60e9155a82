#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class GameEngine;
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

// ---- engine: a new run's menus ----
// A new run begins for the slot's menu. Gives the background chosen on it: the selected entry of its background
// list when that entry exists and is unlocked, else 0; that value becomes the menu's chosen background.
std::uint8_t beginPlayerMenuRun(PlayerMenu& menu);
// The slot's menu gets the run's new player: it is closed.
void closePlayerMenuForNewPlayer(PlayerMenu& menu);
// ---- end of the engine's block ----

// A menu and its player hold each other. The engine keeps one of these after its menus: when the engine ends
// it lets every menu drop its players, so that menus and players do not keep each other alive.
struct PlayerMenuRelease {
    std::vector<std::shared_ptr<PlayerMenu>>& menus;
    ~PlayerMenuRelease();
};
