#pragma once

#include "entity/Entity.h"
#include "objects/BoulderShatter.h"

#include <cstdint>

// A rolling boulder (entity type 72). Only what the spells read of it exists so far: its variant and whether it
// has been released; its step, contacts and drawing join it with the traps.
class Boulder : public Entity {
public:
    // The variant the boulder blocker stops, and the ice boulder that fire breaks.
    static constexpr std::int32_t BLOCKED_VARIANT = 1;
    static constexpr std::int32_t ICE_BOULDER = 4;

    // Breaks the boulder once.
    void shatter() { shatterBoulder(*this); }

    std::int32_t variant = 0;
    // Released and rolling or falling; a boulder still hanging in its trap is not.
    bool active = false;

protected:
    Boulder(float x, float y)
        : Entity(x, EntityType::BOULDER, y, 16.f, 16.f)
    {
    }
};
