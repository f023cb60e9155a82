#pragma once

#include "entity/Monster.h"

#include <cstdint>

// A player's familiar: a companion creature of one kind. Only its kind exists so far, which the player reads to
// dismiss one; following, fighting and drawing join it with the companions.
class Familiar : public Monster {
public:
    std::int32_t familiarKind = 0;

protected:
    Familiar(float x, float y, float width, float height, std::int32_t kind)
        : Monster(x, y, EntityType::FAMILIAR, width, height)
        , familiarKind(kind)
    {
        team = 0;
    }
};
