#pragma once

#include "entity/Unit.h"

#include <cstdint>

// A player character. Only what the entity base reads exists so far: the player's slot index. Movement,
// actions and everything else join it with the player character.
class Player : public Unit {
public:
    std::uint8_t playerIndex = 0; // 0 to 3

    // Contacts and the debug noclip mode, as the entity pass uses them.
    // The entity this player's doCollision asked to leave alone: the collision pass clears it and ends that
    // pair instead of calling the other entity's doCollision.
    std::shared_ptr<Entity> skipContact;
    // Debug mode in which the player passes through tiles; a noclip player below the level is not moved back.
    bool noclip = false;

protected:
    Player(float x, float y, std::uint8_t index)
        : Unit(x, EntityType::PLAYER, y, 8.f, 12.f)
        , playerIndex(index)
    {
        team = 0;
    }
};
