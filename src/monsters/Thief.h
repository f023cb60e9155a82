#pragma once

#include "entity/Monster.h"

// The thief: a creature that steals and runs. Only what a player reads of it on contact exists so far: whether
// it carries stolen loot. Stealing, fleeing and drawing join it with the creatures.
class Thief : public Monster {
public:
    bool carryingLoot = false;

protected:
    Thief(float x, float y, float width, float height)
        : Monster(x, y, EntityType::THIEF, width, height)
    {
    }
};
