// Casting from a wand or a rod: the ACTIVATE_WAND cue of the weapon's attack script calls these at the cue's world
// point. A wand spends a charge and fires what its wand code names; a rod casts the spells of its rod bits with a
// power taken from the wielding player's INT.
#include "combat/Weapon.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr float PI = 3.14159265358979f;
// A wand counts its charge to 120 steps.
constexpr float WAND_FULL_CHARGE = 120.f;
// The player's INT in its stat block.
constexpr std::int32_t INT_STAT = 5;

// Wand codes (the weapon's wandTypeFlags, compared as a whole).
constexpr std::uint8_t WAND_DIG = 1;
constexpr std::uint8_t WAND_FIREBALLS = 2;
constexpr std::uint8_t WAND_ICEBOLT = 4;
constexpr std::uint8_t WAND_ELEC_ARC = 8;
constexpr std::uint8_t WAND_BLINK = 9;
constexpr std::uint8_t WAND_PESTILENCE = 16;
constexpr std::uint8_t WAND_HEAL = 17;
constexpr std::uint8_t WAND_CHAOS = 31;

// Rod bits (the weapon's rodTypeFlags; several may be set).
constexpr std::uint8_t ROD_MAGIC_BIT = 0x01;
constexpr std::uint8_t ROD_SPACER_BIT = 0x02;
constexpr std::uint8_t ROD_WAVE_BIT = 0x04;
// A rod cast charged this long spends a charge; this long earns the overcharge bonus.
constexpr int ROD_CHARGED_CAST = 14;
constexpr int ROD_OVERCHARGE = 60;

// Elec Arc: a third arc above 90 % charge; each arc searches this far for its target.
constexpr float THIRD_ARC_CHARGE = 0.9f;
constexpr float ARC_TARGET_RANGE = 125.f;

int damageTypeOf(DamageType type)
{
    return static_cast<int>(type);
}

} // namespace

void Weapon::releaseWand(sf::Vector2f point)
{
    if (charges == 0 || !canCharge || !weaponProperties)
        return;
    const float s = facingLeft ? -1.f : 1.f;
    const float charge = chargeTicks > 0 ? static_cast<float>(chargeTicks) / WAND_FULL_CHARGE : 0.f;
    const int half = wandPower / 2;
    // One roll for the whole cast: every projectile of a fan strikes alike.
    const int r = half > 0 ? randomInt() % half : 0;
    --charges;

    const std::shared_ptr<Player> player = std::dynamic_pointer_cast<Player>(parent);
    // What a wand makes appears on the authority; clients see it through the network.
    const bool makes = level != nullptr && !isClientSide;
    // Centres a new projectile or spell on the point and adds it to the level.
    auto addAtPoint = [&](const std::shared_ptr<Entity>& entity) {
        entity->centerAt(point.x, point.y);
        std::shared_ptr<Entity> added = entity;
        level->addEntity(added);
    };
    auto makeProjectile = [&](std::uint8_t kind, sf::Vector2f velocity, int damage, DamageType damageType,
                              const Projectile::EntitySet* ignored, float range) {
        auto projectile = std::make_shared<Projectile>(point.x, point.y, velocity.x, velocity.y, kind, team, damage,
            damageTypeOf(damageType), ignored, range, player, nullptr);
        currProjectile = projectile;
        return projectile;
    };

    switch (weaponProperties->wandTypeFlags) {
    case WAND_ELEC_ARC:
        if (makes) {
            const int arcs = charge > THIRD_ARC_CHARGE ? 3 : 2;
            // The arcs share one set of taken targets, so each finds a target of its own.
            Projectile::EntitySet taken;
            for (int i = 0; i < arcs; ++i) {
                auto arc = makeProjectile(
                    Projectile::ELEC_ARC, sf::Vector2f(s, 0.f), 1, DamageType::ELECTRIC, &taken, ARC_TARGET_RANGE);
                addAtPoint(arc);
                arc->buildArcSegments(half + r + 15);
                attachSourceProjectile(arc);
                if (!arc->target) {
                    // Nothing in reach: the arc plays round the wielder instead.
                    attachTargetProjectile(arc);
                    if (parent) {
                        const sf::Vector2f centre = parent->getCenter();
                        const float boxWidth = arc->altHitboxEnabled ? arc->collisionBox.width : arc->width;
                        const float boxHeight = arc->altHitboxEnabled ? arc->collisionBox.height : arc->height;
                        arc->x = centre.x - (boxWidth + arc->width) / 2.f;
                        arc->y = centre.y - (boxHeight + arc->height) / 2.f;
                    }
                }
                taken.insert(arc->target.get());
            }
        }
        break;
    case WAND_FIREBALLS:
        if (makes) {
            const int count = 6 + static_cast<int>(4.f * charge);
            const float step = PI / static_cast<float>(count);
            // A fan over the half circle from behind the wielder, through straight down, to its front; each
            // fireball starts at a random angle within its share and turns up the mirrored way.
            for (int i = 0; i < count; ++i) {
                const float a = -PI / 2.f + static_cast<float>(i) * step;
                const float theta = a + randomCanonical() * step;
                auto fireball = makeProjectile(Projectile::FIREBALL, sf::Vector2f(s * std::sin(theta), std::cos(theta)),
                    half + r + 3, DamageType::FIRE, nullptr, Projectile::DEFAULT_TARGET_RANGE);
                addAtPoint(fireball);
                fireball->steerDirX = s * std::sin(theta);
                fireball->steerDirY = -std::cos(theta);
                fireball->acceleration = 2.5f;
            }
            std::shared_ptr<Entity> sound
                = makeSoundNetEvent("enemy/act1/dragon_fireball1.wav", getCenter(), NetEvent::NO_ORIGINATOR);
            level->addEntity(sound);
        }
        break;
    case WAND_ICEBOLT:
        if (makes) {
            auto bolt = makeProjectile(Projectile::ICEBOLT2, sf::Vector2f(s * 4.f, 0.f),
                half + static_cast<int>(5.f * charge) + r + 5, DamageType::COLD, nullptr,
                Projectile::DEFAULT_TARGET_RANGE);
            addAtPoint(bolt);
        }
        break;
    case WAND_CHAOS:
        if (!isClientSide && player)
            player->castChaos(0.f, 0);
        break;
    case WAND_BLINK:
        // The blink is the moving player's own: a local game or the player's own machine, never the server.
        if (!isServerSide && player && (!isClientSide || player->locallyControlled)) {
            const sf::Vector2i tile = player->getBlinkDestination(1.f);
            player->teleportTo(static_cast<float>(tile.x * 16), static_cast<float>(tile.y * 16));
        }
        break;
    case WAND_PESTILENCE:
        if (makes) {
            auto cloud = makeProjectile(Projectile::PESTILENCE, sf::Vector2f(s, 0.f),
                3 + static_cast<int>(3.f * charge), DamageType::POISON, nullptr, Projectile::DEFAULT_TARGET_RANGE);
            addAtPoint(cloud);
        }
        break;
    case WAND_DIG:
        if (makes && player) {
            // The player's own dig shot, aimed by its up and down.
            player->shootDigProjectile();
        } else if (makes) {
            auto shot = makeProjectile(Projectile::DIG, sf::Vector2f(s * 4.f, 0.f), 0, DamageType::PURE, nullptr,
                Projectile::DEFAULT_TARGET_RANGE);
            addAtPoint(shot);
        }
        break;
    case WAND_HEAL:
        if (makes) {
            auto heal = std::make_shared<SpellEntity>(SpellEntity::HEAL, team, point.x, point.y, facingLeft, parent);
            addAtPoint(heal);
            heal->pushOutOfTiles();
            heal->minDamage = 8 + static_cast<int>(4.f * charge);
            heal->maxDamage = heal->minDamage + 4;
            heal->vx = s * 3.f;
        }
        break;
    default:
        // An unknown code casts nothing (the charge is spent all the same).
        break;
    }
    dropHeldProjectile();
}

void Weapon::releaseRod(sf::Vector2f point)
{
    if (!weaponProperties || (weaponProperties->typeFlags & FLAG_ROD) == 0)
        return;
    const std::shared_ptr<Player> player = std::dynamic_pointer_cast<Player>(parent);
    int base = player ? player->getStat(INT_STAT) : 0;
    if (chargeTicks >= ROD_OVERCHARGE) {
        base += 4;
        if (player && player->perks.rodConductor > 0)
            player->castSkillFromWeapon(0.f);
    }

    if (charges > 0 && chargeTicks >= ROD_CHARGED_CAST) {
        // A level that casts for free (the rest stops) keeps the charge.
        if (level != nullptr && !level->noSkillCharges)
            --charges;
    } else if (rodShotOnHit && hitLanded) {
        base = static_cast<int>(static_cast<float>(base) * 0.5f);
    } else {
        return;
    }

    const float s = facingLeft ? -1.f : 1.f;
    const std::uint8_t bits = weaponProperties->rodTypeFlags;
    if (player)
        player->castingFromWeapon = true;
    if (level != nullptr && !isClientSide) {
        auto makeSpell = [&](int kind, float sx, float sy) {
            auto spell = std::make_shared<SpellEntity>(kind, team, sx, sy, facingLeft, parent);
            spell->fireBuildup = burnBuildup;
            spell->coldBuildup = freezeBuildup;
            spell->lightningBuildup = shockBuildup;
            return spell;
        };
        auto add = [&](const std::shared_ptr<SpellEntity>& spell) {
            std::shared_ptr<Entity> added = spell;
            level->addEntity(added);
        };
        if (bits & ROD_MAGIC_BIT) {
            // Its top-left corner at the point, a little raised (not centred).
            auto magic = makeSpell(SpellEntity::ROD_MAGIC, point.x, point.y - 5.f);
            add(magic);
            magic->minDamage = static_cast<int>(static_cast<float>(base) * 0.5f);
            magic->maxDamage = magic->minDamage + 4;
            magic->vx = s * 1.5f;
        }
        if (bits & ROD_SPACER_BIT) {
            // Two spacers linked to each other, drifting apart up and down.
            auto first = makeSpell(SpellEntity::ROD_SPACER, point.x, point.y + 6.f);
            first->centerAt(point.x, point.y + 6.f);
            add(first);
            first->minDamage = static_cast<int>(static_cast<float>(base) * 0.6f);
            first->maxDamage = first->minDamage + 4;
            first->vx = s * 2.f;
            auto second = makeSpell(SpellEntity::ROD_SPACER, point.x, point.y + 6.f);
            second->centerAt(point.x, point.y + 6.f);
            add(second);
            second->minDamage = first->minDamage;
            second->maxDamage = first->maxDamage;
            second->vx = first->vx;
            first->linkTo(second);
            second->linkTo(first);
            first->vy = 1.25f;
            second->vy = -1.25f;
        }
        if (bits & ROD_WAVE_BIT) {
            auto wave = makeSpell(SpellEntity::ROD_WAVE, point.x, point.y);
            wave->centerAt(point.x, point.y);
            add(wave);
            wave->minDamage = base;
            wave->maxDamage = base + 4;
            wave->vx = s * 1.5f;
        }
    }
    if (player)
        player->castingFromWeapon = false;
    rodReleased = true;
}
