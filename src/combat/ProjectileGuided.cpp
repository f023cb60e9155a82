// The flight routines of the kinds that steer toward something: the boomerang that comes back to its thrower, the
// magic missile, the shields that orbit a player, the bone cloud, the explosion ball and the cultist shot. Each
// one flies on safely when what it steers by is gone: no thrower, no target, no swarm.
#include "combat/Projectile.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float RAD_TO_DEG = 57.295776f;
constexpr std::uint8_t NO_PLAYER = 4;
// The equipment slot whose item must carry the magic shield attribute for the shields to stay.
constexpr std::size_t SHIELD_SLOT = 2;

float dot(sf::Vector2f a, sf::Vector2f b)
{
    return a.x * b.x + a.y * b.y;
}

// The sign tells on which side of a the vector b lies; stepMagicMissile takes its turning side
// from it.
float cross(sf::Vector2f a, sf::Vector2f b)
{
    return a.x * b.y - a.y * b.x;
}

bool tileSolidAt(const Level& level, sf::Vector2f point)
{
    return level.isTileSolid(worldToTile(point.x), worldToTile(point.y));
}

// The timer's countdown for the kinds that then run out their life: one step of life a step, then the end.
void runOutLife(Projectile& projectile)
{
    if (projectile.timerLeft != 0)
        return;
    if (projectile.lifeLeft > 0)
        --projectile.lifeLeft;
    else
        projectile.destroy();
}

// A dropped boomerang falls: slowed in water, otherwise with gravity, braking on the ground.
void boomerangFall(Projectile& boomerang, float g)
{
    if (boomerang.inWater) {
        boomerang.vx *= 0.9f;
        // Half of gravity is taken off, so it drifts up instead of sinking: with g 0.2 it goes
        // from rest to -0.08 and settles near -0.4.
        boomerang.vy = (boomerang.vy - g / 2.f) * 0.8f;
        return;
    }
    boomerang.timerLeft = 0;
    boomerang.vy += g;
    if (boomerang.onGround) {
        boomerang.vx /= 2.f;
        boomerang.vy /= 2.f;
    }
}

bool carriesMagicShield(const Player& player)
{
    const std::shared_ptr<Item>& worn = player.inventory.equipment[SHIELD_SLOT];
    if (!worn)
        return false;
    const auto& attributes = worn->attributes;
    return std::any_of(attributes.begin(), attributes.end(),
        [](const ItemAttribute& attribute) { return attribute.type == ATTRIBUTE_MAGIC_SHIELD; });
}

} // namespace

// While timerLeft is above 0 it goes out, at 0 it comes back. A plain boomerang falls when it
// touches ground, wall or ceiling, enters water or gets too slow; a guided one skips those tests.
void Projectile::stepBoomerang()
{
    const float g = getGravity();
    const sf::Vector2f startVelocity(vx, vy);
    const float startSpeed = vectorLength(startVelocity);
    const float startRotation = rotation;

    // At rest there is no direction to scale, so a random one is used. startSpeed keeps the value
    // from before this raise, and the spin and the slowness test below work with that.
    if (guided && startSpeed < launchSpeed) {
        const sf::Vector2f direction = startSpeed <= 1e-6f
            ? rotateVector(sf::Vector2f(1.f, 0.f), 2.f * PI * randomCanonical())
            : startVelocity / startSpeed;
        setVelocity(direction * launchSpeed);
    }

    bool dropped = true;
    if (!onGround) {
        if (!inWater)
            rotation += (vx >= 0.f ? 1.f : -1.f) * startSpeed * 13.333334f;
        dropped = hitCeiling || hitWallLeft || hitWallRight || startSpeed < 1.f || inWater;
    }

    if (!guided) {
        dropThroughPlatforms = !dropped;
        if (dropped) {
            boomerangFall(*this, g);
            return;
        }
    } else {
        const sf::Vector2f centre = getCenter();
        // A mark is added after more than 1 pixel of travel. It is aged in the same step, so 20
        // becomes 19 at once and the mark goes on its twentieth step.
        if (boomerangTrail.empty() || vectorLength(sf::Vector2f(boomerangTrail.back().x, boomerangTrail.back().y) - centre) > 1.f)
            boomerangTrail.push_back({ centre.x, centre.y, rotation, 20 });
        for (TrailMark& mark : boomerangTrail)
            --mark.life;
        std::erase_if(boomerangTrail, [](const TrailMark& mark) { return mark.life <= 0; });

        const bool centreFree = level == nullptr || !tileSolidAt(*level, centre);
        // Waits for a free centre, because tile collision comes back on here and it may still be
        // inside a wall.
        if (instigator && instigator->dead && centreFree) {
            // Its thrower died: it drops where it is and falls like a plain one.
            guided = false;
            collidesWithTiles = true;
            alwaysLit = false;
            dropThroughPlatforms = false;
            boomerangFall(*this, g);
            return;
        }
        dropped = false;
        dropThroughPlatforms = true;
        if (!centreFree)
            timerLeft = 0; // inside a wall: it turns back at once
    }

    const sf::Vector2f v(vx, vy);
    if (timerLeft == 0) {
        // Coming back: it curls the same way it was thrown until it faces its thrower (straight down without one).
        const sf::Vector2f toThrower = instigator ? instigator->getCenter() - getCenter() : sf::Vector2f(0.f, 1.f);
        // Zero when it doesn't move or sits on its thrower, where no angle exists. The clamp keeps
        // rounding from handing acos a value beyond 1, which would give NaN.
        const float product = vectorLength(toThrower) * vectorLength(v);
        const float angle = product != 0.f ? std::acos(std::clamp(dot(toThrower, v) / product, -1.f, 1.f)) : 0.f;
        const float turn = launchVx < 0.f ? 1.f : -1.f;
        // Turns by 0.25 radians a step until it points at the thrower to within that angle. A
        // plain one then locks and makes corrections of just 0.01, while a guided one may curl
        // again after a miss.
        if (!returnLocked && angle >= 0.25f) {
            setVelocity(rotateVector(v, 0.25f * turn));
        } else {
            if (!guided)
                returnLocked = true;
            if (product != 0.f && angle >= 0.01f)
                setVelocity(rotateVector(v, 0.01f * turn));
        }
        const float s = vectorLength(sf::Vector2f(vx, vy));
        if (s < launchSpeed)
            setVelocity(normalized(sf::Vector2f(vx, vy)) * (s + 0.1f));
    } else {
        // Going out: it slows to 1 pixel a step as its timer runs out.
        const float share = timer != 0 ? static_cast<float>(timerLeft) / static_cast<float>(timer) : 0.f;
        // With launchSpeed 5 and timer 40, a timerLeft of 10 gives 4 * 0.25 + 1 = 2.
        setVelocity(normalized(v) * ((launchSpeed - 1.f) * share + 1.f));
    }

    const float before = std::fmod(std::abs(startRotation), 360.f);
    const float after = std::fmod(std::abs(rotation), 360.f);
    // True once per full turn: 350 degrees plus 40 is 30 after fmod, below 180 again. abs makes a
    // spin to the left count the same way.
    if (after < 180.f && before > 180.f && level != nullptr && !isClientCopy()) {
        std::shared_ptr<Entity> sound = makeSoundNetEvent("player/swing_weapon6.wav", getCenter(), NO_PLAYER);
        level->addEntity(sound);
    }
}

void Projectile::stepMagicMissile()
{
    scale += (1.f - scale) / 8.f;
    const sf::Vector2f v(vx, vy);
    setVelocity(normalized(v) * std::clamp(vectorLength(v) + 0.03f, 1.5f, 3.6f));

    // The homing grows from nothing as the timer runs down.
    const float f = timer != 0 ? std::min(1.f, static_cast<float>(timerLeft) / static_cast<float>(timer)) : 0.f;
    // Halfway through the timer f is 0.5 and the strength 0.75; at 0, or with no timer set, it is
    // full.
    const float strength = 1.f - f * f;
    if (!target || target->dead) {
        collidesWithTiles = true;
    } else {
        // With a live target it passes through walls on its way.
        collidesWithTiles = false;
        const sf::Vector2f now(vx, vy);
        const sf::Vector2f toTarget = target->getCenter() - getCenter();
        const float product = vectorLength(now) * vectorLength(toTarget);
        float angle = product > 0.f ? std::acos(std::clamp(dot(now, toTarget) / product, -1.f, 1.f)) : 0.f;
        if (angle != 0.f) {
            // Limited by the angle itself, so it doesn't swing past the target; the cap is about
            // 2.6 degrees a step when guided and 20 otherwise.
            angle = std::min(angle, guided ? 0.0455f : 0.35f);
            setVelocity(rotateVector(now, angle * strength * (cross(now, toTarget) < 0.f ? -1.f : 1.f)));
        }
    }
    runOutLife(*this);
}

void Projectile::stepMagicShield()
{
    const std::shared_ptr<Player> owner
        = instigator && instigator->type == EntityType::PLAYER ? std::dynamic_pointer_cast<Player>(instigator) : nullptr;
    // Checked on every step, so taking the item off ends the shield at once.
    if (level == nullptr || !owner || !carriesMagicShield(*owner)) {
        destroy();
        return;
    }
    rotation += 2.f;
    // The extra spin fades from 6 degrees to 0 at age 120, so the total slides to the steady 2
    // without a jump.
    if (age < 120)
        rotation += 6.f - static_cast<float>(age) * 0.05f;
    progress = std::min(progress + 0.01f, 3.f);
    // The ring opens over 60 steps, then narrows toward 17 as progress nears 3. At age 30 with
    // progress 0.4 the radius is 0.5 * 19.6 = 9.8.
    const float radius = std::min(1.f, static_cast<float>(age) / 60.f) * (20.f - progress);
    const float a = rotation / RAD_TO_DEG;
    const sf::Vector2f centre = owner->getCenter() + sf::Vector2f(std::cos(a), std::sin(a)) * radius;
    centerAt(centre.x, centre.y);
    // The position is set directly, so any velocity left would carry the shield off its orbit when
    // stepFlying adds it.
    vx = 0.f;
    vy = 0.f;
    anchored = false;
}

void Projectile::stepBoneCloud()
{
    if (level == nullptr)
        return;
    // The bones are entities added to the level, so a client's copy makes none of its own.
    if (age < 5 && !isClientCopy()) {
        const float bx = x + randomCanonical() * width;
        const float bvx = 2.f * randomCanonical() - 1.f;
        const float bvy = 2.f * randomCanonical() - 1.f;
        std::shared_ptr<Entity> bone = std::make_shared<Projectile>(bx, y, bvx, bvy, BONE, team, 2,
            static_cast<int>(DamageType::PURE), nullptr, DEFAULT_TARGET_RANGE, player, nullptr);
        level->addEntity(bone);
    }
    vx *= 0.993f;
    vy *= 0.993f;

    if (target && timerLeft > 0) {
        setVelocity(sf::Vector2f(vx, vy) + normalized(target->getCenter() - getCenter()) * 0.085f);
        const float s = vectorLength(sf::Vector2f(vx, vy));
        if (s > 1.5f)
            setVelocity(sf::Vector2f(vx, vy) * (1.5f / s));
        const sf::Vector2f centre = getCenter();
        const bool centreSolid = tileSolidAt(*level, centre);
        if (!centreSolid && s > 0.f) {
            // Feel 8 pixels ahead and slide along a wall there.
            const sf::Vector2f probe = centre + normalized(sf::Vector2f(vx, vy)) * 8.f;
            const int column = worldToTile(probe.x);
            const int row = worldToTile(probe.y);
            if (column >= 0 && row >= 0 && column < level->width && row < level->height
                && level->isTileSolid(column, row)) {
                // The probe's place within its tile and the direction of flight tell which side is
                // met; the turn of about 20 degrees depends on the other velocity component. With
                // px 2, vx 1 and vy -0.5 it is the left side, and t is -TURN. The first match
                // decides.
                const float px = std::fmod(probe.x, 16.f);
                const float py = std::fmod(probe.y, 16.f);
                constexpr float TURN = 0.349f;
                float t = 0.f;
                if (px < 9.f && vx > 0.f)
                    t = vy <= 0.f ? -TURN : TURN;
                else if (py < 9.f && vy > 0.f)
                    t = vx >= 0.f ? -TURN : TURN;
                else if (px >= 9.f && vx < 0.f)
                    t = vy >= 0.f ? -TURN : TURN;
                else if (py >= 9.f && vy < 0.f)
                    t = vx <= 0.f ? -TURN : TURN;
                setVelocity(rotateVector(sf::Vector2f(vx, vy), t));
                // min keeps the timer from going below 0. Each slide costs up to 2 and each step
                // inside a wall up to 30; at 0 the homing stops and life runs out.
                timerLeft -= std::min(timerLeft, 2);
            }
        }
        if (centreSolid) {
            vx *= 0.5f;
            vy *= 0.5f;
            timerLeft -= std::min(timerLeft, 30);
        }
    }

    // The heading comes from the recorded velocity, not the one just computed, and at rest the old
    // rotation stays. An angle of 135 becomes 315 with the image mirrored.
    if (flightVx != 0.f || previousVy != 0.f) {
        const float a = std::atan2(previousVy, flightVx) * RAD_TO_DEG;
        mirrored = a < -90.f || a > 90.f;
        rotation = mirrored ? a + 180.f : a;
    }
    runOutLife(*this);
}

void Projectile::stepExplosionball()
{
    scale += (1.f - scale) / 3.f;
    if (level != nullptr)
        level->addParticle(x + randomCanonical() * width, y + randomCanonical() * height, 25, 0, false);
    if (isClientCopy())
        return;

    const sf::Vector2f centre = getCenter();
    const float dist = vectorLength(sf::Vector2f(aimPointX, aimPointY) - centre);
    // approachSteps falls just on steps within 8 pixels of the aim point, as && tests the distance
    // before it decrements. target is tested last, so the count also runs out without one.
    if (approachSteps > 0) {
        // It waits near its aim point, then heads for its target; without one it stays on the point and
        // explodes there.
        if (dist < 8.f && --approachSteps == 0 && target) {
            aimPointX = target->getCenterX();
            aimPointY = target->getCenterY();
        }
    } else if (dist < 4.f) {
        destroy();
        return;
    }

    // Computed anew, because the aim point may have moved to the target in this step.
    const sf::Vector2f toAim = sf::Vector2f(aimPointX, aimPointY) - centre;
    setVelocity(sf::Vector2f(vx, vy) + normalized(toAim) * 0.1f);
    // While it waits, the limit shrinks with the distance, so it slows down near the point: 4 from
    // 50 pixels on, 2 at 25.
    const float limit = approachSteps > 0 ? std::clamp(dist * 0.02f, 0.f, 1.f) * 4.f : 4.f;
    const float s = vectorLength(sf::Vector2f(vx, vy));
    if (s > limit && s > 0.f)
        setVelocity(sf::Vector2f(vx, vy) * (limit / s));

    if ((timer != 0 && timerLeft == 0) || anchored)
        destroy();
}

void Projectile::stepCultist()
{
    if (sprite)
        sprite->rotate(20.f * randomCanonical() - 10.f);
    const sf::Vector2f centre = getCenter();
    if (!isClientCopy() && cultistLink.expired()) {
        // Let go by its swarm: it speeds toward its aim point and ends there.
        const sf::Vector2f aim(aimPointX, aimPointY);
        const sf::Vector2f e = aim - centre;
        const float len = vectorLength(e);
        if (len == 0.f) {
            destroy();
            return;
        }
        if (timer != 0) {
            const float share = 1.f - static_cast<float>(timerLeft) / static_cast<float>(timer);
            // Speeds up as the timer runs out: a 16 by 16 shot moves 12 pixels a step at half time
            // and nearly 24 at the end.
            setVelocity(e / len * share * (std::min(width, height) + 8.f));
        }
        // The last test catches a shot that jumped over its aim point: with the aim at 100, the
        // last centre at 90 and the present one at 112, the product is -120.
        if (timerLeft == 0)
            destroy();
        else if (!trailPoints.empty() && dot(e, aim - trailPoints.front()) <= 0.f)
            destroy();
    }
    if (timerLeft > 0 && level != nullptr)
        level->addParticle(centre.x, centre.y, 6, 1, true);
    // Stored after the test above, which needs the centre of the step before.
    trailPoints.assign(1, centre);
}
