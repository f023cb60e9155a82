#pragma once

#include "entity/Entity.h"

#include <memory>

// An entity that can be hurt. Only what the entity base and the level read of it exists so far: the unit's
// hit points, resistances, status effects and its own virtual operations join it with the unit step.
class Unit : public Entity {
public:
    // The entity carrying this unit (a player holding it, a fairy in a hand); empty or expired when free.
    std::weak_ptr<Entity> pickedUpBy;
    // Cleared by units that must never be chosen as targets (doors, walls, shrines).
    bool targetable = true;

    bool isHeld() const { return !pickedUpBy.expired(); }

protected:
    Unit(float x, EntityType type, float y, float width, float height)
        : Entity(x, type, y, width, height)
    {
        isUnit = true;
    }
};
