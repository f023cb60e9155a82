#pragma once

#include "entity/Entity.h"

#include <memory>

class Player;

// A bonfire players rest at. So far only what the players ask of it exists.
class Bonfire : public Entity {
public:
    // Lights the bonfire and seats the player at it.
    virtual void light(const std::shared_ptr<Player>& player) = 0;

protected:
    Bonfire(float x, float y)
        : Entity(x, EntityType::BONFIRE, y, 16.f, 16.f)
    {
    }
};
