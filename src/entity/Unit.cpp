#include "entity/Unit.h"

#include "entity/EntityHandler.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"

#include <cmath>

Unit::~Unit() = default;

void Unit::applyPhysics()
{
    const float g = level != nullptr ? level->gravity : 0.16f;
    vy += g;
    if (inWater && vy > 5.f * g)
        vy = 5.f * g;
    x += vx;
    y += vy;
}

void Unit::applyImpactDamage(const std::shared_ptr<Unit>& other)
{
    if (!other || flungTimer <= 0 || flungSteps <= 9 || impactVictims.count(other) != 0)
        return;
    const int damage = static_cast<int>(std::sqrt(vx * vx + vy * vy) * 1.75f);
    if (damage <= 0)
        return;
    DamageInfo info;
    info.damage = damage;
    info.type = DamageType::PHYSICAL;
    info.source = shared_from_this();
    other->hurt(info);
    impactVictims[other] = 20;
}

void Unit::onFellOutOfLevel(const Level&)
{
    if (hp <= 0.f || isHeld())
        return;
    DamageInfo info;
    info.damage = EntityHandler::FALL_OUT_DAMAGE;
    info.type = DamageType::PURE;
    hurt(info);
}
