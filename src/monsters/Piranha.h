#pragma once

#include "entity/Monster.h"

// The piranha. Only its variant flag exists so far: a lit piranha is named "Lightfish".
class Piranha : public Monster {
public:
    bool lit = false;

protected:
    Piranha(float x, float y, float width, float height, bool litVariant)
        : Monster(x, EntityType::PIRANHA, y, width, height)
        , lit(litVariant)
    {
    }
};
