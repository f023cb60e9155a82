// What a landed hit does besides taking hit points: knock-back, the interrupted cast, the armour's retaliation
// and the bookkeeping of a final death. Player::hurt (PlayerDamage.cpp) calls these in its order.
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/ManaOrb.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Passed to buildArcSegments for the arc that shock armour strikes at an attacker.
constexpr int ARC_SEGMENTS = 4;
// Upper bound on the spirits one hit can release, reached at 20 damage because the count is half
// the damage.
constexpr int MAX_SPIRITS = 10;
constexpr float REPULSE_FORCE = 3.5f;

// A pointer to a derived type, such as a Projectile, converts to an Entity pointer at the call.
// The local copy then gives addEntity a named base pointer, and the caller keeps its own typed
// one.
void addToLevel(Level& level, const std::shared_ptr<Entity>& made)
{
    std::shared_ptr<Entity> entity = made;
    level.addEntity(entity);
}

} // namespace

// Overwrites the velocity instead of adding to it, so repeated hits do not pile up speed. Negative
// vy is upward.
void Player::knockBackFrom(const Entity* source)
{
    if (perks.knockbackImmunity || isSkeleton)
        return;
    // Away from the source; without one, backwards.
    const bool pushedRight = source != nullptr ? source->getCenterX() < getCenterX() : facingLeft;
    // Equal centres count as a push to the left, since the comparison is strict. With no source, a
    // player facing left is pushed right.
    const float side = pushedRight ? 1.f : -1.f;
    // Being heavy takes precedence over the stoic background and leaves vx alone: with a
    // forceFactor of 2, vy becomes -0.6 and the horizontal speed stays what it was.
    if (heavyCount > 0) {
        vy = forceFactor * -0.3f;
    } else if (hasBackground(STOIC_BACKGROUND)) {
        vy = forceFactor * -0.5f;
        vx = forceFactor * side;
    } else {
        vy = -forceFactor;
        vx = forceFactor * 2.f * side;
    }
}

// Ends a cast by firing the skill at once, at its earned strength if the charge was complete and
// at 0 if not. Either way the cooldown starts, so being hit early still costs the player the wait.
void Player::interruptCast()
{
    Skill* skill = getCurrentSkill();
    if (skill != nullptr) {
        float strength = 0.f;
        if (castTimer < getAdjustedFullChargeTime(skill)) {
            LOG(L_INFO) << "Player::hurt - incomplete cast.";
        } else {
            strength = getCastStrength(skill);
        }
        // Strength 0 makes the skill miscast.
        useSkill(strength, false);
        // castCooldownTime keeps the starting length while castCooldown holds the current value.
        castCooldown = getAdjustedCooldownTime(skill);
        castCooldownTime = castCooldown;
    }
    // Cleared last, because the charge test and getCastStrength above need the cast still in
    // progress. This also runs when there is no current skill.
    isCasting = false;
    castTimer = 0;
}

// Each armour effect makes its own check, so one hit can set off several. The attacker is
// dereferenced without a test and must not be null.
void Player::retaliateAgainst(const std::shared_ptr<Unit>& attacker, const DamageInfo& hit)
{
    // shared_from_this needs the player to be owned by a shared_ptr already.
    const std::shared_ptr<Player> self = std::static_pointer_cast<Player>(shared_from_this());
    if (armorBurnCount > 0 && randomFloat() < 0.8f)
        attacker->inflictStatusEffect(STATUS_BURNING, 60, 0.05f, self);
    // An attacker that is already frozen is skipped before the roll, so the freeze is not renewed
    // by further hits.
    if (armorFreezeCount > 0 && !attacker->frozen && randomFloat() < 0.3f)
        attacker->inflictStatusEffect(STATUS_FROZEN, 60, 0.05f, nullptr);
    if (armorShockCount > 0 && randomFloat() < 0.6f && level != nullptr) {
        const float direction = facingLeft ? -1.f : 1.f;
        // Starts at the side the player faces: x when facing left, x + width - 6 when facing
        // right.
        auto arc = std::make_shared<Projectile>(x + (facingLeft ? 0.f : width - 6.f), y + 10.f, direction, 0.f,
            Projectile::ELEC_ARC, team, 5, static_cast<int>(DamageType::PURE), nullptr,
            Projectile::DEFAULT_TARGET_RANGE, self, nullptr);
        addToLevel(*level, arc);
        arc->setInstigator(self);
        // If the arc already has a target at this point, that entity lets go of it first. The arc
        // can then be tied to the attacker alone.
        if (Entity* held = arc->getProjectileLink(ProjectileLink::TARGET)) {
            if (const std::shared_ptr<Entity> holder = held->weak_from_this().lock())
                holder->detachTargetProjectile(arc);
        }
        attacker->attachSourceProjectile(arc);
        attacker->attachTargetProjectile(arc);
        // Built after both links are attached, as the attacker serves as source and target of the
        // arc.
        arc->buildArcSegments(ARC_SEGMENTS);
    }
    if (armorPoisonCount > 0 && randomFloat() < 0.8f)
        attacker->inflictStatusEffect(STATUS_POISONED, 60, 0.05f, self);
    if (armorReflectCount > 0 && attacker->type != EntityType::SHRINE) {
        // A fifth of the damage, cut to a whole number but at least 1: a hit of 14 returns 2, a
        // hit of 3 returns 1.
        const int reflected = static_cast<int>(std::max(static_cast<float>(hit.damage) * 0.2f, 1.f));
        DamageInfo back(reflected, static_cast<int>(hit.type), false, self, nullptr);
        attacker->hurt(back);
    }
    if (armorSpiritsCount > 0 && hit.damage > 1 && level != nullptr) {
        // A hit of 7 releases 3 spirits and one of 50 releases 10. Hits of 1 release none, by the
        // test above.
        const int count = std::min(std::max(hit.damage / 2, 1), MAX_SPIRITS);
        const sf::Vector2f centre = getCenter();
        for (int i = 0; i < count; ++i) {
            auto spirit = std::make_shared<Projectile>(centre.x, centre.y, 0.f, 0.f, Projectile::SPIRIT, team, 2,
                static_cast<int>(DamageType::PURE), nullptr, Projectile::DEFAULT_TARGET_RANGE, self, nullptr);
            addToLevel(*level, spirit);
            spirit->setInstigator(self);
        }
    }
    // One roll covers all four curses, so they strike together or not at all.
    if (randomFloat() < 0.75f && !isReplayingHurt) {
        // Cursed armour turns on its wearer, one point of its element each.
        const std::pair<std::int32_t, DamageType> curses[] = {
            { cursedArmorBurnCount, DamageType::FIRE },
            { cursedArmorFreezeCount, DamageType::COLD },
            { cursedArmorPoisonCount, DamageType::POISON },
            { cursedArmorShockCount, DamageType::ELECTRIC },
        };
        for (const auto& [count, element] : curses) {
            if (count == 0)
                continue;
            // The count only switches the curse on; a count of 3 still costs one point. It goes
            // through hurt again as a separate hit that names nobody.
            DamageInfo curse(1, static_cast<int>(element), false, nullptr, nullptr);
            hurt(curse);
        }
    }
    if (repulseAttackersCount > 0) {
        // Points from the player to the attacker, then is brought to length 1 so that distance
        // does not change the force.
        sf::Vector2f push = attacker->getCenter() - getCenter();
        const float length = std::sqrt(push.x * push.x + push.y * push.y);
        if (length > 0.f)
            push /= length;
        push *= REPULSE_FORCE;
        // Gives a nearly level push some lift: an attacker directly to the right gets (3.5, -1).
        // With coinciding centres the push is zero, and this leaves a small upward one.
        if (std::fabs(push.y) < 1.f)
            push.y = -1.f;
        attacker->applyForce(push.x, push.y);
    }
}

namespace {

// A shot or a spell is put down to whoever loosed or cast it, through a spell that threw a shot (a meteor's marker
// cast by its caster), so that a death reads as a death to the creature; one nobody loosed stays as it is.
const Entity* throughShotsAndSpells(const Entity* blamed)
{
    // The hop limit ends the walk even if owners refer to each other in a circle.
    for (int hop = 0; hop < 4 && blamed != nullptr; ++hop) {
        const Entity* owner = nullptr;
        if (const auto* shot = dynamic_cast<const Projectile*>(blamed))
            owner = shot->instigator ? shot->instigator.get() : shot->player.get();
        else if (const auto* spell = dynamic_cast<const SpellEntity*>(blamed))
            owner = spell->caster.get();
        if (owner == nullptr || owner == blamed)
            break;
        blamed = owner;
    }
    return blamed;
}

} // namespace

// Losing the skeleton form only starts its timer and keeps the recorded cause of death, but
// familiars, orbs and enchantments go in both cases.
void Player::recordFinalDeath(const DamageInfo& hit)
{
    isGrabbed = false;
    if (isSkeleton) {
        skeletonDeathTimer = 60;
    } else {
        lastDamageType = static_cast<std::int32_t>(hit.type);
        // The credited one, else a weapon's wielder, else whatever dealt the hit.
        const Entity* blamed = hit.instigator.get();
        if (blamed == nullptr && hit.source && hit.source->type == EntityType::WEAPON) {
            if (const auto weapon = std::dynamic_pointer_cast<Weapon>(hit.source))
                blamed = weapon->parent.get();
        }
        if (blamed == nullptr)
            blamed = hit.source.get();
        blamed = throughShotsAndSpells(blamed);
        // With nobody to blame, the source type keeps its earlier value.
        if (blamed != nullptr)
            lastDamageSourceType = static_cast<std::uint8_t>(blamed->type);
    }
    for (const auto& wisp : wispFamiliars)
        if (wisp)
            wisp->dead = true;
    wispFamiliars.clear();
    // Shattering takes an orb off the list: go through a copy.
    const std::vector<std::shared_ptr<Entity>> orbs = manaOrbs;
    for (const auto& orb : orbs)
        if (const auto manaOrb = std::dynamic_pointer_cast<ManaOrb>(orb))
            manaOrb->shatter();
    // Drops whatever shattering left in the list, including entries that are not a ManaOrb.
    manaOrbs.clear();
    for (const std::int32_t enchantment : enchantmentStatusTypes)
        removeStatusEffect(enchantment);
}
