#include "combat/SpellEntity.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <cmath>
#include <cstdlib>

// Ground fire, smoke and spores: the fire walk's strip of flame, the flame pillar that spits embers, the fire
// wave, the stealth smoke and the poison spore that settles and bursts into a cloud.

namespace {

constexpr float TWO_PI = 6.28318530718f;
constexpr float NO_LEVEL_GRAVITY = 0.16f;

float gravityOf(const Level* level)
{
    return level != nullptr ? level->getGravity() : NO_LEVEL_GRAVITY;
}

// A projectile made by a spell: the spell's team, credited to its caster when that is a player.
std::shared_ptr<Projectile> spellProjectile(
    SpellEntity& spell, int kind, int damage, DamageType type, float px, float py, float pvx, float pvy)
{
    std::shared_ptr<Player> player;
    if (spell.caster && spell.caster->type == EntityType::PLAYER)
        player = std::static_pointer_cast<Player>(spell.caster);
    auto shot = std::make_shared<Projectile>(px, py, pvx, pvy, static_cast<std::uint8_t>(kind), spell.team, damage,
        static_cast<int>(type), nullptr, Projectile::DEFAULT_TARGET_RANGE, std::move(player), nullptr);
    std::shared_ptr<Entity> added = shot;
    spell.level->addEntity(added);
    return shot;
}

} // namespace

void SpellEntity::stepFireWalk()
{
    if (timer == 0)
        dead = true;
    if (level != nullptr && randomInt() % 10 == 0) {
        const int w = static_cast<int>(width);
        const float below = x + static_cast<float>(w > 0 ? randomInt() % w : 0);
        level->addParticle(below, y + height, 5, 0, false);
        const float above = x + static_cast<float>(w > 0 ? randomInt() % w : 0);
        level->addParticle(above, y - height, 29, 0, false);
    }
}

void SpellEntity::stepFlamePillar()
{
    int remaining = timer;
    if (remaining == 0)
        dead = true;
    // Landing halves what is left.
    if (onGround && !wasOnGround) {
        remaining /= 2;
        timer = remaining;
    }
    if (remaining % 12 == 0 && level != nullptr && !isClientCopy()) {
        const float emberVy = -0.75f - randomCanonical() * 0.5f;
        const float emberVx = randomCanonical() * 0.5f - 0.25f;
        const float px = x + 5.f + randomCanonical() * (width - 10.f);
        const std::shared_ptr<Projectile> ember
            = spellProjectile(*this, Projectile::EMBER, 0, DamageType::FIRE, px, y + height, emberVx, emberVy);
        ember->setInstigator(caster);
        ember->playerIndexByte = ownerIndex;
        ember->weaves = true;
        ember->timer = 25;
        ember->timerLeft = 25;
        if (remaining % 24 == 0) {
            std::shared_ptr<Entity> sound
                = makeSoundNetEvent("enemy/act1/dragon_fireball1.wav", getCenter(), NetEvent::NO_ORIGINATOR);
            level->addEntity(sound);
        }
    }
    vy += gravityOf(level);
    wasOnGround = onGround;
}

void SpellEntity::stepFireWave()
{
    const float old = phase;
    phase = std::fmod(phase + 0.02f, 1.f);
    // A wave pressed against a wall dies at the end of its current surge.
    const bool wrapped = phase < old;
    if ((timer == 0 || (wrapped && (hitWallLeft || hitWallRight))) && !isClientCopy() && !dead)
        kill();

    vy += gravityOf(level);

    // The flame rises from the body's bottom up to 60 pixels, and each surge speeds up from 1 to 2 pixels a step.
    const float p = phase * phase;
    altHitboxEnabled = true;
    collisionBox.width = width;
    collisionBox.height = p * 48.f + 12.f;
    collisionBox.offsetX = 0.f;
    collisionBox.offsetY = height - collisionBox.height;
    vx = facingLeft ? -(1.f + p) : 1.f + p;

    if (sprite) {
        sprite->setFlipped(facingLeft);
        sprite->animate();
    }
}

void SpellEntity::stepStealthSmoke()
{
    if (timer == 0 && !isClientCopy() && !dead)
        kill();
    // The puff spreads from a point to a half disc over the box's bottom while the timer runs from 22 to 10.
    const float t = static_cast<float>(timer - 10) * 0.0833333f;
    if (t >= 0.f && level != nullptr) {
        const float cx = getCenterX();
        const float bottom = y + height;
        for (int i = 0; i < 11; ++i) {
            const float a = randomCanonical() * TWO_PI;
            const float r = std::sqrt(randomCanonical()) * (1.f - t);
            level->addParticle(cx + std::cos(a) * 25.f * r, bottom - std::fabs(std::sin(a) * r) * height, 25, 0, false);
        }
    }
}

void SpellEntity::stepPoisonSpore()
{
    if (dead) {
        // Burst: the spore is removed 200 steps later.
        if (timer > 0)
            --timer;
        if (timer == 0)
            removeWhenDead = true;
        if (onGround) {
            vx *= 0.73f;
            vy *= 0.75f;
        }
    } else if (onGround) {
        if (!isClientCopy() && std::fabs(vy) < 0.1f && std::fabs(vx) < 0.01f && level != nullptr) {
            // Settled: it bursts into a poison cloud.
            const float cx = getCenterX();
            const float cy = getCenterY();
            for (int i = 0; i < 30; ++i) {
                const float a = randomCanonical() * TWO_PI;
                const float r = width * randomCanonical();
                const float px = cx + r * std::cos(a);
                const float py = cy + r * std::sin(a);
                level->addParticle(px, py, 13, 2, true);
                if (i % 3 == 0)
                    level->addParticle(px, py, 25, 2, true);
            }
            dead = true;
            spellProjectile(*this, Projectile::POISON_CLOUD, 1, DamageType::POISON, cx, cy, 0.f, 0.f);
        } else {
            vx *= 0.73f;
            vy *= 0.75f;
        }
    }

    if (hitCeiling)
        vy *= 0.1f;
    if (hitWallLeft || hitWallRight)
        vx *= 0.9f;
    vy += gravityOf(level);
    vx *= 0.999f;

    if (inWater && vy > 1.f)
        vy = 1.f;
    else if (vy > 2.f)
        vy = 2.f;

    // The spore starts spinning once it has begun to fall.
    if (vy > 0.f && !mirrored) {
        mirrored = true;
        return;
    }
    if (mirrored)
        angle += vx * 30.f;
}
