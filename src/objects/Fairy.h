#pragma once

#include "entity/Entity.h"

#include <cstdint>

// A fairy the party can free from its cage. So far only what the engine sets on a fairy it places at the camp
// exists; its flight, blessing and drawing join it with the world objects.
class Fairy : public Entity {
public:
    // The fairy kind, which selects which of the rescuable fairies it is.
    std::int32_t fairyKind = 0;
    // The two rescued-state marks: the fairy waits at the intermission, and its rescue is over.
    bool atIntermission = false;
    bool rescued = false;

protected:
    Fairy(float x, float y, std::int32_t kind)
        : Entity(x, EntityType::FAIRY, y, 8.f, 8.f)
        , fairyKind(kind)
    {
    }
};
