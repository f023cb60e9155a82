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
    // The grave has reminded its player (once, when the intermission fades out).
    bool reminderRaised = false;
    // ---- end of engine step ----

    // ---- game over and graves ----
    // The grave belongs to a fallen player of this intermission; an inactive grave waits for one. Built active.
    bool active = true;
    // Makes the grave the player's.
    virtual void setPlayer(const std::shared_ptr<Player>& player) { owner = player; }
    // The grave's player; null when it has none or the player no longer exists.
    std::shared_ptr<Player> getPlayer() const { return owner.lock(); }
    // ---- end of game over and graves ----

protected:
    std::weak_ptr<Player> owner;

    Grave(float x, float y)
        : Entity(x, EntityType::GRAVE, y, 16.f, 16.f)
    {
    }
};
