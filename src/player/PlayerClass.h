#pragma once

#include <cstdint>

// The character classes a player can be. The skeleton is the form a revived or spectating player takes; it is
// never chosen at creation.
enum PlayerClass : std::int32_t {
    CLASS_KNIGHT = 0,
    CLASS_ROGUE = 1,
    CLASS_MAGE = 2,
    CLASS_WILDLING = 3,
    CLASS_RANGER = 4,
    CLASS_SKELETON = 5,
};
