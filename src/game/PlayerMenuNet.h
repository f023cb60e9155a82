#pragma once

#include <cstdint>
#include <vector>

class PlayerMenu;

// What the network reads and writes of a player menu. The engine's side names the menu type only; the user
// interface defines these operations (ui/PlayerMenuNet.cpp).

// What a networked client tells the server of its player's character-selection choice.
struct PlayerMenuChoice {
    // The class chosen (6 for random).
    std::int32_t playerClass = 0;
    // The background chosen: the selected entry when it exists and is unlocked, else 0.
    std::uint8_t background = 0;
    // The random class's trees.
    std::vector<std::int32_t> options;
};

// The menu's choice as it goes to the server; the background taken becomes the menu's chosen background, as at
// the start of a run.
PlayerMenuChoice takePlayerMenuChoice(PlayerMenu& menu);

// After a lost run, another player's menu on a client follows what the server says of that player: still on the
// game-over card (continues false) or done with it. The card rises for a dead remote player whose menu is not
// fully up yet.
void showRemoteContinueState(PlayerMenu& menu, bool continues);
