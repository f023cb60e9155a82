#pragma once

#include "entity/Monster.h"

#include <string>

// The piranha. Only its variant flag exists so far: a lit piranha is named "Lightfish".
class Piranha : public Monster {
public:
    bool lit = false;

    std::string getName() override { return lit ? "Lightfish" : Monster::getName(); }

protected:
    Piranha(float x, float y, float width, float height, bool litVariant)
        : Monster(x, y, EntityType::PIRANHA, width, height)
        , lit(litVariant)
    {
    }
};
