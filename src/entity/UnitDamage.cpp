#include "entity/Unit.h"

#include "base/Random.h"
#include "level/Level.h"

#include <algorithm>

namespace {

// Resisting with level v: the hit loses a quarter of its raw damage per level (negative levels add); a hit
// reduced to 1 or less is 1, or 0 with chance f; level 4 and above makes the unit immune.
int resist(const DamageInfo& info, int d, std::int32_t v)
{
    if (v == 0)
        return d;
    const float f = 1.f - static_cast<float>(4 - v) * 0.25f;
    d = info.damage - static_cast<int>(static_cast<float>(info.damage) * f);
    bool roll = false;
    if (d <= 1) {
        if (4 > v && info.damage > 0) {
            d = 1;
            roll = true;
        } else {
            roll = d == 1;
        }
    }
    if (roll && f > randomCanonical())
        d = 0;
    return d;
}

} // namespace

int Unit::calculateFinalDamage(const DamageInfo& info, int& kind) const
{
    int d = info.damage;
    if (info.type == DamageType::PHYSICAL) {
        const std::int32_t a = armor;
        // Armour takes off an amount uniform over [a/3, a]; negative armour adds up to -a.
        if (a > 0) {
            const int t = static_cast<int>(static_cast<float>(a) * 0.33333334f);
            d -= t + static_cast<int>(static_cast<unsigned>(randomInt()) % static_cast<unsigned>(a - t + 1));
        } else if (a < 0) {
            d += static_cast<int>(static_cast<std::uint64_t>(static_cast<unsigned>(randomInt()))
                % static_cast<std::uint64_t>(1 - static_cast<std::int64_t>(a)));
        }
        d = std::max(d, 1);
    }
    if (info.critical) {
        d = std::max(d, 1);
    } else {
        switch (info.type) {
        case DamageType::FIRE:
            kind = 1;
            d = resist(info, d, fireResistance);
            if (inWater)
                d = 0;
            break;
        case DamageType::COLD:
            kind = 2;
            d = resist(info, d, coldResistance);
            break;
        case DamageType::ELECTRIC:
            kind = 3;
            d = resist(info, d, electricResistance);
            break;
        case DamageType::POISON:
            kind = 4;
            d = resist(info, d, poisonResistance);
            break;
        case DamageType::ACID:
            kind = 5;
            break;
        case DamageType::PURE:
            kind = 6;
            break;
        default:
            break;
        }
    }
    return d;
}

int Unit::canBeHurt(const DamageInfo& info, bool skipDamageCheck)
{
    const std::shared_ptr<Entity> plant = swallowedBy.lock();
    if (plant && info.source && info.source != plant)
        return 0;
    if (invulnerable || dead || info.damage <= 0)
        return 0;
    if (skipDamageCheck)
        return 1;
    int kind = 0;
    return calculateFinalDamage(info, kind) > 0 ? 1 : 2;
}

int Unit::hurt(DamageInfo& info)
{
    int kind = 0;
    DamageInfo hit = info;
    hit.damage = calculateFinalDamage(info, kind);
    const int r = canBeHurt(hit, true);
    if (r != 1)
        return r;
    const int finalDamage = hit.damage;
    hp -= static_cast<float>(finalDamage);
    if (static_cast<int>(hp) > 0) {
        float factor = 1.f;
        switch (info.type) {
        case DamageType::FIRE:
        case DamageType::COLD:
            factor = 0.75f;
            break;
        case DamageType::POISON:
            factor = 0.1f;
            break;
        case DamageType::ACID:
            factor = 0.f;
            break;
        default:
            break;
        }
        staggerMeter += static_cast<float>(finalDamage) * factor;
        if (staggerMeter >= staggerThreshold && staggerCooldown == 0) {
            staggerMeter = 0.f;
            stun();
            staggerCooldown = staggerCooldownLength;
        }
        return 1;
    }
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

int Unit::hurtOrPredict(DamageInfo& info, bool onClient)
{
    int r = onClient ? canBeHurt(info, false) : hurt(info);
    if (r != 0 && onClient && type == EntityType::PLAYER && locallyControlled)
        r = hurt(info);
    return r;
}
