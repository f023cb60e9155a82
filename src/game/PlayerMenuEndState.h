#pragma once

#include <cstdint>

class PlayerMenu;

// The menu's end-of-run state (PlayerMenuEndState: 0 the run goes on ... 4 leaving the game-over screen), which a
// hosted game's update reports for every slot. Defined by the user interface (ui/PlayerMenu.cpp), like the other
// menu operations the engine's side reaches (game/PlayerMenus.h).
std::int32_t playerMenuEndState(const PlayerMenu& menu);
