// The attack spells: the bolts, balls, arcs and missiles a player casts, and the spells it leaves in the world
// (shockwave, lance, nova, pillar, healing circle). Each rolls its damage from the skill, the player's INT and
// the cast strength, and adds what it makes to the player's level.
#include "player/Player.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/RecyclingAllocator.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/NetEvent.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr float PI = 3.14159265f;

// The spells' elements as a wand amplifies them.
constexpr std::uint8_t WAND_FIRE = 1;
constexpr std::uint8_t WAND_COLD = 2;
constexpr std::uint8_t WAND_LIGHTNING = 3;

// Indexes handed to Player::getStat; the spells read INT for damage, LUK for the heirloom lance
// and VIT for the healing circle.
constexpr std::int32_t STAT_VIT = 2;
constexpr std::int32_t STAT_INT = 5;
constexpr std::int32_t STAT_LUK = 6;

// What every spell reads of the selected skill; a missing skill reads as a level 0 skill without damage.
struct SpellSkill {
    // The float form feeds the damage factors; the whole number beside it feeds the projectile
    // counts, where integer division matters.
    float level = 0.f;
    std::int32_t levelInt = 0;
    std::int32_t minDamage = 0;
    std::int32_t maxDamage = 0;
    std::int32_t duration = 0;
};

// Copies the values out, so a cast works on one snapshot. An index outside the list and an empty
// slot both give the zeroed defaults, and the casts go on with level 0 numbers instead of
// stopping.
SpellSkill readSkill(const Player& player)
{
    SpellSkill read;
    if (player.currentSkill < 0 || static_cast<std::size_t>(player.currentSkill) >= player.skills.size())
        return read;
    const Skill* skill = player.skills[static_cast<std::size_t>(player.currentSkill)].get();
    if (skill == nullptr)
        return read;
    read.levelInt = static_cast<std::int32_t>(skill->level);
    // Taken from the whole number, so both forms of the level agree.
    read.level = static_cast<float>(read.levelInt);
    read.minDamage = skill->minDamage;
    read.maxDamage = skill->maxDamage;
    read.duration = skill->duration;
    return read;
}

// A random share of a count: 0 for a count of 0 or less instead of a division by zero.
int randomBelow(int count)
{
    // The highest result is count - 1. Callers that want the upper end included pass one more:
    // castLightning turns a span of 3 to 8 into a count of 6, which gives 0 to 5.
    return count > 0 ? randomInt() % count : 0;
}

// Keeps the fraction, so callers truncate once, after adding their INT part. A range of 4 to 10
// with a random value of 0.5 gives 7.
float baseRoll(const SpellSkill& skill)
{
    return static_cast<float>(skill.minDamage) + randomFloat() * static_cast<float>(skill.maxDamage - skill.minDamage);
}

// Melee items that a wand's element can amplify spells through.
bool amplifyingItemType(std::int32_t type)
{
    // Both ends of each range count. Other types, such as 91 or 97, are turned down before the
    // wand flags are looked at.
    return (type >= 45 && type <= 90) || (type >= 93 && type <= 96) || (type >= 100 && type <= 104) || type == 231;
}

// Shared rules of the attack spells.
struct AttackSpellRules {
    // Borrowed, not owned: each cast builds its own rules object on the stack and drops it on
    // return.
    Player& p;

    float intelligence() const { return static_cast<float>(p.getStat(STAT_INT)); }
    float facing() const { return p.facingLeft ? -1.f : 1.f; }
    // shared_from_this needs a player that a shared_ptr already owns, so no spell can be cast
    // while the player is still being constructed.
    std::shared_ptr<Player> self() const { return std::static_pointer_cast<Player>(p.shared_from_this()); }

    // A spell critical: "Critical Magic" gives half of the critical chance; never for a skeleton.
    bool critical() const { return !p.isSkeleton && p.perks.criticalSpells != 0 && 2.f * randomFloat() < p.critChance; }

    // A damage range: the amplifying wand's share of INT on both ends, then both doubled on a critical.
    void finishRange(int& low, int& high, std::uint8_t wandMask, float wandShare) const
    {
        // The share is truncated and added to both ends, so the width of the range stays the same,
        // and it comes before the doubling so that a critical doubles it too. INT 25 with a share
        // of 0.3 adds 7: a range of 10 to 14 becomes 17 to 21, and 34 to 42 on a critical.
        if (wandBonus(wandMask)) {
            low += static_cast<int>(intelligence() * wandShare);
            high += static_cast<int>(intelligence() * wandShare);
        }
        if (critical()) {
            low *= 2;
            high *= 2;
        }
    }

    // "Magic Amplifier": the wand in the melee slot shares an element with the spell.
    bool wandBonus(std::uint8_t mask) const
    {
        if (p.perks.wandAmplifier == 0)
            return false;
        const std::shared_ptr<Item> item = p.inventory.getMeleeSlot(0);
        if (!item || !amplifyingItemType(item->itemType))
            return false;
        const std::shared_ptr<Weapon> weapon = item->getWeapon();
        return weapon && weapon->weaponProperties && (weapon->weaponProperties->wandTypeFlags & mask) != 0;
    }

    // Without a level the entity is simply not added. The caller still holds a valid pointer and
    // can go on setting fields on it.
    void add(const std::shared_ptr<Entity>& made) const
    {
        if (p.level == nullptr)
            return;
        std::shared_ptr<Entity> added = made;
        p.level->addEntity(added);
    }

    // A projectile of the player's, credited to it and added to its level.
    std::shared_ptr<Projectile> shoot(sf::Vector2f at, sf::Vector2f velocity, std::uint8_t kind, int team, int damage,
        DamageType damageType, bool isCritical, const Projectile::EntitySet* excluded = nullptr,
        float range = Projectile::DEFAULT_TARGET_RANGE, const std::shared_ptr<Entity>& target = nullptr) const
    {
        const std::shared_ptr<Player> player = self();
        auto shot = std::make_shared<Projectile>(at.x, at.y, velocity.x, velocity.y, kind, team, damage,
            static_cast<int>(damageType), excluded, range, player, target);
        // The damage passed in must already be doubled; this only hands the flag to the
        // projectile.
        if (isCritical)
            shot->setCritical(true);
        shot->setInstigator(player);
        // The shot is in the level before the caller gets it back. Timers, aim points and late
        // velocities are therefore set on the shared object, within the same cast.
        add(shot);
        return shot;
    }

    // The entity joins the level before it has its damage, width or timers from the skill. Each
    // caller fills these in through the returned pointer before its own return.
    std::shared_ptr<SpellEntity> cast(int spellType, sf::Vector2f at) const
    {
        // A player casts again and again: the spell's block is recycled when the spell goes.
        auto spell = std::allocate_shared<SpellEntity>(
            RecyclingAllocator<SpellEntity>(), spellType, p.team, at.x, at.y, p.facingLeft, self());
        add(spell);
        return spell;
    }

    void sound(const char* name) const
    {
        // The client side makes no sound event of its own here; the event travels through the
        // level like other entities.
        if (p.level == nullptr || p.isClientSide)
            return;
        std::shared_ptr<Entity> event = makeSoundNetEvent(name, p.getCenter(), NO_PLAYER);
        p.level->addEntity(event);
    }

    // Lightning and Chain Lightning: n arcs that each seek a different unit. Arcs that find none vanish, except
    // the last one when no arc found anything: it crackles in front of the player.
    void arcs(int count, int damage, bool isCritical, float range, bool everyArcPrefersTarget) const
    {
        const std::shared_ptr<Unit> preferred = p.getCastTarget();
        // Passed by pointer to each new arc and extended between arcs, so a later arc gets the
        // units that earlier ones took. It holds raw pointers and lives for this call only.
        Projectile::EntitySet excluded;
        bool anyFound = false;
        const sf::Vector2f centre = p.getCenter();
        for (int i = 0; i < count; ++i) {
            // With the flag set, each arc is offered the cast target; otherwise just the first is,
            // and the rest search for themselves.
            const std::shared_ptr<Entity> target = everyArcPrefersTarget || i == 0 ? preferred : nullptr;
            // The damage of 1 is not the spell's: the rolled damage goes in through
            // buildArcSegments below. The arc's target is read as soon as shoot returns.
            const std::shared_ptr<Projectile> arc = shoot(centre, sf::Vector2f(facing(), 0.f), Projectile::ELEC_ARC, 0,
                1, DamageType::ELECTRIC, isCritical, &excluded, range, target);
            if (arc->target) {
                anyFound = true;
                excluded.insert(arc->target.get());
            } else if (i == count - 1 && !anyFound) {
                // Reached on the last pass alone, and only if no arc found a unit. With three arcs
                // and no units, the first two die and the third is placed 32 units ahead.
                arc->centerAt(centre.x + 32.f * facing(), centre.y);
            } else {
                // The arc is already in the level, so it is marked dead instead of being dropped,
                // and it gets no segments. With three arcs and two units, this is what happens to
                // the third.
                arc->dead = true;
                continue;
            }
            // Follows any move of the arc, so the player and the segments get it at its final
            // place.
            p.attachSourceProjectile(arc);
            arc->buildArcSegments(damage);
        }
    }
};

} // namespace

bool Player::castIceball(float castStrength)
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    // A cast without strength ends here, before any random number is drawn. It still returns true,
    // as the other paths do.
    if (castStrength == 0.f) {
        miscast();
        return true;
    }
    const float intelligence = rules.intelligence();
    const float base = baseRoll(skill);
    // INT counts for a quarter at level 0 and a tenth more per level, so level 5 gives 0.75.
    const float lf = skill.level * 0.1f + 0.25f;
    // The strength only scales the random part.
    const int bound = static_cast<int>(std::max(base, intelligence * lf * castStrength));
    // With INT 20, level 5 and a base of 6, the fixed part is 21. Full strength gives a bound of
    // 15 and a damage of 21 to 35; half strength gives a bound of 7 and 21 to 27.
    const int extra = randomBelow(bound);
    int damage = static_cast<int>(intelligence * lf + base + static_cast<float>(extra));
    if (rules.wandBonus(WAND_COLD))
        damage += static_cast<int>(intelligence * 0.5f);
    // The floor comes before the doubling, so a critical deals at least 6.
    damage = std::max(damage, 3);
    // Rolled once and kept: critical() draws anew at each call, and the bolts of one cast must
    // share the damage and the flag.
    const bool critical = rules.critical();
    if (critical)
        damage *= 2;

    // One bolt at level 0 and one more per level, up to ten from level 9 on.
    const int count = std::min(skill.levelInt + 1, 10);
    for (int i = 0; i < count; ++i) {
        // The bolts start at the same point and each is 0.04 slower than the one before, so they
        // draw apart into a line: 1, 0.96, 0.92 and so on.
        const float speed = std::max(1.f - 0.04f * static_cast<float>(i), 0.5f);
        const std::shared_ptr<Projectile> bolt = rules.shoot(sf::Vector2f(x, y),
            sf::Vector2f(rules.facing() * speed, 0.f), Projectile::ICEBOLT, 0, damage, DamageType::COLD, critical);
        bolt->timer = skill.duration;
        bolt->timerLeft = skill.duration;
    }
    return true;
}

bool Player::castFireball(float castStrength)
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    if (castStrength == 0.f) {
        miscast();
        return true;
    }
    const float intelligence = rules.intelligence();
    const float base = baseRoll(skill);
    const int full = static_cast<int>(intelligence * castStrength * (skill.level * 0.5f + 2.f));
    // Half of the scaled INT is certain and the rest is random. INT 20 at level 2 and full
    // strength gives 60, so 30 plus 0 to 29, plus the base roll. An odd value leaves its spare
    // point in the random part.
    const int half = full / 2;
    const int extra = randomBelow(full - half);
    int damage = static_cast<int>(static_cast<float>(half) + base + static_cast<float>(extra));
    if (rules.wandBonus(WAND_FIRE))
        damage += static_cast<int>(intelligence);
    const bool critical = rules.critical();
    if (critical)
        damage *= 2;

    const std::shared_ptr<Projectile> ball = rules.shoot(sf::Vector2f(x, y), sf::Vector2f(2.f * rules.facing(), 0.f),
        Projectile::FIREBALL, 0, damage, DamageType::FIRE, critical);
    ball->intensity = castStrength;
    ball->timer = skill.duration;
    ball->timerLeft = skill.duration;
    rules.sound("enemy/act1/dragon_fireball1.wav");
    return true;
}

bool Player::castMagicMissile(float castStrength, float range)
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    const float intelligence = rules.intelligence();
    const float base = baseRoll(skill);
    // Only a strength of exactly 1 counts as full: it rolls between 75 and 100 percent of the
    // total, a weaker cast between 50 and 80. There is no miscast here; at strength 0 the base
    // roll alone remains.
    const bool full = castStrength == 1.f;
    const float low = full ? 0.75f : 0.5f;
    const float high = full ? 1.f : 0.8f;
    const float total
        = static_cast<float>(static_cast<int>(intelligence * castStrength * (skill.level * 0.25f + 1.f))) + base;
    int damage = static_cast<int>(total * low + randomFloat() * (total * high - total * low));
    const bool critical = rules.critical();
    if (critical)
        damage *= 2;

    const sf::Vector2f spawn(getCenterX() + (facingLeft ? -5.f : 5.f) - 3.f, y);
    // A client's own copy of the player leaves the missiles to the host.
    if (!locallyControlled) {
        const std::shared_ptr<Unit> target = getCastTarget();
        // Aimed missiles spread wide and turn in; without a target they fan out narrowly ahead.
        const float spread = target ? PI / 4.f : 0.31415927f;
        // The rolled damage is for the whole volley and is split in three, rounded, with at least
        // 1 each. A roll of 20 gives 7 per missile, so 21 in all.
        const int each = std::max(1, static_cast<int>(std::lround(static_cast<float>(damage) / 3.f)));
        for (int i = 0; i < 3; ++i) {
            // Gives minus spread, zero and plus spread: 45 degrees to each side with a target, 18
            // without.
            const float a = static_cast<float>(i - 1) * spread;
            // Facing flips the horizontal part alone, so the fan is mirrored and the speed stays
            // 3.6 at each angle.
            rules.shoot(spawn, sf::Vector2f(3.6f * std::cos(a) * rules.facing(), 3.6f * std::sin(a)),
                Projectile::MAGIC_MISSILE, 0, each, DamageType::PHYSICAL, critical, nullptr, range, target);
        }
    }
    // Outside the check above, so a locally controlled player still sees the particles.
    if (level != nullptr) {
        for (int i = 0; i < 15; ++i)
            level->addParticle(spawn.x, spawn.y, 9, facingLeft ? 3u : 2u, false);
    }
    rules.sound("misc/throw.wav");
    return true;
}

bool Player::castLightning(float castStrength, float range)
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    LOG_SIDE(isServerSide, isClientSide) << "casting LIGHTNING~";
    const float intelligence = rules.intelligence();
    const int r1 = randomBelow(skill.maxDamage - skill.minDamage + 1);
    // The level factor falls just short of a third, and the cast truncates: INT 30 at level 3 and
    // full strength gives 59, not 60. That makes a fixed 29 plus a random 0 to 30.
    const int full = static_cast<int>(intelligence * castStrength * (skill.level * 0.33333f + 1.f));
    const int half = full / 2;
    const int r2 = randomBelow(full - half + 1);
    int damage = skill.minDamage + r1 + half + r2;
    // Unlike in castIceball, the rolls come first, so a miscast draws random numbers too. Moving
    // this test up would shift the sequence.
    if (castStrength == 0.f) {
        miscast();
        return true;
    }
    if (rules.wandBonus(WAND_LIGHTNING))
        damage += static_cast<int>(intelligence * 0.5f);
    const bool critical = rules.critical();
    if (critical)
        damage *= 2;
    // One arc below level 2, two from level 2 and three from level 4, each offered the player's
    // cast target.
    rules.arcs(std::min(skill.levelInt / 2 + 1, 3), damage, critical, range, true);
    return true;
}

bool Player::castChainLightning(float castStrength, float range)
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    const float intelligence = rules.intelligence();
    const float base = baseRoll(skill);
    const int full = static_cast<int>(intelligence * castStrength * (skill.level * 0.5f + 1.5f));
    const int half = full / 2;
    const int r2 = randomBelow(full - half + 1);
    int damage = static_cast<int>(static_cast<float>(r2 + half) + base);
    if (castStrength == 0.f) {
        miscast();
        return true;
    }
    if (rules.wandBonus(WAND_LIGHTNING))
        damage += static_cast<int>(intelligence * 0.5f);
    const bool critical = rules.critical();
    if (critical)
        damage *= 2;
    // Three arcs at level 0 and one more for every two levels, up to ten from level 14. Only the
    // first is offered the cast target.
    rules.arcs(std::min(skill.levelInt / 2 + 3, 10), damage, critical, range, false);
    return true;
}

bool Player::castBlueFirebolt(float castStrength, float range)
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    const float intelligence = rules.intelligence();
    const float base = baseRoll(skill);
    const int full = static_cast<int>(intelligence * castStrength * (skill.level * 0.5f + 0.6f));
    // No part of the INT share is certain here. At strength 0 the bound is 0 and the base roll is
    // all that is left.
    int damage = static_cast<int>(static_cast<float>(randomBelow(full)) + base);
    const bool critical = rules.critical();
    if (critical)
        damage *= 2;

    int count = 1;
    if (castStrength == 1.f) {
        // A full cast shoots at least three bolts: 3 to 5 at level 0, 3 to 8 from level 6. Any
        // weaker cast shoots one.
        const int most = std::min(skill.levelInt / 2 + 5, 8);
        count = randomInt() % (most - 2) + 3;
    }
    // A cast without strength backfires: the bolts turn on the players.
    const bool backfire = castStrength == 0.f;
    const sf::Vector2f centre = getCenter();
    sf::Vector2f aim;
    // The cast target comes first, then a unit in a cone along the player's velocity, then a point
    // at full range straight ahead.
    if (const std::shared_ptr<Unit> target = getCastTarget()) {
        aim = target->getCenter();
    } else if (level != nullptr) {
        const std::shared_ptr<Entity> seen
            = level->getTargetsInCone(shared_from_this(), vx, vy, team, range, nullptr, 0);
        aim = seen ? seen->getCenter() : centre + sf::Vector2f(range * rules.facing(), 0.f);
    } else {
        aim = centre + sf::Vector2f(range * rules.facing(), 0.f);
    }
    // Moves the aim a quarter beyond the target, so a target 80 units away gives a point 100 units
    // away.
    aim = centre + 1.25f * (aim - centre);
    for (int i = 0; i < count; ++i) {
        // The first bolt keeps the exact aim. The offset is added to the running aim, so each
        // later bolt starts from the point of the one before.
        if (i > 0)
            aim += rotateVector(sf::Vector2f(24.f, 0.f), 2.f * PI);
        const std::shared_ptr<Projectile> bolt = rules.shoot(sf::Vector2f(x, y), sf::Vector2f(0.f, 0.f),
            Projectile::CULTIST, backfire ? 2 : team, damage, DamageType::COLD, critical);
        bolt->aimPointX = aim.x;
        bolt->aimPointY = aim.y;
    }
    // The caster is frozen too, after the bolts are made.
    if (backfire)
        inflictStatusEffect(STATUS_FROZEN, 60, 0.05f, nullptr);
    return true;
}

bool Player::throwBone()
{
    const AttackSpellRules rules { *this };
    // A flat one in twenty, apart from critical(): the perk, the critical chance and the skeleton
    // state play no part.
    const bool critical = randomInt() % 20 == 0;
    // Adds 0, 1 or 2 to the factor and truncates: a factor of 3.5 gives 3, 4 or 5.
    int damage = static_cast<int>(static_cast<float>(randomInt() % 3) + rangedDamageFactor);
    if (critical)
        damage *= 2;
    const sf::Vector2f at(getCenterX() + (facingLeft ? 2.f : -2.f), y - 1.f);
    const std::shared_ptr<Projectile> bone
        = rules.shoot(at, sf::Vector2f(0.f, 0.f), Projectile::BONE, 0, damage, DamageType::PHYSICAL, critical);
    bone->vx = 1.5f * rules.facing();
    // y grows downwards, so this throws the bone up in an arc start while vx carries it forward.
    bone->vy = -2.f;
    rules.sound("misc/throw.wav");
    return true;
}

bool Player::castShockwave(float castStrength)
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    const float intelligence = rules.intelligence();
    const float base = baseRoll(skill);
    const int full = static_cast<int>(intelligence * castStrength * (skill.level * 0.5f + 1.5f));
    const float low = castStrength == 1.f ? 0.75f : 0.5f;
    // The lower end of the INT part: with INT 20 at level 1, a full cast rolls between 30 and 40
    // before the base is added.
    const int lo = static_cast<int>(static_cast<float>(full) * low);
    int damage = static_cast<int>(randomFloat() * static_cast<float>(full - lo) + static_cast<float>(lo) + base);

    const sf::Vector2f at(facingLeft ? getCenterX() - 10.f : getCenterX(), y + height - 24.f);
    const std::shared_ptr<SpellEntity> wave = rules.cast(SpellEntity::SHOCKWAVE, at);
    if (rules.critical())
        damage *= 2;
    // The damage is already rolled, so both ends get the same value.
    wave->minDamage = damage;
    wave->maxDamage = damage;
    // A weaker cast is shorter and slower.
    wave->vx *= rules.facing() * castStrength;
    // Strength 1 keeps the whole duration and strength 0 half of it: 40 becomes 30 at strength
    // 0.5.
    const int duration = static_cast<int>(static_cast<float>(skill.duration) * 0.5f * (castStrength + 1.f));
    wave->timer = duration;
    wave->timerStart = duration;
    return true;
}

bool Player::castEleclance()
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    const float intelligence = rules.intelligence();
    float length = skill.level * 6.f + 30.f;
    // The heirloom's chance is one half plus 0.05 per point of LUK, reaching 1 at LUK 10. It adds
    // 5 to 24 units of length.
    if (hasMageHeirloom && randomFloat() < static_cast<float>(getStat(STAT_LUK)) * 0.05f + 0.5f)
        length += randomFloat() * 19.f + 5.f;

    // Facing left, the start is moved back by the full length so that the lance's right end meets
    // the player.
    const sf::Vector2f at(facingLeft ? x - length : x + width, getCenterY() - 2.5f);
    const std::shared_ptr<SpellEntity> lance = rules.cast(SpellEntity::ELEC_LANCE, at);
    lance->width = length;
    // Needs the width from the line above, and must run before the bolt effect below reads the
    // lance's position and width; otherwise the effect could be drawn to the unclipped end.
    lance->clipToWalls();
    if (!isClientSide && level != nullptr) {
        const sf::Vector2f hand(facingLeft ? x - 6.f : x + width + 6.f, getCenterY() - 1.f);
        const float farEnd = facingLeft ? lance->x - 4.f : lance->x + lance->width + 4.f;
        std::shared_ptr<Entity> bolt = std::allocate_shared<SpecialEffect>(
            RecyclingAllocator<SpecialEffect>(), hand.x, hand.y, SpecialEffect::BOLT, farEnd, lance->getCenterY());
        level->addEntity(bolt);
    }

    // The range is stored, not rolled. INT counts for 0.3 at the low end and 0.5 at the high end,
    // each growing by 0.1 per level.
    int low = static_cast<int>(intelligence * (skill.level * 0.1f + 0.3f)) + skill.minDamage;
    int high = static_cast<int>(intelligence * (skill.level * 0.1f + 0.5f)) + skill.maxDamage;
    rules.finishRange(low, high, WAND_LIGHTNING, 0.3f);
    lance->minDamage = low;
    lance->maxDamage = high;
    lance->timer = skill.duration;
    lance->timerStart = skill.duration;
    return true;
}

bool Player::castFrostNova()
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    const float intelligence = rules.intelligence();
    const std::shared_ptr<SpellEntity> nova = rules.cast(SpellEntity::FROST_NOVA, getCenter());
    // Only the scale and damage are set here; the skill's duration is not applied to the nova.
    nova->setScale(0.45f);
    int low = static_cast<int>(intelligence * (skill.level * 0.1f + 0.2f)) + skill.minDamage;
    int high = static_cast<int>(intelligence * (skill.level * 0.1f + 0.3f)) + skill.maxDamage;
    rules.finishRange(low, high, WAND_COLD, 0.3f);
    nova->minDamage = low;
    nova->maxDamage = high;
    return true;
}

bool Player::castFlamePillar()
{
    const AttackSpellRules rules { *this };
    const SpellSkill skill = readSkill(*this);
    const float intelligence = rules.intelligence();
    float px = facingLeft ? x - 13.f : x + width + 1.f;
    const float py = y + height - 30.f;
    // In the air there is no floor to check, so the pillar stays in front of the player.
    if (onGround && level != nullptr) {
        // Standing at a ledge with no floor ahead, or against a wall, the pillar rises on the player instead.
        const int column = static_cast<int>((px + 6.f) / 16.f);
        // Tiles are 16 units wide. py + 31 lies one unit below the player's feet and py + 29 one
        // above: with feet at 160 these are rows 10 and 9, the floor and the space the pillar
        // needs. A missing tile counts as no floor, a platform as floor.
        const Tile* floor = level->getTile(column, static_cast<int>((py + 31.f) / 16.f));
        if (floor == nullptr || (!floor->solid && !floor->platform))
            px = getCenterX() - 6.f;
        else if (level->isTileSolid(column, static_cast<int>((py + 29.f) / 16.f)))
            px = getCenterX() - 6.f;
    }
    const std::shared_ptr<SpellEntity> pillar = rules.cast(SpellEntity::FLAME_PILLAR, sf::Vector2f(px, py));

    int low = static_cast<int>(intelligence * (skill.level * 0.2f + 0.8f)) + skill.minDamage;
    int high = static_cast<int>(intelligence * (skill.level * 0.2f + 0.8f)) + skill.maxDamage;
    rules.finishRange(low, high, WAND_FIRE, 0.5f);
    pillar->minDamage = low;
    pillar->maxDamage = high;

    // The pillar burns as long as its skill takes to cool down.
    int duration = 120;
    // Looks the skill up by type, not by the current selection, and keeps 120 if the player does
    // not have it.
    for (const std::unique_ptr<Skill>& known : skills) {
        if (known && known->type == Skill::FLAME_PILLAR) {
            duration = known->cooldown;
            break;
        }
    }
    pillar->timer = duration;
    pillar->timerStart = duration;

    // Its damage is dealt over six burns: an even share each, the remainder spread at random over them.
    const int total = low + randomBelow(high - low + 1);
    // The total is rolled from the finished range, so wand and critical are already in it. A total
    // of 20 gives 3 per burn and a remainder of 2, so two burns deal 4.
    pillar->flameDamage = total / 6;
    std::vector<int> extras(6, 0);
    std::fill_n(extras.begin(), std::max(total % 6, 0), 1);
    // Shuffles in place, from the last slot down, which moves the ones around without changing
    // their sum.
    for (std::size_t i = extras.size() - 1; i > 0; --i)
        std::swap(extras[i], extras[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(i) + 1))]);
    pillar->flameBonusDamage = std::move(extras);
    return true;
}

bool Player::castCircleOfLight(float castStrength)
{
    const AttackSpellRules rules { *this };
    const sf::Vector2f centre = getCenter();
    const std::shared_ptr<SpellEntity> circle
        = rules.cast(SpellEntity::HEAL_CIRCLE, sf::Vector2f(centre.x - 6.f, centre.y - 6.f));
    // The heal travels in the damage fields. The division drops the remainder: VIT 17 gives 3 + 4
    // = 7.
    const int heal = getStat(STAT_VIT) / 5 + 4;
    circle->minDamage = heal;
    circle->maxDamage = heal;
    // Strength changes the size of the circle, not the amount healed.
    circle->setScale(castStrength);
    return true;
}

bool Player::shootDigProjectile()
{
    const AttackSpellRules rules { *this };
    // Up wins if both were held. y grows downwards, so the negative angle points up; at 60 degrees
    // the speed of 4 splits into 2 ahead and about 3.46 up or down.
    const float angle = upHeldLastStep ? -PI / 3.f : (downHeldLastStep ? PI / 3.f : 0.f);
    const sf::Vector2f velocity(4.f * std::cos(angle) * rules.facing(), 4.f * std::sin(angle));
    // Carries no damage and goes out on the player's own team.
    rules.shoot(
        sf::Vector2f(facingLeft ? x - 6.f : x + width, y), velocity, Projectile::DIG, team, 0, DamageType::PURE, false);
    return true;
}
