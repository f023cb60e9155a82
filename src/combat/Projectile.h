#pragma once

#include "entity/Entity.h"

#include <memory>
#include <utility>

// A projectile. Only the links that entities keep with it exist so far: the entity that fired it, the entity
// it is attached to and its projectile type. Flight and hits join it with combat.
class Projectile : public Entity {
public:
    // Projectile type 17 (the electric arc) stops when it is attached to a target.
    static constexpr int ELEC_ARC = 17;

    std::shared_ptr<Entity> source;
    std::shared_ptr<Entity> target;
    int projectileType = 0;

    // The projectile's side of the links: source and target.
    Entity* getProjectileLink(ProjectileLink end) const override
    {
        return (end == ProjectileLink::SOURCE ? source : target).get();
    }
    void setProjectileLink(ProjectileLink end, std::shared_ptr<Entity> entity) override
    {
        (end == ProjectileLink::SOURCE ? source : target) = std::move(entity);
    }
    // An electric arc stops where it is once something has taken it as aimed at itself.
    void onAttachedToTarget() override
    {
        if (projectileType == ELEC_ARC) {
            vx = 0.f;
            vy = 0.f;
        }
    }

protected:
    Projectile(float x, float y, float width, float height, int type)
        : Entity(x, EntityType::PROJECTILE, y, width, height)
        , projectileType(type)
    {
    }
};
