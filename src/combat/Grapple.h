#pragma once

#include "entity/Entity.h"

#include <cstdint>

// The grappling hook a player throws. So far only its hooked state exists; throwing, pulling and drawing join it
// with the attacks.
class Grapple : public Entity {
public:
    // The hook holds on to something.
    bool hooked = false;
    // The two state bytes of the hook; a released hook has 0 and 1.
    std::uint8_t hookState[2] = { 0, 0 };

protected:
    Grapple(float x, float y)
        : Entity(x, EntityType::GRAPPLE, y, 4.f, 4.f)
    {
    }
};
