#pragma once

#include <cstdint>
#include <vector>

class PlayerMenu;

// What a networked client asks of a slot's player menu about skill trees. The menus belong to the user
// interface, above the engine and the network; the user interface defines these (ui/PlayerMenuAffinities.cpp).

// The trees chosen on the menu for the random class (empty for every other class).
std::vector<std::int32_t> playerMenuAffinityChoice(const PlayerMenu& menu);
// When the menu's affinities page shows the player's tree of index treeIndex, its level cursor moves to column.
void showPlayerMenuAffinityLevel(PlayerMenu& menu, std::int32_t treeIndex, std::int32_t column);
