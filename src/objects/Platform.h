#pragma once

#include "entity/Entity.h"

#include <cstdint>

// A platform entity. Only what the players read of it exists so far: its kind. Movement, carrying and the final
// elevator join it with the world objects.
class Platform : public Entity {
public:
    // The final elevator.
    static constexpr std::int32_t FINAL_ELEVATOR = 3;
    // A moving platform that carries players and that they can drop through.
    static constexpr std::int32_t MOVING_DROP_THROUGH = 5;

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
