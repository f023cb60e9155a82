#pragma once

#include "entity/Entity.h"

#include <cstdint>

// A platform entity. Only what the players read of it exists so far: its kind. Movement, carrying and the final
// elevator join it with the world objects.
class Platform : public Entity {
public:
    // The final elevator.
    static constexpr std::int32_t FINAL_ELEVATOR = 3;
    // The floating tile: a chunk of scenery that floats up from the ground and can be ridden; players can drop
    // through it.
    static constexpr std::int32_t FLOATING_TILE = 5;

    std::int32_t platformType = 0;

    // Ends the platform: a final elevator at its destination, a floating tile. The platform kinds are not built
    // yet: until they are, nothing ends and the first call logs a WARNING.
    virtual void kill();

protected:
    Platform(float x, float y, float width, float height, std::int32_t type)
        : Entity(x, EntityType::PLATFORM, y, width, height)
        , platformType(type)
    {
    }
};
