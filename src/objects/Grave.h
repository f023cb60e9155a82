#pragma once

#include "entity/Entity.h"

#include <memory>

class Player;

// A fallen player's grave. So far only what the players ask of it exists.
class Grave : public Entity {
public:
    // The player uses the grave ("interact").
    virtual void activate(const std::shared_ptr<Player>& player) = 0;
    // ---- engine step ----
    // The fallen player the grave belongs to.
    std::weak_ptr<Player> player;
    // The grave has reminded its player (once, when the intermission fades out).
    bool reminderRaised = false;
    // ---- end of engine step ----

protected:
    Grave(float x, float y)
        : Entity(x, EntityType::GRAVE, y, 16.f, 16.f)
    {
    }
};
