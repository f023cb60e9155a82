#include "entity/Unit.h"

#include "entity/EntityHandler.h"
#include "level/Level.h"

#include <cmath>

int Unit::hurt(DamageInfo& info)
{
    if (invulnerable || dead || info.damage <= 0)
        return 0;
    hp -= static_cast<float>(info.damage);
    if (static_cast<int>(hp) > 0)
        return 1;
    // A remainder between 0 and 1 counts as 0; an overkill stays negative.
    if (hp > 0.f)
        hp = 0.f;
    dead = true;
    if (level != nullptr && level->levelType == Level::LEVEL_TYPE_ARENA && isMonster) {
        const sf::Vector2f centre = getCenter();
        level->queuedArenaGateChecks.push_back(centre);
        level->queuedArenaGateChecks.push_back(centre);
    }
    return 1;
}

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
