#pragma once

#include "entity/Unit.h"

// The base of every creature and boss. So far only its mark exists; behaviour, death and loot join it with the
// monster step.
class Monster : public Unit {
protected:
    Monster(float x, EntityType type, float y, float width, float height)
        : Unit(x, type, y, width, height)
    {
        isMonster = true;
    }
};
