#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>

// What the blade traps (the saw and the pendulum axe) share: the blade cuts what touches it, passes through
// shrines, is pushed by nothing, steps alike on the host and its clients, and the room editor modifies it.
class BladeTrap : public Entity {
public:
    void interpolate() override { step(); }
    // Cuts what touches it (see cut).
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Shrines do not stop the blade.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void applyForce(float, float) override { }
    bool hasEditorMod() override { return true; }

    // The cut of a blade trap: a hurtable unit of another team that is not untouchable, not a hidden creature and
    // not cooling down from this blade takes minDamage to maxDamage PHYSICAL damage (a tortoise 1), is pushed
    // away from the blade when pushes is set and the unit is a tortoise or a tiki man, and is safe from the
    // blade for 15 steps. A bound pair that comes in reversed deals minDamage.
    static void cut(Entity& blade, const std::shared_ptr<Entity>& other, std::int32_t minDamage, std::int32_t maxDamage,
        bool pushes);

    std::int32_t minDamage;
    std::int32_t maxDamage;

protected:
    // The blade's damage bounds, and whether its cut pushes (see cut).
    BladeTrap(float x, EntityType type, float y, float width, float height, std::int32_t minDamage,
        std::int32_t maxDamage, bool pushes);

private:
    bool pushes;
};
