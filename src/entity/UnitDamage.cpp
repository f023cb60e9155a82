#include "entity/Unit.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr std::int32_t CANDY_ITEM_TYPE = 229;
constexpr int HEAL_TEXT_KIND = 7;

Unit::CombatTextMaker& combatTextMaker()
{
    static Unit::CombatTextMaker maker;
    return maker;
}

int saturate(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// float to int by truncation, saturating at the int32 range (a plain cast of a value out of range is undefined).
int truncateToInt(float v)
{
    if (!(v > -2147483648.f))
        return v != v ? 0 : std::numeric_limits<std::int32_t>::min();
    if (!(v < 2147483648.f))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(v);
}

// Resisting with level v: the hit loses a quarter of its raw damage per level (negative levels add); a hit
// reduced to 1 or less is 1, or 0 with chance f; level 4 and above makes the unit immune.
int resist(const DamageInfo& info, int d, std::int32_t v)
{
    if (v == 0)
        return d;
    const float f = 1.f - static_cast<float>(4 - static_cast<std::int64_t>(v)) * 0.25f;
    d = saturate(static_cast<std::int64_t>(info.damage)
        - static_cast<std::int64_t>(truncateToInt(static_cast<float>(info.damage) * f)));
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

// The entity's name for the combat log; an empty pointer has none.
std::string nameOf(const std::shared_ptr<Entity>& entity)
{
    return entity ? entity->getName() : std::string();
}

} // namespace

void Unit::setCombatTextMaker(CombatTextMaker maker)
{
    combatTextMaker() = std::move(maker);
}

int Unit::calculateFinalDamage(const DamageInfo& info, int& kind) const
{
    int d = info.damage;
    if (info.type == DamageType::PHYSICAL) {
        // Armour takes off an amount uniform over [a/3, a]; negative armour adds up to -a. At least 1 is left.
        const std::int64_t a = armor;
        std::int64_t v = d;
        if (a > 0) {
            const std::int64_t t = static_cast<std::int64_t>(static_cast<float>(a) * 0.33333334f);
            v -= t + static_cast<std::int64_t>(randomInt()) % (a - t + 1);
        } else if (a < 0) {
            v += static_cast<std::int64_t>(randomInt()) % (1 - a);
        }
        d = std::max(saturate(v), 1);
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
    // The mortal attribute: up to 7 times the damage at close range, falling to no bonus at about 44 pixels.
    const std::shared_ptr<Entity>& instigator = info.instigator;
    if (instigator && instigator->type == EntityType::PLAYER && instigator->getMortalAttributeCount() > 0) {
        const sf::Vector2f between = getCenter() - instigator->getCenter();
        const float dist = std::sqrt(between.x * between.x + between.y * between.y);
        const float e = std::max(dist - 10.f, 0.f);
        float m = 1.f - e * 0.025f;
        m = m < 0.f ? 0.f : std::min(m, 1.f);
        LOG(L_DEBUG) << "Unit::calculateFinalDamage"
                     << ": mortalMultiplier=" << m;
        d = std::max(d, truncateToInt(m * static_cast<float>(d) * 7.f));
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
    const std::shared_ptr<Entity>& source = info.source;
    const bool sourceIsWeapon = source && source->type == EntityType::WEAPON;

    // Rod syphon: a player's spell or projectile charges the player's rod from what it does to monsters.
    if (source && (source->type == EntityType::PROJECTILE || source->type == EntityType::SPELL)
        && !source->sourcePlayerMark && isMonster) {
        const std::shared_ptr<Entity> credited = source->getHitInstigator();
        if (credited && credited->type == EntityType::PLAYER && credited->getRodSyphonPerk() != 0)
            credited->rodSpellSyphon(static_cast<float>(finalDamage));
    }

    // The floating number. Its jitter is drawn even when no maker is registered, so that the random sequence
    // does not depend on which parts of the game are linked in.
    if (level != nullptr && !noCombatText) {
        CombatTextRequest text;
        text.playerIndex = type == EntityType::PLAYER && isServerSide ? getPlayerIndex() : -1;
        text.playerTeam = team == 0;
        text.y = y + height / 2.f + (randomCanonical() - 0.5f) * 3.f;
        text.x = x + width / 2.f + (randomCanonical() - 0.5f) * 3.f;
        text.kind = kind;
        text.critical = info.critical;
        text.pop = true;
        text.number = finalDamage;
        if (combatTextMaker())
            combatTextMaker()(*level, text, std::static_pointer_cast<Unit>(shared_from_this()));
    }

    // The combat log, where the hit is not the server's.
    if (!isServerSide) {
        // The verb in its two parts, written one after the other (a critical hit's joined verb would be made anew
        // for every hit).
        const char* const emphasis = info.critical ? " critically" : "";
        const char* const verb = getDamageVerb(info.type);
        if (sourceIsWeapon && info.instigator) {
            LOG(L_GAME) << nameOf(info.instigator) << emphasis << verb << getName() << " for " << finalDamage
                        << " damage.";
        } else if (sourceIsWeapon) {
            LOG(L_GAME) << getName() << " takes " << finalDamage << " from a " << source->getName() << ".";
        } else if (source) {
            LOG(L_GAME) << source->getName() << emphasis << verb << getName() << " for " << finalDamage << " damage.";
        } else {
            LOG(L_GAME) << getName() << " takes " << finalDamage << getDamageAdjective(info.type) << "damage.";
        }
    }

    hp -= static_cast<float>(finalDamage);
    if (static_cast<int>(hp) > 0) {
        const float bonus = sourceIsWeapon ? source->getStaggerBonus() : 0.f;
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
        staggerMeter += (static_cast<float>(finalDamage) + bonus) * factor;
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
    if (!isServerSide) {
        if (isCreature) {
            LOG(L_GAME) << getName() << " is slain.";
        } else {
            LOG(L_GAME) << getName() << " is destroyed.";
        }
    }
    if (dropsCandy && level != nullptr && !isClientSide) {
        if (const std::shared_ptr<Entity> candy = level->spawnItem(CANDY_ITEM_TYPE, x, y)) {
            // Dropped where the unit was, centred on it, not thrown.
            candy->centerAt(getCenterX(), getCenterY());
            candy->vy = 0.f;
        }
    }
    return 1;
}

void Unit::heal(int amount)
{
    if (level != nullptr && combatTextMaker()) {
        CombatTextRequest text;
        text.x = getCenterX();
        text.y = getCenterY();
        text.kind = HEAL_TEXT_KIND;
        text.number = amount;
        combatTextMaker()(*level, text, std::static_pointer_cast<Unit>(shared_from_this()));
    }
    hp = std::min(hp + static_cast<float>(amount), maxHp);
}

int Unit::hurtOrPredict(DamageInfo& info, bool onClient)
{
    int r = onClient ? canBeHurt(info, false) : hurt(info);
    if (r != 0 && onClient && type == EntityType::PLAYER && locallyControlled)
        r = hurt(info);
    return r;
}
