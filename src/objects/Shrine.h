#pragma once

#include "entity/Unit.h"

#include <cstdint>
#include <memory>

class Player;

// A shrine a player prays at with "interact". So far only what the players ask of it exists; its effects join
// it with the world objects.
class Shrine : public Unit {
public:
    // The shrine's kind; players pray at kinds 1 and 2.
    std::int32_t shrineKind = 0;

    // The player prays: with apply set the effect is given at once (nothing when the shrine is used up); with it
    // clear a client only records the use for the server.
    virtual void activate(const std::shared_ptr<Player>& player, bool apply) = 0;

protected:
    Shrine(float x, float y)
        : Unit(x, EntityType::SHRINE, y, 16.f, 16.f)
    {
    }
};
