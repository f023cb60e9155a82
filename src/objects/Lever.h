#pragma once

#include "entity/Entity.h"

#include <cstdint>

// A lever. Only what the engine reads of the start camp's hard-mode switch exists so far; pulling, drawing and
// the other kinds join it with the world objects.
class Lever : public Entity {
public:
    static constexpr std::int32_t LEVER_HARD_MODE = 2;

    std::int32_t leverKind = 0;
    // The lever's current choice: for the hard-mode switch, whether the run is played in hard mode.
    bool choice = false;

protected:
    Lever(float x, float y)
        : Entity(x, EntityType::LEVER, y, 16.f, 16.f)
    {
    }
};
