#include "combat/SpellEntity.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Growing and area spells: the push and the bark, the explosion, the healing ball, the frost nova, the god
// sword, the telekinetic wave and the heal circle. Their contact rules do the pushing, freezing, burning and
// healing; these routines grow, move and end them.

namespace {

constexpr float TWO_PI = 6.28318530718f;
// Particles along a ring: one per this many pixels of radius.
constexpr float RING_PARTICLES_PER_PIXEL = 0.20943953f;

// Square box of side s around the old box's centre.
void resizeAroundCentre(Entity& entity, float s)
{
    const float cx = entity.x + entity.width * 0.5f;
    const float cy = entity.y + entity.height * 0.5f;
    entity.width = s;
    entity.height = s;
    entity.x = cx - s * 0.5f;
    entity.y = cy - s * 0.5f;
}

// A reveal of the ground around the spell's centre, radius in tiles.
void revealAround(Entity& entity, float radius, bool visit)
{
    if (entity.level == nullptr)
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::DISC;
    reveal.px = entity.getCenterX();
    reveal.py = entity.getCenterY();
    reveal.radius = radius;
    reveal.visit = visit;
    entity.level->revealEvents.push_back(reveal);
}

// Frost nova and heal circle growth: a small ring (scale below 0.5) is full grown after 20 stages and stays
// so, a larger one after 40. The result is the square root of the progress.
float frostGrowth(int stage, float scale)
{
    const float t
        = scale < 0.5f ? std::min(static_cast<float>(stage) * 0.05f, 1.f) : static_cast<float>(stage) * 0.025f;
    return std::sqrt(t);
}

// count particles of the kind on the ring of radius r around the spell's centre.
void ringParticles(Entity& entity, float r, int kind)
{
    if (entity.level == nullptr)
        return;
    const float cx = entity.getCenterX();
    const float cy = entity.getCenterY();
    const int count = static_cast<int>(r * RING_PARTICLES_PER_PIXEL);
    for (int i = 0; i < count; ++i) {
        const float a = randomCanonical() * TWO_PI;
        entity.level->addParticle(cx + r * std::cos(a), cy + r * std::sin(a), kind, 1, false);
    }
}

std::uint8_t alphaOf(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

} // namespace

void SpellEntity::stepPush()
{
    const int n = stage;
    float q = std::sqrt(static_cast<float>(n) * 0.0666667f);
    if (q >= 1.f) {
        q = 1.f;
        dead = true;
    }
    q *= scale;
    // At full strength the circle is 100 pixels across.
    resizeAroundCentre(*this, q * 99.f + 1.f);
    if (n < 15)
        stage = n + 1;
}

void SpellEntity::stepExplosion()
{
    if (sprite && sprite->finished && !isClientCopy())
        dead = true;

    if (!exploded) {
        if (level != nullptr && !isClientCopy()) {
            const bool wet = level->isPointInWater(getCenterX(), getCenterY());
            std::shared_ptr<Entity> burst = makeParticleNetEvent(
                sf::Vector2f(x, y), sf::Vector2f(width, height), wet ? 1 : 3, wet ? 10 : 25, 0, false);
            level->addEntity(burst);
        }
        exploded = true;
        // Like its burst, the blast's work on the tiles is the authority's: a client waits for the server's tile
        // changes, and the traps, pedestals and walls standing in the blast may be ended only by the server.
        if (breaksTiles && level != nullptr && !isClientCopy()) {
            const auto tileOf = [](float v) { return static_cast<int>(std::floor(v)) / 16; };
            const float cx = getCenterX();
            const float cy = getCenterY();
            level->explodeTiles(tileOf(cx - 16.f), tileOf(cy - 16.f), tileOf(cx + 16.f), tileOf(cy + 16.f));
        }
    }

    // The cloud fades over the second half of its animation.
    if (sprite && sprite->getFrameCount() > 0) {
        const float progress = static_cast<float>(sprite->getFrame()) / static_cast<float>(sprite->getFrameCount());
        if (progress > 0.5f) {
            sprite->setColor(255, 255, 255);
            sprite->setAlpha(alphaOf((1.f - progress) * 255.f));
        }
    }

    revealAround(*this, 4.f, true);
}

void SpellEntity::stepHeal()
{
    const float a = static_cast<float>(ticks) * 0.02f;
    vx = (std::cos(a) * 0.001f + vx) * 0.9f;
    vy = (std::sin(a) * 0.01f + vy) * 0.9f;
    if (level != nullptr && randomInt() % 20 == 0) {
        const float px = x + randomCanonical() * width;
        const float py = y + randomCanonical() * height;
        level->addParticle(px, py, 8, 0, false);
    }
}

void SpellEntity::stepFrostNova()
{
    const int n = stage;
    float q = frostGrowth(n, scale);
    if (q >= 1.f) {
        q = 1.f;
        dead = true;
    }
    const float s = (scale * 150.f - 1.f) * q + 1.f;
    resizeAroundCentre(*this, s);
    ringParticles(*this, s * 0.5f, 22);
    if (n < 40)
        stage = n + 1;
}

void SpellEntity::stepGodSword()
{
    // The blade grows out of the caster's side to 128 pixels in 30 steps, then lingers and fades.
    const float g = static_cast<float>(ticks) * static_cast<float>(ticks) * 0.00111111f;
    const float s = std::min(g, 1.f);
    const float newWidth = 128.f * s;
    if (facingLeft)
        x = x + width - newWidth;
    width = newWidth;

    if (g > 1.f) {
        if (lingerTimer > 0)
            --lingerTimer;
        if (lingerTimer == 0)
            dead = true;
    } else if (level != nullptr) {
        // Sparks at the blade's fixed end.
        const int span = 2 * static_cast<int>(height);
        for (int i = 0; i < 5; ++i) {
            const float px = facingLeft ? x + width : x;
            const float py = y - height * 0.5f + static_cast<float>(span > 0 ? randomInt() % span : 0);
            level->addParticle(px, py, 15, 0, false);
        }
    }

    revealAround(*this, std::sqrt(width * width * 0.25f + height * height * 0.25f) / 16.f, false);

    if (sprite) {
        sprite->setColor(255, 255, 255);
        sprite->setAlpha(alphaOf(static_cast<float>(lingerTimer) * 4.25f));
        sprite->setFlipped(facingLeft);
        if (ticks % 30 == 0)
            sprite->resetAnimation();
        // Only the grown part of the blade image shows.
        const float frameWidth = static_cast<float>(sprite->getFrameWidth());
        sprite->animate(sf::Vector2i(static_cast<int>(frameWidth - frameWidth * s), 0), sf::Vector2f(s, 1.f));
    }
}

void SpellEntity::stepTkWave()
{
    const int n = stage;
    const float q = std::sqrt(static_cast<float>(n) * 0.0666667f);
    if (q >= std::max(scale, 0.25f))
        dead = true;
    resizeAroundCentre(*this, q * 98.f + 2.f);
    if (n < 15)
        stage = n + 1;
}

void SpellEntity::stepHealCircle()
{
    const int n = stage;
    float q = frostGrowth(n, scale);
    if (q >= 1.f) {
        q = 1.f;
        dead = true;
        if (level != nullptr && !isClientCopy()) {
            // At its end the circle heals the allied players it touched, the caster excepted.
            std::vector<Unit*> allies;
            for (const std::shared_ptr<Entity>& touched : hitEntities) {
                if (!touched || touched == caster || touched->team != team || touched->dead
                    || touched->type != EntityType::PLAYER)
                    continue;
                if (auto* unit = dynamic_cast<Unit*>(touched.get()))
                    allies.push_back(unit);
            }
            if (!allies.empty()) {
                LOG(L_DEBUG) << "SpellEntity::stepHealCircle"
                             << " hit " << allies.size() << " other players.";
                const int amount = rollDamage();
                const int share
                    = static_cast<int>(std::ceil(static_cast<double>(amount) / static_cast<double>(allies.size())));
                for (Unit* ally : allies) {
                    ally->heal(share);
                    for (int i = 0; i < 10; ++i)
                        level->addParticle(ally->getCenterX(), ally->getCenterY(), 8, 0, false);
                }
            }
        }
    }
    const float s = (scale * 150.f - 1.f) * q + 1.f;
    resizeAroundCentre(*this, s);
    ringParticles(*this, s * 0.5f, 55);
    revealAround(*this, q * 10.f, false);
    if (n < 40)
        stage = n + 1;
}
