// What a landed swing does: a weapon's hit shape touching a rolling boulder pushes it, touching a flying
// projectile deflects or bursts it, and touching a unit rolls the damage, applies the modifiers in their fixed
// order, lets the unit take the hit (or, on a networked client, only predicts it) and then applies everything a
// landed hit brings: blink, damage tallies, splash, stagger, knock-back, hit sound, heavy-hit shake, elemental
// build-up, poison, stun, spirits, gold, fairy fire and slowing. Also the hand-over of a caught thrown weapon.
#include "combat/Weapon.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "combat/ProjectileMaker.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr float TWO_PI = 6.28318530717958f;

// Units fixed in place: forces do not move them (a force factor of 0: doors, decorations, the poltergeist), and a
// blinking hit leaves them where they stand.
bool fixedInPlace(const Unit& unit)
{
    return unit.forceFactor == 0.f;
}

// Degrees a target stays in the weapon's hit cooldowns after a hit: a spinning weapon hits it again after one
// full turn (setRotation counts the turn down).
constexpr float HIT_COOLDOWN_DEGREES = 360.f;

// Projectile kinds a swing acts on, and the spirit a spirit-emitting weapon releases.
constexpr int ARROW_TRAP_PROJECTILE = 3;
constexpr int SPIRIT_PROJECTILE = 32;

// The sounds of a landed hit, made once: a name built for every hit would cost an allocation per hit.
const std::string BACKSTAB_SOUND = "player/backstab_end_stealth.wav";
const std::string HEAVY_HIT_SOUND = "enemy/act4/juggernaut_stomp.wav";
const std::string MONEY_BAG_SOUND = "enemy/misc/shopkeeper_money_bag_hit.wav";
const std::string BLADE_SOUND = "player/blade_hit1.wav";
const std::string BLUNT_SOUND = "player/stick_hit1.wav";

// Particle kinds of the hit's bursts.
constexpr int TELEPORT_PARTICLE = 16;
constexpr int SPLASH_PARTICLE = 56;
constexpr int GOLD_PARTICLE = 15;

// How the copy of the weapon on this machine takes part in a hit.
enum class HitRole {
    // The own player's weapon on a networked client: it only asks whether the hit would land; the server's
    // copy applies it.
    PREDICTION,
    // Any other weapon on a networked client: it predicts, except that the local player takes its hits itself.
    CLIENT_COPY,
    // A local game or the server: the hit is applied.
    AUTHORITY,
};

using tiles::tileOf;

// An int from a float, held to the int range (a huge or non-finite damage never overflows the conversion).
int truncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// An int from a wide sum, held to the int range.
int clampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(
        value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The roll of a hit: lo when hi <= lo, else lo + randomInt mod (hi - lo); hi itself is never rolled. Works in 64
// bits so that bonuses added to the shape's range cannot overflow.
int rollDamage(std::int64_t lo, std::int64_t hi)
{
    if (hi <= lo)
        return clampToInt(lo);
    return clampToInt(lo + static_cast<std::int64_t>(randomInt()) % (hi - lo));
}

// Whether a unit whose box is width x height, centred on (px, py), lies inside the level's grid on tiles that are
// all free (a box from x to x + width covers the tiles of x through x + width, as the tile collision counts).
bool bodyFitsAt(const Level& level, float px, float py, float bodyWidth, float bodyHeight)
{
    const int x0 = tileOf(px - bodyWidth / 2.f);
    const int x1 = tileOf(px + bodyWidth / 2.f);
    const int y0 = tileOf(py - bodyHeight / 2.f);
    const int y1 = tileOf(py + bodyHeight / 2.f);
    if (x0 < 0 || y0 < 0 || x1 >= level.width || y1 >= level.height)
        return false;
    for (int tx = x0; tx <= x1; ++tx) {
        for (int ty = y0; ty <= y1; ++ty) {
            if (level.isTileSolid(tx, ty))
                return false;
        }
    }
    return true;
}

// What a landed hit brings beyond the damage, on every copy that applies hits: elemental build-up, poison,
// stun, spirits, gold, fairy fire and slowing. Spirits and gold are new entities that the authority makes and
// sends; a client's copy of the weapon makes neither (they would be phantoms beside the server's).
void applyAfterEffects(Weapon& weapon, const Weapon::AttackShape& shape, Unit& unit, float damage)
{
    const std::shared_ptr<Entity> wielder = weapon.parent;
    unit.applyElementalBuildup(weapon.burnBuildup, weapon.freezeBuildup, weapon.shockBuildup, damage,
        weapon.critical, weapon.shared_from_this(), wielder);

    const bool weaponPoison = weapon.hasAttribute(ATTRIBUTE_WEAPON_POISON);
    const bool strongPoison = weapon.hasAttribute(ATTRIBUTE_STRONG_POISON);
    if (weaponPoison && strongPoison)
        unit.inflictStatusEffect(STATUS_POISONED, 225, 1.f / 15.f, wielder);
    else if (weaponPoison)
        unit.inflictStatusEffect(STATUS_POISONED, 90, 1.f / 30.f, wielder);
    else if (strongPoison)
        unit.inflictStatusEffect(STATUS_POISONED, 160, 1.f / 20.f, wielder);

    if (shape.stunDuration > 0)
        unit.inflictStatusEffect(STATUS_STUNNED, shape.stunDuration, 1.f, nullptr);

    Level* const level = weapon.level;
    const bool authority = level != nullptr && !weapon.isClientSide;
    const std::shared_ptr<Entity> creditedPlayer
        = wielder && wielder->type == EntityType::PLAYER ? wielder : std::shared_ptr<Entity>();

    if (weapon.hasAttribute(ATTRIBUTE_EMITS_SPIRITS) && damage >= 1.0f) {
        const float share = damage * 0.1f;
        const int whole = truncateToInt(share);
        const int count = whole + ((share - static_cast<float>(whole)) > randomCanonical() ? 1 : 0);
        int groups = 1;
        if (count >= 2)
            groups = randomInt() % std::min(count, 12) + 1;
        const int per = std::max(count / groups, 1);
        const int extra = count % per;
        // At least one spirit goes, even for a count of 0. Made through the projectile maker, which starts
        // the projectile at the given top-left corner; its search range belongs to the spirit's own set-up.
        for (int i = 0; i < groups && authority; ++i) {
            makeProjectile(*level, weapon.getCenter(), sf::Vector2f(0.f, 0.f), SPIRIT_PROJECTILE, weapon.team,
                per + (i < extra ? 1 : 0), DamageType::PURE, creditedPlayer);
        }
    }

    if (weapon.hasAttribute(ATTRIBUTE_MIDAS) && !unit.fadesWhenDead) {
        const int amount = std::min(truncateToInt(randomCanonical() * randomCanonical() * damage * 0.5f), 2);
        if (amount > 0) {
            const float upward = -1.f - 2.f * randomCanonical();
            const float sideways = randomCanonical() - 0.5f;
            if (authority) {
                if (const std::shared_ptr<Entity> made = level->spawnItem(Item::GOLD_ITEM_TYPE, weapon.x, weapon.y)) {
                    if (auto* gold = dynamic_cast<Item*>(made.get()))
                        gold->value = amount;
                    made->vy = upward;
                    made->vx = sideways;
                }
                const float r = randomCanonical();
                const float s = randomCanonical();
                const sf::Vector2f centre = unit.getCenter();
                std::shared_ptr<Entity> burst = makeParticleNetEvent(sf::Vector2f(centre.x + 2.f * r - 1.f,
                                                                         centre.y + 2.f * s - 1.f),
                    sf::Vector2f(1.f, 1.f), GOLD_PARTICLE, 6, 0, false);
                level->addEntity(burst);
            }
        }
    }

    if (weapon.inflictFairyFire)
        unit.inflictStatusEffect(STATUS_FAIRY_FIRE, 420, 3.0f, nullptr);
    else if (weapon.inflictCorruptedFairyFire)
        unit.inflictStatusEffect(STATUS_CORRUPTED_FAIRY_FIRE, 420, 3.0f, nullptr);
    if (weapon.inflictSlow)
        unit.inflictStatusEffect(STATUS_SLOWED, 300, 0.22f, nullptr);
}

} // namespace

void Weapon::applyHit(AttackShape& shape, std::shared_ptr<Entity>& target, sf::Vector2f& direction)
{
    if (!target)
        return;

    // ---- a rolling boulder is pushed ----
    if (target->type == EntityType::BOULDER) {
        hitEntities[target] = 1;
        hitCooldowns[target] = HIT_COOLDOWN_DEGREES;
        // The weapon's own damage range is (0, 0) when it has no shape, so the sums below stay small; they are
        // taken in 64 bits all the same.
        const std::int64_t sum = static_cast<std::int64_t>(damageMin) + damageMax;
        std::int64_t strength = (sum < 0 ? 0 : sum / 2) + bonusDamage + bonusDamageMax + damageMin;
        if (bonusDamageMin > bonusDamageMax)
            strength += randomInt() % (static_cast<std::int64_t>(bonusDamageMin) - bonusDamageMax);
        const float push = strength > 20 ? 2.4f : strength > 10 ? 1.8f : strength > 5 ? 1.2f : 0.6f;
        if (parent) {
            if (facingLeft) {
                if (parent->x + parent->width > target->x)
                    target->applyForce(-push, 0.f);
            } else if (target->x + target->width > parent->x) {
                target->applyForce(push, 0.f);
            }
        }
        if (level != nullptr && !isClientSide)
            level->playSound(target->getCenter(), NetEvent::NO_ORIGINATOR, BLUNT_SOUND);
        return;
    }

    // ---- a flying projectile is turned back or burst ----
    if (target->type == EntityType::PROJECTILE) {
        auto* projectile = dynamic_cast<Projectile*>(target.get());
        const float side = facingLeft ? -1.f : 1.f;
        if (projectile != nullptr && projectile->projectileType == ARROW_TRAP_PROJECTILE && target->vx * side < 0.f) {
            // Knocked down in front of the wielder: it falls from there.
            target->vx = side * std::abs(0.1f * target->vx);
            projectile->weightless = false;
            if (level != nullptr && !isClientSide)
                level->playSound(target->getCenter(), NetEvent::NO_ORIGINATOR, "misc/arrow_hit_break.wav");
        } else if (projectile != nullptr && projectile->projectileType == Projectile::BOULDER) {
            // A boulder projectile bursts.
            projectile->destroy();
        }
        return;
    }

    // ---- a unit is damaged ----
    if (!target->isUnit)
        return;
    const std::shared_ptr<Unit> unit = std::dynamic_pointer_cast<Unit>(target);
    if (!unit)
        return;

    // Line of sight, from the hit point or from the wielder to the target; units hit through walls skip it.
    if (parent && !unit->hitThroughWalls) {
        const sf::Vector2f hitPoint = polygonCentroid(shape.vertices);
        const sf::Vector2f targetCentre = unit->getCenter();
        const sf::Vector2f wielderCentre = parent->getCenter();
        const int targetRow = tileOf(targetCentre.y);
        const int targetColumn = tileOf(targetCentre.x);
        if (!unit->hasLineOfSight(tileOf(hitPoint.y), tileOf(hitPoint.x), targetRow, targetColumn)
            && !unit->hasLineOfSight(tileOf(wielderCentre.y), tileOf(wielderCentre.x), targetRow, targetColumn))
            return;
    }

    // The damage, its modifiers in their fixed order.
    const std::int64_t hi = static_cast<std::int64_t>(bonusDamageMax) + shape.damageMax + bonusDamage
        + (bonusMaxFlag ? 2 : 0);
    const std::int64_t lo = static_cast<std::int64_t>(bonusDamageMin) + shape.damageMin + bonusDamage
        + (bonusMinFlag ? 3 : 0);
    float damage = static_cast<float>(rollDamage(lo, hi));
    const bool rod = weaponProperties && (weaponProperties->typeFlags & FLAG_ROD) != 0;
    if (chargeTicks >= 1 && !rod && maxChargeTicks > 0)
        damage += static_cast<float>(chargeTicks) / static_cast<float>(maxChargeTicks) * 5.0f;
    damage *= damageFactor;
    damage = std::max(damage, 1.0f);
    if (heavyHit)
        damage += 10.0f;
    if (backstabStage >= 1)
        damage *= backstabStage == 1 ? 1.5f : 2.0f;
    else if (critical)
        damage *= 2.0f;
    Player* const player = parent && parent->type == EntityType::PLAYER ? dynamic_cast<Player*>(parent.get()) : nullptr;
    if (player != nullptr && weaponProperties && (weaponProperties->typeFlags & FLAG_GENERIC_SCRIPTS) != 0
        && walkChargeBonus && player->walkChargeCount != 0 && std::abs(player->vx) > 0.25f)
        damage += static_cast<float>(player->walkChargeCount) * 6.f;
    damage *= damageMultiplier;

    hitEntities[target] = 1;
    hitCooldowns[target] = HIT_COOLDOWN_DEGREES;

    if (clone && damage >= 2.0f)
        damage *= 0.5f;
    if (thrown)
        damage *= 0.6666667f;
    if (hasAttribute(ATTRIBUTE_ONE_DAMAGE))
        damage = std::max((damage - 1.0f) * 0.9f, 1.0f);

    const std::shared_ptr<Entity> self = shared_from_this();
    const std::shared_ptr<Entity> wielder = parent;
    DamageInfo info(truncateToInt(damage), static_cast<int>(DamageType::PHYSICAL), critical, self, wielder);
    const float hpBefore = unit->hp;

    const HitRole role = !isClientSide ? HitRole::AUTHORITY
        : locallyControlled            ? HitRole::PREDICTION
                                       : HitRole::CLIENT_COPY;
    bool landed = false;
    switch (role) {
    case HitRole::PREDICTION:
        landed = unit->canBeHurt(info, false) == 1;
        break;
    case HitRole::CLIENT_COPY:
        landed = unit->hurtOrPredict(info, true) == 1;
        break;
    case HitRole::AUTHORITY:
        landed = unit->hurtOrPredict(info, false) == 1;
        break;
    }
    const bool applies = role != HitRole::PREDICTION;

    if (landed) {
        if (applies && unit->hp > 0.f && parent)
            attachEntity(target);

        // Blink: the target is thrown to a random place near it where its body fits inside the level; when no
        // such place lies within reach it stays where it is.
        if (applies && hasAttribute(ATTRIBUTE_BLINK) && !fixedInPlace(*unit) && randomCanonical() < 0.75f) {
            const float angle = randomCanonical() * TWO_PI;
            const float radius = 50.f + randomCanonical() * 100.f;
            const sf::Vector2f centre = unit->getCenter();
            const sf::Vector2f point(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
            if (level != nullptr && !isClientSide) {
                const float bodyWidth = unit->altHitboxEnabled ? unit->collisionBox.width : unit->width;
                const float bodyHeight = unit->altHitboxEnabled ? unit->collisionBox.height : unit->height;
                const Level& here = *level;
                const TilePoint found = here.findNearestTile(tileOf(point.y), tileOf(point.x), 5, nullptr,
                    [&here, bodyWidth, bodyHeight](std::int32_t row, std::int32_t column) {
                        return bodyFitsAt(here, static_cast<float>(column) * 16.f, static_cast<float>(row) * 16.f,
                            bodyWidth, bodyHeight);
                    });
                if (found.first >= 0 && found.second >= 0) {
                    const sf::Vector2f destination(
                        static_cast<float>(found.second) * 16.f, static_cast<float>(found.first) * 16.f);
                    std::shared_ptr<Entity> before = makeParticleNetEvent(
                        unit->getCenter(), sf::Vector2f(1.f, 1.f), TELEPORT_PARTICLE, 15, 0, false);
                    level->addEntity(before);
                    unit->teleportTo(destination);
                    std::shared_ptr<Entity> after = makeParticleNetEvent(
                        unit->getCenter(), sf::Vector2f(1.f, 1.f), TELEPORT_PARTICLE, 15, 0, false);
                    level->addEntity(after);
                    level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, "misc/teleport.wav");
                }
            }
        }

        // Damage tallies read by the wielder. A respawned monster fades when it dies: it counts for no boss.
        if (applies) {
            const float dealt = hpBefore - unit->hp;
            if (dealt > 0.f) {
                if (unit->isMonster)
                    monsterDamageDealt += dealt;
                if (unit->isBoss && !unit->fadesWhenDead)
                    bossDamageDealt += dealt;
                unitDamageDealt += dealt;
            } else if (landed && unit->isServerSide && unit->type == EntityType::PLAYER) {
                remoteDamageLanded += static_cast<float>(info.damage);
            }
        }

        // Splash: every other opponent within the diamond |dx| + |dy| <= 30 around the weapon takes a quarter.
        if (applies && hasAttribute(ATTRIBUTE_SPLASH_ATTACK) && level != nullptr && !isClientSide) {
            const int splash = std::max(1, truncateToInt(damage * 0.25f));
            const sf::Vector2f centre = getCenter();
            Level& here = *level;
            here.forEachOpponent(self, [&](const std::shared_ptr<Entity>& other) {
                if (!other || !other->isUnit || !other->collidesWithEntities || other == target)
                    return true;
                const sf::Vector2f otherCentre = other->getCenter();
                if (std::abs(otherCentre.x - centre.x) + std::abs(otherCentre.y - centre.y) > 30.f)
                    return true;
                auto* splashed = dynamic_cast<Unit*>(other.get());
                if (splashed == nullptr)
                    return true;
                DamageInfo splashInfo(splash, static_cast<int>(DamageType::PHYSICAL), critical, self, wielder);
                if (splashed->hurt(splashInfo) == 1) {
                    std::shared_ptr<Entity> burst = makeParticleNetEvent(
                        otherCentre, sf::Vector2f(other->width, other->height), SPLASH_PARTICLE, 5, 0, false);
                    here.addEntity(burst);
                }
                return true;
            });
        }

        hitLanded = true;
        hitLandedEvent = true;
        if (pogo)
            hitShakeTimer = 6;

        if (applies) {
            unit->staggerMeter += swingPower;
            if (unit->staggerMeter >= unit->staggerThreshold && unit->staggerCooldown == 0) {
                unit->staggerMeter = 0.f;
                unit->stun();
                unit->staggerCooldown = unit->staggerCooldownLength;
            }
            const float knockback = swingPower * 0.2f + shape.knockback;
            unit->applyForce(knockback * direction.x, knockback * direction.y);
        }

        if (level != nullptr) {
            if (backstabStage != 0) {
                playHitSound(BACKSTAB_SOUND);
            } else if (heavyHit) {
                playHitSound(HEAVY_HIT_SOUND);
            } else {
                switch (shape.defaultHitSound) {
                case HitSound::MONEY_BAG:
                    playHitSound(MONEY_BAG_SOUND);
                    break;
                case HitSound::BLADE:
                    playHitSound(BLADE_SOUND);
                    break;
                case HitSound::BLUNT:
                    playHitSound(BLUNT_SOUND);
                    break;
                default:
                    break;
                }
            }
        }

        if (heavyHit && level != nullptr && !isClientSide) {
            std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 500, 10, 5.0f);
            level->addEntity(shake);
            unit->applyForce(10.f * direction.x, 10.f * direction.y);
        }

        if (applies)
            applyAfterEffects(*this, shape, *unit, damage);
    }

    if (thrown && thrownFlightSteps < 15)
        thrownFlightSteps += 3;
    if (unit->hp <= 0.f && player != nullptr && player->hasStatusEffect(STATUS_BERSERK)) {
        ++player->berserkHits;
        player->updateStats(false, false);
    }
}

void Weapon::playHitSound(const std::string& sound)
{
    if (isClientSide)
        return;
    const sf::Vector2f centre = getCenter();
    if (isServerSide) {
        if (level != nullptr)
            level->playSound(centre, NetEvent::NO_ORIGINATOR, sound);
        return;
    }
    ResourceManager::playSoundAt(sound, centre.x, centre.y);
}

void Weapon::catchThrown()
{
    thrown = false;
    caught = true;
    if (!parent || parent->isClientSide)
        return;
    // The wielding player's weapon action ends: the attack of the caught weapon stops. The player keeps no
    // separate reference to a weapon in flight, so there is nothing of its own to drop.
    cancelAttack();
}
