/*
 * Resolves the contact between a blade and a unit: a collision reaches doCollision, which hands
 * the trap's own bounds and push flag to the static cut. Since cut takes the blade as a plain
 * Entity and reads the cooldowns from it, it depends on no BladeTrap state.
 */
#include "objects/BladeTrap.h"

#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "level/Level.h"

#include <SFML/System/Vector2.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t CUT_COOLDOWN = 15;

} // namespace

BladeTrap::BladeTrap(float x, EntityType type, float y, float width, float height, std::int32_t minDamage,
    std::int32_t maxDamage, bool pushes)
    : Entity(x, type, y, width, height)
    , minDamage(minDamage)
    , maxDamage(maxDamage)
    , pushes(pushes)
{
}

void BladeTrap::cut(
    Entity& blade, const std::shared_ptr<Entity>& other, std::int32_t minDamage, std::int32_t maxDamage, bool pushes)
{
    if (!other || !other->isUnit || other->invulnerable || other->team == blade.team)
        return;
    // A monster at brightness 0.01 or less counts as hidden and is not cut.
    if (other->isMonster && other->brightness <= 0.01f)
        return;
    if (blade.hitCooldowns.count(other) != 0)
        return;
    const bool tortoise = other->type == EntityType::TORTOISE;
    // Bounds come from the host's state too: a pair that arrives reversed deals its lower bound, never less than 0,
    // and the span is counted wide enough for any pair.
    std::int32_t damage = std::max(minDamage, 0);
    // Bounds 3 and 7 give 3 plus a remainder of 0 to 4, so both ends can occur.
    if (tortoise)
        damage = 1;
    else if (maxDamage > damage)
        damage += static_cast<std::int32_t>(
            randomInt() % (static_cast<std::int64_t>(maxDamage) - static_cast<std::int64_t>(damage) + 1));
    DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, blade.shared_from_this(), nullptr);
    // The cast relies on the isUnit test at the top.
    const int result = static_cast<Unit&>(*other).hurtOrPredict(info, blade.isClientSide);
    if (pushes && (tortoise || other->type == EntityType::TIKI_MAN)) {
        sf::Vector2f away = other->getCenter() - blade.getCenter();
        const float length = std::sqrt(away.x * away.x + away.y * away.y);
        // When the centres coincide the vector stays near zero instead of being divided by zero.
        if (length >= 1e-9f)
            away /= length;
        other->applyForce(away.x, away.y);
    }
    // Set whatever hurtOrPredict returned, so a hit without effect also starts the cooldown.
    blade.hitCooldowns[other] = CUT_COOLDOWN;
    if (!blade.isClientSide && result == 1 && other->type != EntityType::PLAYER && blade.level != nullptr)
        blade.level->playSound(blade.getCenter(), 4, "player/blade_hit1.wav");
}

void BladeTrap::doCollision(const std::shared_ptr<Entity>& other)
{
    cut(*this, other, minDamage, maxDamage, pushes);
}

bool BladeTrap::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && other->type == EntityType::SHRINE;
}
