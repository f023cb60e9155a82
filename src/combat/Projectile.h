#pragma once

#include "entity/Entity.h"

#include <memory>

// A projectile. Only the links that entities keep with it exist so far: the entity that fired it, the entity
// it is attached to and its projectile type. Flight and hits join it with combat.
class Projectile : public Entity {
public:
    // Projectile type 17 (the electric arc) stops when it is attached to a target.
    static constexpr int ELEC_ARC = 17;

    std::shared_ptr<Entity> source;
    std::shared_ptr<Entity> target;
    int projectileType = 0;

protected:
    Projectile(float x, float y, float width, float height, int type)
        : Entity(x, EntityType::PROJECTILE, y, width, height)
        , projectileType(type)
    {
    }
};
