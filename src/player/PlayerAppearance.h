#pragma once

#include "player/PlayerClass.h"

#include <cstdint>
#include <string>

// The colour variants every class is drawn in: palettes 0 to 3, sprite folders "1" to "4".
constexpr std::int32_t PLAYER_COLOUR_COUNT = 4;

// The display name of a class: "Knight", "Rogue", "Mage", "Wildling", "Ranger", "Skeleton"; "unknown_class" for
// any other value.
std::string getPlayerClassName(PlayerClass playerClass);

// The sprite folder of a class and colour variant: the class folder ("classes/knight/" ... "classes/skeleton/",
// 5 and 6 both the skeleton's, "UNDEFINED" for any other value), then the colour's folder and "/".
std::string getClassFolder(PlayerClass playerClass, std::int32_t palette);

// The folder of a colour variant within a class folder: palette + 1 as text, "1" to "4". A palette outside the
// colours a class has (a damaged save, a bad network value) is logged at ERROR with origin and draws in the first
// colour.
std::string getColourFolder(std::int32_t palette, const char* origin);
