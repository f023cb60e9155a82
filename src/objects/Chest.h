#pragma once

#include "entity/Unit.h"

#include <cstdint>

// A treasure chest. Only what a player reads and asks of it on contact exists so far: its kind, whether it has
// been opened and the turn into a mimic. Opening, loot and drawing join it with the world objects.
class Chest : public Unit {
public:
    std::int32_t chestKind = 0;
    bool opened = false;
    bool locked = false;

    // Turns the chest into a mimic where it stands (the "Mimic Whisperer" background's touch). Each chest kind
    // supplies it.
    virtual void convertToMimic() = 0;

protected:
    Chest(float x, float y, float width, float height, std::int32_t kind)
        : Unit(x, EntityType::CHEST, y, width, height)
        , chestKind(kind)
    {
    }
};
