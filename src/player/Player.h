#pragma once

#include "entity/Unit.h"

#include <cstdint>

// A player character. Only what the entity base reads exists so far: the player's slot index. Movement,
// actions and everything else join it with the player character.
class Player : public Unit {
public:
    std::uint8_t playerIndex = 0; // 0 to 3

protected:
    Player(float x, float y, std::uint8_t index)
        : Unit(x, EntityType::PLAYER, y, 8.f, 12.f)
        , playerIndex(index)
    {
        team = 0;
    }
};
