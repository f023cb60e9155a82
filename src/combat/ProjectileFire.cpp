// The flight routines of the fire, ice and cloud kinds: the growing clouds, the fireball and the meteor that shed
// embers, the ice bolts and the water jet. The flight frame calls them before it moves the projectile; a client's
// copy runs them too, except the fireball's and the meteor's.
#include "combat/Projectile.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr std::uint8_t NO_PLAYER = 4;

} // namespace

// A cloud grows from 5 x 5 to 5 + grow pixels a side over its timer, around its own centre, and drifts to a stop.
static void growCloud(Projectile& cloud, float grow)
{
    const float share = cloud.timer != 0
        ? static_cast<float>(cloud.timer - cloud.timerLeft) / static_cast<float>(cloud.timer)
        : 1.f;
    const float side = share * grow + 5.f;
    const sf::Vector2f centre = cloud.getCenter();
    cloud.width = side;
    cloud.height = side;
    cloud.centerAt(centre.x, centre.y);
    cloud.vx *= 0.98f;
}

void Projectile::stepPestilence()
{
    growCloud(*this, 25.f);
    if (timerLeft != 0)
        return;
    if (lifeLeft > 0)
        --lifeLeft;
    else if (!isClientCopy())
        destroy();
}

void Projectile::stepPoisonCloud()
{
    growCloud(*this, 15.f);
    if (timerLeft != 0)
        return;
    if (lifeLeft > 0)
        --lifeLeft;
    else
        destroy();
}

void Projectile::stepFireball()
{
    scale += (1.f - scale) / 3.f;
    const sf::Vector2f centre = getCenter();
    if (inWater) {
        if (level != nullptr)
            level->addParticle(centre.x, centre.y, 10, 1, false);
        if (!blueFire) {
            // Put out: it vanishes without its end effect and boils some water away.
            dead = true;
            if (level != nullptr)
                level->floodWaterFrom(centre.x, centre.y);
            return;
        }
    }

    // A player's fireball sheds embers, the faster the stronger it is.
    emitsEmbers = team == 0;
    if (emitsEmbers && level != nullptr) {
        const int interval = static_cast<int>((1.f - intensity) * 56.f + 4.f);
        if (interval != 0 && age % static_cast<unsigned>(std::abs(interval)) == 0) {
            const float emberVx = 2.f * randomCanonical() - 1.f;
            const float emberVy = -1.5f - 2.f * randomCanonical();
            auto ember = std::make_shared<Projectile>(centre.x, centre.y, emberVx, emberVy, EMBER, team, 1,
                static_cast<int>(DamageType::FIRE), nullptr, DEFAULT_TARGET_RANGE, player, nullptr);
            std::shared_ptr<Entity> added = ember;
            level->addEntity(added);
            ember->instigator = instigator;
            if (blueFire)
                ember->makeBlueFire();
            ember->vx += vx / 2.f;
            ember->vy += vy / 2.f;
        }
    }

    // Steering toward the direction it was told to take, 0.05 radians a step; otherwise it may speed up.
    sf::Vector2f steer(steerDirX, steerDirY);
    const sf::Vector2f v(vx, vy);
    const float s = vectorLength(v);
    if (steer.x == 0.f && steer.y == 0.f) {
        if (acceleration != 0.f)
            setVelocity(normalized(v) * (s + 0.1f));
    } else {
        normalize(steer);
        steerDirX = steer.x;
        steerDirY = steer.y;
        const sf::Vector2f d = normalized(v);
        const float angle = std::acos(std::clamp(d.x * steer.x + d.y * steer.y, -1.f, 1.f));
        if (angle >= 0.05f) {
            const float cross = d.x * steer.y - d.y * steer.x;
            setVelocity(rotateVector(v, cross > 0.f ? 0.05f : -0.05f));
        } else {
            setVelocity(steer * s);
            steerDirX = 0.f;
            steerDirY = 0.f;
        }
    }
    if (timer != 0 && timerLeft == 0)
        destroy();
}

void Projectile::stepMeteor()
{
    if (target) {
        if (distanceTo(target) >= 40.f) {
            speed += (7.4f - speed) / 3.f;
            setVelocity(normalized(target->getCenter() - getCenter()) * speed);
        } else {
            // Close enough: it stops homing for good and falls on.
            target->detachTargetProjectile(shared_from_this());
        }
    }
    if (inWater && level != nullptr)
        level->addParticle(getCenterX(), getCenterY(), 10, 1, false);
    if (!(stuck || (timer != 0 && timerLeft == 0)))
        return;
    if (level != nullptr) {
        // An upward spray of embers, then it explodes.
        std::shared_ptr<Projectile> embers[11];
        for (auto& ember : embers) {
            const float ex = x + randomCanonical() * width;
            const float ey = y + (randomCanonical() * height + height) / 2.f;
            ember = std::make_shared<Projectile>(ex, ey, 0.f, 0.f, EMBER, team, 1, static_cast<int>(DamageType::FIRE),
                nullptr, DEFAULT_TARGET_RANGE, player, nullptr);
            ember->instigator = instigator;
            std::shared_ptr<Entity> added = ember;
            level->addEntity(added);
        }
        for (auto& ember : embers) {
            const float a = 0.33f * PI + 0.34f * PI * randomCanonical();
            const float s = 0.5f + 2.7f * randomCanonical();
            ember->vx = std::cos(a) * s * 0.15f;
            ember->vy = -std::sin(a) * s;
        }
    }
    destroy();
}

// The freeze sound every peer hears where an ice bolt ends, from the authority only.
static void freezeSound(Projectile& bolt)
{
    if (bolt.level == nullptr || bolt.isClientCopy())
        return;
    std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/freeze.wav", bolt.getCenter(), NO_PLAYER);
    bolt.level->addEntity(sound);
}

// Icebolt flight: it speeds up by 1 % a step up to 4 pixels a step, spinning 3 degrees a step.
static void iceboltFlight(Projectile& bolt)
{
    bolt.vx *= 1.01f;
    bolt.vy *= 1.01f;
    bolt.rotation += 3.f;
    const float s = vectorLength(sf::Vector2f(bolt.vx, bolt.vy));
    if (s > 4.f) {
        bolt.vx *= 4.f / s;
        bolt.vy *= 4.f / s;
    }
}

void Projectile::stepIcebolt()
{
    iceboltFlight(*this);
    if (timer != 0 && timerLeft == 0) {
        destroy();
        freezeSound(*this);
    }
}

void Projectile::stepIcebolt2()
{
    progress += vectorLength(sf::Vector2f(vx, vy));
    if (progress >= 10.f) {
        if (level != nullptr && !isClientCopy()) {
            // A ring of 2 or 3 shards at a random turn.
            const int count = 2 + randomInt() % 2;
            const float step = 360.f / static_cast<float>(count);
            const float start = 360.f * randomCanonical();
            const std::shared_ptr<Entity> caster = player && player->isUnit ? std::static_pointer_cast<Entity>(player)
                                                                            : std::shared_ptr<Entity>();
            const sf::Vector2f centre = getCenter();
            for (int i = 0; i < count; ++i) {
                auto shard = std::make_shared<SpellEntity>(
                    SpellEntity::ICE_SHARD, team, centre.x - 5.f, centre.y - 5.f, false, caster);
                std::shared_ptr<Entity> added = shard;
                level->addEntity(added);
                shard->angle = start + step * static_cast<float>(i);
            }
            freezeSound(*this);
        }
        progress = 0.f;
    }
    if (timerLeft == 0)
        destroy();
}

void Projectile::stepIceboltBomb()
{
    iceboltFlight(*this);
    const float travelled = vectorLength(sf::Vector2f(x - launchX, y - launchY));
    if (travelled >= maxTravel) {
        destroy();
        freezeSound(*this);
    }
}

void Projectile::stepWaterJet()
{
    const sf::Vector2f centre = getCenter();
    const float s = vectorLength(sf::Vector2f(vx, vy));
    const bool submerged = level != nullptr && level->isPointInWater(centre.x, centre.y);
    if (s > 0.f) {
        // Drawn toward 7 pixels a step, 4 in water.
        const float wanted = submerged ? 4.f : 7.f;
        float next = s;
        if (s < wanted)
            next = std::min(s + 0.5f, wanted);
        else if (s > wanted)
            next = std::max(s - 0.8f, wanted);
        vx *= next / s;
        vy *= next / s;
    }
    if ((onGround || hitCeiling || hitWallLeft || hitWallRight || s < 0.1f) && !isClientCopy())
        destroy();
    if (level != nullptr) {
        if (!submerged)
            level->addParticle(centre.x, centre.y, age % 2 == 0 ? 21 : 10, 0, false);
        else if (age % 3 == 0)
            level->addParticle(centre.x, centre.y, 20, 0, false);
    }
    if (timerLeft == 0) {
        if (lifeLeft > 0)
            --lifeLeft;
        else
            destroy();
    }
}
