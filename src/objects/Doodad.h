#pragma once

#include "entity/Unit.h"

#include <cstdint>

// A doodad: decorations, level entrances and exits, altars, pedestals, crates. Only what the level reads of it
// exists so far: its kind. Set-up, drawing and behaviour join it with the world objects.
class Doodad : public Unit {
public:
    static constexpr std::int32_t DOODAD_BOOK_PEDESTAL = 14;

    std::int32_t doodadType = 0;

protected:
    Doodad(float x, float y, std::int32_t type)
        : Unit(x, EntityType::DOODAD, y, 16.f, 16.f)
        , doodadType(type)
    {
    }
};
