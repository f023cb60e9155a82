#pragma once

#include "entity/Entity.h"

#include <memory>

class Player;

// A fallen player's grave. So far only what the players ask of it exists.
class Grave : public Entity {
public:
    // The player uses the grave ("interact").
    virtual void activate(const std::shared_ptr<Player>& player) = 0;

protected:
    Grave(float x, float y)
        : Entity(x, EntityType::GRAVE, y, 16.f, 16.f)
    {
    }
};
