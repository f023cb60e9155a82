#pragma once

#include <cstdint>
#include <vector>

class PlayerMenu;

// A networked client's character-creation choice, as its input carries it: the class, the colour (palette) and
// the option bytes (first the background, then the random class's trees). Defined by the user interface
// (ui/PlayerMenuChoice.cpp), like the other menu operations the engine's side reaches (game/PlayerMenus.h).
struct PlayerMenuChoice {
    std::int32_t playerClass = 0;
    std::int32_t palette = 0;
    std::vector<std::uint8_t> options;
};

// Applies a choice that arrived from the network to the slot's menu (PlayerMenu::setOptions, which checks every
// value). No option bytes keep the background and the trees as they are.
void applyPlayerMenuChoice(PlayerMenu& menu, const PlayerMenuChoice& choice);
