#pragma once

#include "player/PlayerClass.h"

#include <cstdint>
#include <string>

// The display name of a class: "Knight", "Rogue", "Mage", "Wildling", "Ranger", "Skeleton"; "unknown_class" for
// any other value.
std::string getPlayerClassName(PlayerClass playerClass);

// The sprite folder of a class and colour variant: the class folder ("classes/knight/" ... "classes/skeleton/",
// 5 and 6 both the skeleton's, "UNDEFINED" for any other value), then palette + 1 and "/".
std::string getClassFolder(PlayerClass playerClass, std::int32_t palette);
