/*
 * Simulates one small visual particle. init and initKind choose its starting state from kind and
 * variant, step advances it by one tick, and drawQuad draws it as a line segment. A step counts
 * down life and then fade, moves the particle, resolves tile contacts if physics is set, and
 * finally lets updateKind derive opacity, size and rotation from the counters. The level is
 * reached through owner, which may be null; gravity then reads as 0 and no particles are spawned.
 * Speeds are in pixels per step and tiles measure 16 pixels.
 */
#include "resources/gfx/Particle.h"

#include "base/Random.h"
#include "resources/gfx/ParticleLevelInterface.h"
#include "resources/gfx/ParticleSystem.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;
constexpr float DEGREES_PER_RADIAN = 57.2957795f;

// A fresh uniform float in [0, 1).
float u()
{
    return randomFloat();
}

// A fresh integer in 0 to n - 1.
int r(int n)
{
    // n must be above 0, since a remainder by zero is undefined.
    return randomInt() % n;
}

// A fresh angle in [0, 2 pi).
float theta()
{
    return TWO_PI * u();
}

float sign(float value)
{
    // Zero maps to 0, so driftToColumn stops pulling when the particle is exactly on the centre.
    return value > 0.f ? 1.f : (value < 0.f ? -1.f : 0.f);
}

} // namespace

void Particle::clearState()
{
    // The assignment below overwrites the whole object, so the links to the level and to the next
    // particle, and the allocated mark, are saved first and put back afterwards. Losing next would
    // cut whatever list the particle is linked into.
    ParticleLevelInterface* keptOwner = owner;
    Particle* keptNext = next;
    const bool keptAllocated = allocated;
    *this = Particle();
    owner = keptOwner;
    next = keptNext;
    allocated = keptAllocated;
}

float Particle::levelGravity() const
{
    return owner != nullptr ? owner->getGravity() : 0.f;
}

bool Particle::particlesEnabled() const
{
    return owner != nullptr && owner->areParticlesEnabled();
}

void Particle::spawnInLevel(int newKind, std::uint32_t newVariant, bool newAlwaysVisible) const
{
    if (!particlesEnabled())
        return;
    // particlesEnabled returned true, which also proves that owner is not null here.
    ParticleSystem* levelPool = owner->getParticleSystem();
    if (levelPool != nullptr)
        levelPool->add(x, y, newKind, newVariant, newAlwaysVisible);
}

void Particle::setAlpha(float value)
{
    // Truncated like the rest of the arithmetic; held to the byte's range so that a curve dipping below 0
    // does not wrap to full opacity.
    alpha = static_cast<std::uint8_t>(std::clamp(std::trunc(value), 0.f, 255.f));
}

void Particle::init(float x_, float y_, int kind_, std::uint32_t variant_, bool alwaysVisible_)
{
    // init does not reset velocity, acceleration, spin, contact flags, timer and several other
    // fields. It relies on the object being fresh or having gone through clearState, otherwise a
    // reused particle starts with leftovers.
    alwaysVisible = alwaysVisible_;
    visible = true;
    kind = kind_;
    // Kinds 4 and 32 use the seed as a phase, so that particles born together do not sway in
    // unison.
    seed = randomInt();
    x = x_;
    y = y_;
    dampX = 1.f;
    dampY = 1.f;
    // The byte holds four times the kind up to 63: kind 56 gives 224, while 64 would wrap to 0.
    row = static_cast<std::uint8_t>(4u * static_cast<unsigned>(kind)); // the first of the kind's four cells
    // Drawn before initKind, so that a kind can replace the column or mask it.
    column = static_cast<std::uint8_t>(r(4));
    variant = variant_;
    scale = 1.f;
    // Unless the kind says otherwise: at rest, no gravity, no physics, a 2 x 2 box, no spin, no rotation.
    width = 2.f;
    height = 2.f;
    initKind();
    // These copies must follow initKind, which picks fadeTotal and life. updateKind divides by
    // both totals to get its progress values.
    fade = fadeTotal;
    lifeTotal = life;
}

// Writes just what differs from the defaults set in init. life is the number of steps before
// fading starts and fadeTotal the number of steps the fade takes. ax and gravity are added to the
// velocity on each step whether or not physics is set, so kinds without tile collision use gravity
// as a plain vertical acceleration, negative meaning upward.
void Particle::initKind()
{
    const float lg = levelGravity();
    auto box = [this](float size) { width = height = size; };
    auto randomBox = [this]() {
        width = static_cast<float>(1 + r(2));
        height = static_cast<float>(1 + r(2));
    };
    auto randomRotation = [this]() { rotation = 360.f * u(); };
    auto velocityAt = [this](float speed, float angle) {
        vx = speed * std::cos(angle);
        vy = speed * std::sin(angle);
    };

    switch (kind) {
    case 0:
    case 1:
    case 28:
        life = 110 + r(28);
        fadeTotal = 20 + r(10);
        physics = true;
        gravity = lg;
        box(1.f);
        if (variant == 57005) {
            velocityAt(3.f * u(), theta());
            gravity = 0.f; // until it leaves solid tiles
        } else if (variant == 48879) {
            // A fiftieth of the starting velocity is taken off per step. A kind 0 particle in dry
            // air therefore halts after 50 steps, turns round, and is back at its origin after 99.
            velocityAt(3.f, theta());
            physics = false;
            ax = -0.02f * vx;
            gravity = -0.02f * vy;
        } else if (variant == 43690) {
            gravity = lg / 2.f;
            physics = false;
            // Replaces the long life set above with 0 to 4 steps, so the fade begins almost at
            // once.
            life = r(5);
            vx = 3.f * u() - 1.5f;
            vy = 2.5f * u() - 2.f;
            column = static_cast<std::uint8_t>(r(3));
        } else if (variant != 0) {
            // Variant 1 is what step spawns behind a falling particle: a slow one with column 3,
            // while variants 0 and 43690 draw from columns 0 to 2.
            vx = 0.5f * (2.f * u() - 1.f);
            vy = 0.5f * (2.f * u() - 1.f);
            column = 3;
        } else {
            vx = 3.f * u() - 1.5f;
            vy = -3.f * u();
            column = static_cast<std::uint8_t>(r(3));
        }
        break;
    case 2:
        life = 100 + r(20);
        fadeTotal = 20 + r(30);
        physics = true;
        bounce = true;
        gravity = lg;
        box(1.f);
        rotation = 6.2831855f * u();
        if (variant == 1) {
            vx = u() + 0.5f;
            vy = -1.f - u();
        } else if (variant == 2) {
            vx = -0.5f - u();
            vy = -1.f - u();
        } else if ((variant & 3) != 0) {
            // Values such as 3 or 83 get here, since exactly 1 and 2 were handled above. The bits
            // above the lowest three hold the tile column that updateKind steers towards.
            life += 60;
            gravity = -0.01f;
            physics = false;
        } else if ((variant & 4) != 0) {
            life -= 60;
            // phi lies in the half circle from 0 to pi, so the particle leaves at speed 1 with no
            // downward part. The second angle gives a separate sideways acceleration and an upward
            // one between 0.01 and 0.02.
            const float phi = PI * u();
            vx = -std::cos(phi);
            vy = -std::sin(phi);
            physics = false;
            const float phi2 = PI * u();
            ax = -0.01f * std::cos(phi2);
            gravity = -0.01f - 0.01f * std::sin(phi2);
        } else {
            vx = 3.f * u() - 1.5f;
            vy = -3.f * u();
        }
        break;
    case 3:
        life = 10;
        fadeTotal = 30;
        vx = 0.2f * u() - 0.1f;
        vy = 0.05f * u() + 0.01f;
        gravity = -0.005f;
        box(4.f);
        if (variant == 1)
            life = 0;
        // This bit also makes updateKind pull the particle towards a tile column, for which the
        // 110 steps leave time.
        if ((variant & 2) != 0) {
            gravity = -0.01f;
            life = 110;
        }
        break;
    case 4:
        // No velocity is set because updateKind rewrites it on each step from life and seed.
        life = 216000;
        fadeTotal = 30;
        box(1.f);
        break;
    case 5:
        life = r(30);
        fadeTotal = 50 + r(20);
        randomRotation();
        gravity = -0.009f;
        additive = true;
        if (variant == 1) {
            // Damping of 0.86 makes this a short burst: apart from the slight rise from gravity, a
            // particle of speed 1 covers about 0.86 / 0.14 = 6 pixels in total.
            velocityAt(0.3f + 2.f * u(), theta());
            dampX = dampY = 0.86f;
        } else if (variant == 2) {
            life = 0;
            fadeTotal = 60 + r(40);
        } else if (variant == 3) {
            fadeTotal = 5;
        } else if (variant == 4) {
            gravity = 0.f;
            life = 0;
        } else {
            vx = 0.2f * u() - 0.1f;
            vy = 0.05f * u();
        }
        break;
    case 6:
        life = r(30);
        fadeTotal = 50 + r(20);
        randomRotation();
        gravity = -0.009f;
        additive = true;
        if (variant == 1) {
            velocityAt(1.1f * u() + 0.2f, theta());
            dampX = dampY = 0.86f;
        } else if (variant == 4) {
            // With no velocity and no gravity the particle fades where it was placed.
            gravity = 0.f;
            life = 0;
        } else {
            vx = 0.2f * u() - 0.1f;
            vy = 0.05f * u();
        }
        break;
    case 7:
        life = 1;
        fadeTotal = 17;
        dampX = 0.9f;
        box(3.f);
        if (variant == 1)
            vx = 0.8f;
        else if (variant == 2)
            vx = -0.8f;
        else if (variant == 3)
            vy = 0.8f;
        break;
    case 8:
        life = 10;
        fadeTotal = 20 + r(30);
        vx = 0.2f * (u() - 0.5f);
        gravity = -0.02f;
        dampX = dampY = 0.95f;
        break;
    case 9: {
        life = 30;
        fadeTotal = 20;
        box(1.f);
        bounce = true; // set, though the kind has no physics
        // Variant 1 starts at 0.1 to 1.1 pixels per step, the others at 1 to 2.
        const float speed = variant == 1 ? u() + 0.1f : u() + 1.f;
        velocityAt(speed, theta());
        // Variants 2 and 3 fold the random direction into the right or the left half.
        if (variant == 2)
            vx = std::abs(vx);
        else if (variant == 3)
            vx = -std::abs(vx);
        break;
    }
    case 10:
        life = 40;
        fadeTotal = 30;
        box(3.f);
        if (variant == 0) {
            physics = true;
            bounce = true;
            vx = 0.6f * u() - 0.3f;
            vy = 0.6f * u();
            gravity = 0.01f * lg;
            spin = 10.f * u() - 5.f;
        } else if (variant == 1) {
            vy = -0.1f;
            gravity = -0.01f * lg;
        } else {
            // Variants from 2 up fade in. Starting at zero opacity and size keeps them from
            // flashing at full strength before the first step.
            alpha = 0;
            scale = 0.f;
            spin = 2.6f * (u() - 0.5f);
            fadeTotal = 200 + r(20);
            if (variant == 2) {
                physics = true;
                bounce = true;
                vx = 0.34f * (u() - 0.5f);
                vy = 0.1f * (u() - 0.5f);
                gravity = 0.01f * lg;
                // The long life matters because variant 2 keeps spawning variant 3 while it
                // exists; see updateKind.
                life = 2000 + r(15);
            } else {
                vx = 0.24f * (u() - 0.5f);
                vy = 0.03f * u();
                life = 150 + r(15);
            }
        }
        break;
    case 11:
        life = 20;
        fadeTotal = 20;
        physics = true;
        bounce = true;
        box(3.f);
        spin = 20.f * u() - 10.f;
        gravity = lg;
        vx = 6.f * u() - 3.f;
        vy = -0.5f - 3.f * u();
        break;
    case 12:
        life = 2;
        fadeTotal = 65;
        box(1.f);
        vy = 0.3f;
        if (variant == 1) {
            life = 30;
            fadeTotal = 30;
            const float angle = theta();
            velocityAt(0.2f, angle);
            dampX = dampY = 0.9f;
            rotation = angle * DEGREES_PER_RADIAN;
        }
        break;
    case 13:
        life = 30 + r(20);
        fadeTotal = 10;
        vx = 0.2f * (u() - 0.5f);
        vy = -0.4f;
        dampX = 0.95f;
        dampY = 0.99f;
        width = 2.f;
        height = 0.f;
        if (variant != 0) {
            vy = -0.4f * u();
            // Reduces the random column to 0 or 1.
            column &= 1;
        }
        break;
    case 14:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
        life = 120 + r(20);
        fadeTotal = 35;
        physics = true;
        randomBox();
        gravity = lg;
        vx = 4.f * u() - 2.f;
        vy = -0.3f - 3.f * u();
        randomRotation();
        break;
    case 15:
        life = 0;
        fadeTotal = 30 + r(10);
        vx = 0.5f * u() - 0.25f;
        vy = -0.5f * u();
        randomRotation();
        if (variant == 1) {
            vy = 0.1f;
            life = 30;
        } else if (variant == 2) {
            // Starts at rest and gathers speed in one random direction: after 30 steps it is 0.019
            // x 30 x 31 / 2, or about 9 pixels, away.
            vx = vy = 0.f;
            const float phi = theta();
            ax = 0.019f * std::cos(phi);
            gravity = 0.019f * std::sin(phi);
        } else {
            gravity = -0.009f;
        }
        break;
    case 16:
        life = 5 + r(5);
        fadeTotal = 1 + r(30);
        dampX = dampY = 0.9f;
        randomRotation();
        break;
    case 17:
        life = 10 + r(5);
        fadeTotal = 10 + r(30);
        vx = 0.5f * u() - 0.25f;
        vy = 0.5f * u() - 0.25f;
        if (variant == 1) {
            life = 3;
            spin = 3.f * (u() - 0.5f);
        }
        break;
    case 18:
        life = 10 + r(20);
        fadeTotal = 30;
        vx = 0.2f * (u() - 0.5f);
        vy = -0.4f * u();
        dampX = 0.95f;
        dampY = 0.99f;
        break;
    case 19: {
        life = 40 + r(21);
        fadeTotal = 20 + r(31);
        box(5.f);
        // The sine is not negative over this range, so the vertical acceleration stays between
        // -0.02 and -0.01 and the particle rises.
        const float phi = PI * u();
        ax = -0.01f * std::cos(phi);
        gravity = -0.01f - 0.01f * std::sin(phi);
        randomRotation();
        if ((variant & 3) != 0) {
            life += 60;
            gravity = -0.01f;
        }
        break;
    }
    case 20:
        life = 0;
        fadeTotal = 90;
        vy = -0.1f;
        gravity = -0.005f;
        box(5.f);
        break;
    case 21:
        life = 50;
        fadeTotal = 10;
        physics = true;
        gravity = lg;
        box(3.f);
        if (variant != 1) {
            // Squaring favours low launches: v = 0.5 gives -0.8, a quarter of the largest speed.
            // Variant 1 gets no launch and simply drops.
            const float v = u();
            vy = -3.2f * v * v;
            vx = 3.f * (u() - 0.5f);
        }
        break;
    case 22:
        life = 0;
        fadeTotal = 200;
        physics = true;
        box(1.f);
        column = 0;
        vy = 0.25f * (u() + 1.f);
        spin = 5.f * u();
        randomRotation();
        // The two bits combine, and their order matters: variant 3 bursts outwards and has its
        // life raised from 30 to 300. Spin stays 0 during the burst until updateKind draws a new
        // one.
        if ((variant & 1) != 0) {
            velocityAt(5.f * u(), theta());
            life = 30;
            spin = 0.f;
        }
        if ((variant & 2) != 0) {
            life = 300;
            fadeTotal = 100;
        }
        break;
    case 23:
        life = 30;
        fadeTotal = 20;
        physics = true;
        bounce = true;
        box(3.f);
        velocityAt(3.f * u() + 1.f, theta());
        gravity = lg;
        spin = u() - 0.5f;
        break;
    case 24:
        life = 20;
        fadeTotal = 20;
        break;
    case 25:
        life = 1;
        fadeTotal = 40 + r(20);
        box(1.f);
        randomRotation();
        vx = 0.2f * u() - 0.1f;
        vy = 0.05f * u();
        gravity = -0.009f;
        if (variant == 1)
            scale = 0.6f;
        break;
    case 26:
        life = 50 + r(20);
        fadeTotal = 35;
        column = static_cast<std::uint8_t>(variant & 3);
        vx = 2.5f * (u() - 0.5f);
        vy = -0.2f * u();
        randomBox();
        gravity = lg;
        physics = true;
        randomRotation();
        break;
    case 27:
        life = 2;
        fadeTotal = 65;
        box(1.f);
        vy = -0.2f;
        break;
    case 29:
        life = 1;
        fadeTotal = 50 + r(5);
        // The gravity field is left alone, so this is a steady rise whose speed follows the
        // level's gravity, not an acceleration.
        vy = -lg - 0.1f * u();
        box(1.f);
        randomRotation();
        if (variant == 1)
            vx = 0.1f * (u() - 0.5f);
        break;
    case 30:
    case 44:
        life = 1;
        fadeTotal = 25 + r(10);
        vx = 4.f * u() - 2.f;
        vy = -0.3f - 3.f * u();
        randomBox();
        gravity = lg;
        physics = true;
        randomRotation();
        column = static_cast<std::uint8_t>(variant & 3);
        break;
    case 31:
        box(1.f);
        randomRotation();
        column = static_cast<std::uint8_t>(variant & 3);
        if (variant == 0) {
            // Starts 15 pixels behind the given point and heads for it at 0.5 per step. It arrives
            // after 30 steps, just before its 33 to 37 steps run out.
            const float angle = theta();
            x -= 15.f * std::cos(angle);
            y -= 15.f * std::sin(angle);
            velocityAt(0.5f, angle);
            life = 3;
            fadeTotal = 30 + r(5);
        } else {
            physics = true;
            gravity = lg;
            // y grows downward, so negative angles point up. Variant 2 stays within 45 degrees of
            // vertical; the others spread to 72 degrees on either side.
            if (variant == 2)
                velocityAt(u() + 0.5f, -PI / 4.f - (PI / 2.f) * u());
            else
                velocityAt(1.5f * u() + 0.5f, -0.31415927f - 2.513274f * u());
            life = 14 + r(7);
            fadeTotal = 20 + r(11);
        }
        break;
    case 32:
        life = 1 + static_cast<int>(50.f * u());
        fadeTotal = 120;
        // updateKind overwrites the velocity of this kind on each step, so these two values do not
        // build up. They act as a constant drift of up to 0.2 upward and 0.05 sideways.
        gravity = -0.2f * u();
        ax = 0.1f * u() - 0.05f;
        break;
    case 33:
        life = 20;
        fadeTotal = 10;
        randomRotation();
        // updateKind advances the column from here as the particle ages.
        column = 0;
        spin = u() + 2.f;
        break;
    case 34:
        life = 450 + r(80);
        fadeTotal = 40 + r(10);
        box(1.f);
        vy = 0.25f * (u() + 1.f);
        column = static_cast<std::uint8_t>(r(4));
        spin = 5.f * u();
        physics = true;
        randomRotation();
        // The burst is brief: updateKind soon blends it into the usual swaying fall.
        if (variant == 1)
            velocityAt(4.f * u(), theta());
        break;
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
        life = 20;
        fadeTotal = 45 + r(10);
        vx = 4.f * u() - 2.f;
        vy = -0.33f - 3.3f * u();
        randomBox();
        // A fixed pull instead of the level's gravity; updateKind writes the same value again, so
        // both places must change together.
        gravity = 0.16f;
        physics = true;
        randomRotation();
        break;
    case 41:
        life = 50 + r(20);
        fadeTotal = 25 + r(10);
        vx = 3.f * u() - 1.5f;
        vy = -0.25f - 2.5f * u();
        randomBox();
        gravity = 0.16f;
        physics = true;
        randomRotation();
        break;
    case 42:
        life = 0;
        fadeTotal = 60;
        vy = -0.2f;
        dampY = 0.98f;
        box(5.f);
        break;
    case 43:
        life = 0;
        fadeTotal = 50 + r(10);
        vx = 0.6f * u() - 0.3f;
        vy = -0.12f - 0.58f * u();
        dampX = dampY = 0.99f;
        break;
    case 45:
        life = 0;
        fadeTotal = 50 + r(20);
        randomRotation();
        gravity = 0.01f * (u() - 0.5f);
        additive = true;
        break;
    case 46:
        life = 35 + r(30);
        fadeTotal = 30 + r(15);
        physics = true;
        box(1.f);
        // Angles from 0 to -pi cover the upper half circle, so the particle starts upward or
        // level.
        velocityAt(1.2f * u() + 1.3f, -PI * u());
        dampX = 0.93f;
        dampY = 0.92f;
        column = static_cast<std::uint8_t>(variant & 3);
        randomRotation();
        break;
    case 53:
        life = r(30);
        fadeTotal = 50 + r(20);
        randomRotation();
        gravity = 0.009f;
        vx = 0.2f * u() - 0.1f;
        vy = 0.05f * u();
        additive = true;
        break;
    case 54:
        life = 5;
        fadeTotal = 1 + r(60);
        // These kinds have their velocity drawn as a streak, so speed sets the length as well as
        // the movement.
        line = true;
        vx = 3.f * u() - 1.5f;
        vy = -5.f * u();
        break;
    case 55:
        life = 0;
        fadeTotal = 30;
        line = true;
        box(1.f);
        velocityAt(1.f / 3.f, theta());
        randomRotation();
        // Starts 50 steps back along its path so that it streaks into the point.
        x -= 50.f * vx;
        y -= 50.f * vy;
        break;
    case 56:
        life = 0;
        fadeTotal = 30;
        line = true;
        box(1.f);
        velocityAt(u() + 0.1f, theta());
        dampX = dampY = 0.9f;
        break;
    default:
        // With both counters at 0, an unknown kind is reported as finished by its first step.
        life = 0;
        fadeTotal = 0;
        break;
    }
}

// Returns true when both counters are spent, and that call moves nothing. With life 2 and fade 3
// the particle moves for five steps and the sixth call reports the end, unless its kind cuts the
// counters short.
bool Particle::step()
{
    if (life >= 1)
        --life;
    else if (fade >= 1)
        --fade;
    else
        return true;

    // Velocity is updated before position. collideWithTiles relies on this order when it takes y -
    // vy as the height before the step.
    vx = vx * dampX + ax;
    vy = vy * dampY + gravity;
    x += vx;
    y += vy;

    if (physics)
        collideWithTiles();

    // These flags describe the collision just resolved. Sliding speed drops quickly: 1 becomes
    // 0.027 after three steps of contact.
    if (onGround || onCeiling) {
        vx *= 0.3f;
        // collideWithTiles has already reversed vy, so an impact at 2 leaves at -0.8. Without
        // bounce vy is already 0.
        if (bounce)
            vy *= 0.4f;
        else if (kind == 0 || kind == 1 || kind == 28)
            yOffset += 0.01f; // resting debris sinks in a little
        // The collision keeps the bottom edge on the ground, so a shrinking box lowers the drawn
        // point. A height of 2 is about 1.2 after 100 steps of contact.
        if (height > 0.1f)
            height *= 0.995f;
    } else if ((kind == 0 || kind == 1 || kind == 28) && variant == 0) {
        // One chance in 20 per step away from floor and ceiling. The offspring has variant 1 and
        // fails the test above, so trails do not leave trails of their own.
        if (r(20) == 0)
            spawnInLevel(kind, 1, false);
    }
    // Unlike the trail above, this applies to any variant and also at rest, on average once in 40
    // steps.
    if (kind == 28 && r(40) == 0)
        spawnInLevel(29, 0, false);
    // Ends the particle on the ground or in water. updateKind below sees a fade of 0 and makes it
    // transparent at once; the next step then returns true.
    if (kind == 21 && (onGround || (owner != nullptr && owner->isPointInWater(x, y)))) {
        life = 0;
        fade = 0;
    }
    // Matters for bouncing particles, which leave the wall at a tenth of their speed; the others
    // were already stopped.
    if (onLeftWall || onRightWall)
        vx *= 0.1f;

    // Runs after the collision so that it can read the contact flags. Velocity changes made there
    // move the particle from the next step on.
    updateKind();
    updateVisibility();
    return false;
}

// Turns the remaining life and fade into opacity and, for many kinds, size, and adjusts motion by
// kind. Opacity is computed afresh, whereas rotation and velocity mostly accumulate, so calling
// this twice in one step would change the movement.
void Particle::updateKind()
{
    const float lg = levelGravity();
    // l runs from 1 (before fading) down to 0; p is the progress over the whole lifetime.
    float l = fadeTotal > 0 ? static_cast<float>(fade) / static_cast<float>(fadeTotal) : 0.f;
    const int total = fadeTotal + lifeTotal;
    // Example for life 10 and fade 30: after 25 steps fade is 15, so l is 0.5 and p is 1 - 15 / 40
    // = 0.625. The tests for zero totals avoid a division by zero.
    const float p = total > 0 ? 1.f - static_cast<float>(fade + life) / static_cast<float>(total) : 1.f;
    // Falls from 1 to 0 during life; kinds that fade in use 1 minus this value.
    const float lifeFraction = lifeTotal > 0 ? static_cast<float>(life) / static_cast<float>(lifeTotal) : 0.f;
    auto inWaterBelow = [this]() { return owner != nullptr && owner->isPointInWater(x, y + 1.f); };
    auto driftToColumn = [this]() {
        // Variant 83 is 10 x 8 + 3: column 10, whose centre is at 168 pixels. The low three bits
        // remain free for flags.
        const float centre = static_cast<float>(variant >> 3) * 16.f + 8.f;
        // The pull has the same strength at any distance, so the particle swings across the centre
        // instead of easing into it.
        ax = 0.01f * sign(centre - x);
    };
    auto stopAtContact = [this]() {
        // Clearing spin does more than stop the rotation: the swaying code of kinds 22 and 34
        // tests for a non-zero spin, so it also ends the sway.
        if (onGround || onLeftWall || onRightWall) {
            vx = 0.f;
            if (onGround)
                vy = 0.f;
            spin = 0.f;
        }
    };

    switch (kind) {
    case 0:
        if (variant == 57005) {
            vx *= 0.9f;
            vy *= 0.9f;
            // Sparks that start inside a wall fall only once they are out of it.
            if (owner == nullptr || !owner->isTileSolid(x / 16.f, y / 16.f)) {
                // Changing the variant makes this switch happen once, and also lets step spawn
                // trails from now on.
                gravity = lg;
                variant = 0;
            }
        }
        // The square root holds the size longer than the opacity: at l = 0.25 the scale is still
        // 0.5 while alpha is down to 50.
        scale = std::sqrt(l);
        setAlpha(200.f * l);
        spin = 5.f * vx;
        rotation += 5.f * vx;
        if (inWaterBelow()) {
            vx *= 0.93f;
            // Keeps the particle bobbing near the surface. Sinking is limited to 0.2, and a slow
            // particle is pushed up by 0.17, so 0.1 becomes -0.07.
            if (vy > 0.2f)
                vy = 0.2f;
            else if (vy > -0.1f)
                vy -= 0.17f;
        }
        break;
    case 1:
    case 28:
    case 2:
    case 19:
        // Both rotations add up for these two kinds, 5 + 3 = 8 degrees per unit of vx, against 3
        // for kinds 2 and 19.
        if (kind == 1 || kind == 28) {
            scale = std::sqrt(l);
            rotation += 5.f * vx;
        }
        spin = 3.f * vx;
        setAlpha(255.f * l);
        rotation += 3.f * vx;
        if ((variant & 3) != 0)
            driftToColumn();
        break;
    case 3:
        setAlpha(70.f * l * l);
        // Spreads as it thins out: the scale goes from 0.5 to 2.5, and at l = 0.25 it is 1.5 with
        // alpha 4.
        scale = 2.f * (1.f - std::sqrt(l)) + 0.5f;
        if ((variant & 2) != 0)
            driftToColumn();
        break;
    case 4: {
        // Calculated in double because a large seed would lose its fine phase in float and the
        // motion would turn jerky.
        const double s = seed;
        vx = static_cast<float>(0.03 * std::cos(0.0049652434 * life + 3.0 * s));
        vy = static_cast<float>(0.08 * std::sin(0.00496771 * life + 7.0 * s));
        setAlpha(static_cast<float>((std::cos(0.02 * life + s) + 1.0) * 40.0));
        break;
    }
    case 5:
    case 53:
        scale = l;
        setAlpha(255.f * l);
        break;
    case 6:
        if (variant == 1) {
            scale = 0.7f * l;
            setAlpha(255.f * std::sqrt(l));
        } else {
            scale = l;
            setAlpha(255.f * l);
        }
        break;
    case 8:
        scale = l;
        setAlpha(180.f * l);
        break;
    case 9:
        setAlpha(255.f * l);
        // Comes on top of the damping in step, giving a quick stop after the initial burst.
        vx *= 0.9f;
        vy *= 0.9f;
        // Moves to the next of the four cells every fourth step and wraps round.
        if (++timer >= 4) {
            timer = 0;
            column = static_cast<std::uint8_t>((column + 1) % 4);
        }
        break;
    case 10:
        spin *= 0.95f;
        if (variant <= 1) {
            scale = p + 1.f;
            // During life l is replaced by a rising value, so opacity climbs first and falls once
            // fade takes over.
            if (life > 0)
                l = 1.f - lifeFraction;
            rotation += spin;
            setAlpha(255.f * l);
            // life equals 1 in a single step, so there is one draw per particle. With a chance of
            // one half the chain averages two particles and dies out by itself.
            if (life == 1 && u() < 0.5f)
                spawnInLevel(10, variant, false);
        } else {
            scale = 0.5f * p + 1.5f;
            if (life == 0)
                setAlpha(100.f * l);
            else
                setAlpha(std::max(0.f, std::trunc(100.f * (1.f - lifeFraction))));
            // Only whole degrees count: a spin of 1.25 turns the particle by one degree for four
            // steps, then decays below 1 and has no effect.
            rotation += std::trunc(spin);
            // Roughly 2200 steps at 3 percent give about 66 offspring. Variant 3 spawns nothing,
            // which keeps the number bounded.
            if (variant == 2 && u() < 0.03f)
                spawnInLevel(10, 3, true);
        }
        break;
    case 11:
        rotation += spin;
        setAlpha(255.f * l);
        if (onGround || onLeftWall || onRightWall)
            spin = 0.f;
        break;
    case 13:
        if (variant == 2) {
            scale = 1.2f * l;
            setAlpha(190.f * l);
        } else if (variant == 1) {
            scale = 1.2f * l;
            setAlpha(255.f * l);
        } else {
            scale = l;
            setAlpha(255.f * l);
        }
        break;
    case 14:
    case 26:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
        spin = 20.f * vx;
        rotation += 20.f * vx;
        setAlpha(255.f * l);
        // Under water the reversed gravity and the damping settle at a rise of five times the
        // level's gravity per step. The other branch must restore both values, or a particle
        // leaving the water would go on floating.
        if (inWaterBelow()) {
            dampX = dampY = 0.9f;
            gravity = -0.5f * lg;
        } else {
            dampX = dampY = 1.f;
            gravity = lg;
        }
        break;
    case 15:
    case 45:
        scale = (l + 1.f) / 2.f;
        setAlpha(235.f * l);
        break;
    case 16:
        scale = l;
        setAlpha(230.f * l);
        // A new random angle on each step makes it flicker instead of turn.
        rotation = 360.f * u();
        break;
    case 17:
        scale = 0.7f * (1.f - l) + 0.3f;
        setAlpha(255.f * l);
        break;
    case 20:
        // A bubble bursts once it leaves the water or runs into a wall.
        if (owner == nullptr || !owner->isPointInWater(x, y) || owner->isTileSolid(x / 16.f, y / 16.f))
            fade = 0;
        // l was computed before the burst test, so a bursting bubble keeps its look for this step
        // and is finished on the next. The scale grows from 0.1 to 1, and the sine makes opacity
        // start and end at 0 with its peak of 150 halfway.
        scale = std::max(1.f - l * l, 0.1f);
        setAlpha(150.f * std::sin(PI * l));
        break;
    case 21:
        spin = 5.f * vx;
        rotation += 5.f * vx;
        setAlpha(100.f * l);
        break;
    case 22:
        rotation += spin;
        setAlpha(255.f * l);
        if ((variant & 1) != 0) {
            if (life > 1) {
                const float speed = std::sqrt(vx * vx + vy * vy);
                // A particle at rest has no direction to keep, and dividing by its speed would
                // give NaN.
                if (speed > 0.f) {
                    // Slows the burst by at most a quarter per step but holds it at 0.2 or more:
                    // speed 2 becomes 1.8 at a life fraction of 0.9, and 0.1 is raised to 0.2.
                    const float newSpeed = std::max(std::max(lifeFraction, 0.75f) * speed, 0.2f);
                    vx *= newSpeed / speed;
                    vy *= newSpeed / speed;
                }
            } else if (life == 1) {
                // Reached once, at the end of the burst, when the particle gets its lasting spin
                // and fall speed.
                spin = 5.f * u();
                vy = 0.25f * (u() + 1.f);
            }
        } else if (spin != 0.f) {
            // The angle doubles as a clock for the sway: a spin of 5 advances the cosine by 0.125
            // per step, about 50 steps for one swing.
            vx = std::cos(0.025f * rotation);
        }
        stopAtContact();
        break;
    case 23:
        rotation += spin;
        setAlpha(255.f * l);
        break;
    case 24:
        scale = l;
        rotation = std::atan2(vy, vx) * DEGREES_PER_RADIAN;
        setAlpha(100.f * l);
        break;
    case 25:
        setAlpha((variant == 2 ? 50.f : 255.f) * l);
        break;
    case 29:
        setAlpha(50.f * l);
        break;
    case 30:
    case 44:
        spin = 20.f * vx;
        rotation += 20.f * vx;
        setAlpha(255.f * l);
        gravity = lg;
        break;
    case 31:
        spin = 14.f * vx;
        rotation += 14.f * vx;
        if (variant != 0) {
            setAlpha(255.f * l);
            // A random change of cell, on average every tenth step, keeps neighbouring particles
            // out of step.
            if (r(10) == 0)
                column = static_cast<std::uint8_t>((column + 1) % 4);
        } else {
            setAlpha(200.f * l);
        }
        break;
    case 32: {
        const double s = seed;
        // The number of steps left, falling by one per step, drives the oscillation; a full cycle
        // takes about 6.3 steps.
        const double b = life + fade;
        if (variant == 1) {
            vy = static_cast<float>(0.01 * std::sin(5.0 * s + b));
            vx = static_cast<float>(0.05 * std::cos(b + 2.0 * s));
        } else {
            vy = static_cast<float>(0.04 * std::sin(7.0 * s + b));
            vx = static_cast<float>(0.11 * std::cos(b + 3.0 * s));
        }
        // Distance from the middle of the 120-step fade. Opacity is 120 to 130 there and between
        // -10 and 10 at either end, where setAlpha lifts negatives to 0.
        const float m = static_cast<float>(std::abs(60 - fade));
        setAlpha(10.f * u() + 120.f - (u() * m / 6.f + 2.f * m));
        break;
    }
    case 33:
        if (life > 0)
            l = 1.f - lifeFraction;
        setAlpha(255.f * l);
        // Steps through the four cells over the 30 steps: p = 0.5 shows column 2. At p = 1 the
        // product is 4, which the clamp holds at 3.
        column = static_cast<std::uint8_t>(std::clamp(static_cast<int>(4.f * p), 0, 3));
        break;
    case 34:
        rotation += spin;
        setAlpha(255.f * l);
        if ((variant & 1) != 0) {
            // True for the first four steps, since life has already been reduced when this runs.
            // The burst just slows down during them.
            if (life > lifeTotal - 5) {
                vx *= 0.96f;
                vy *= 0.96f;
                if (vy < 0.35f)
                    vy += 0.01f;
            } else if (spin != 0.f) {
                // Closes a third of the gap to the swaying fall per step, which avoids a visible
                // jump from burst to flutter.
                vx += (std::cos(0.02f * rotation) / 3.f - vx) / 3.f;
                vy += (0.35f - vy) / 3.f;
            }
        } else if (spin != 0.f) {
            vx = std::cos(0.02f * rotation) / 3.f;
        }
        stopAtContact();
        break;
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
        gravity = 0.16f;
        spin = 20.f * vx;
        rotation += 20.f * vx;
        setAlpha(255.f * l);
        break;
    case 42:
        setAlpha(150.f * std::sin(PI * l));
        break;
    case 43:
        scale = 1.f - l * l;
        // Full opacity for the first half of the fade, then a straight fall; 510 x 0.5 = 255, so
        // the two parts meet without a jump.
        setAlpha(l < 0.5f ? 510.f * l : 255.f);
        break;
    case 46:
        setAlpha(255.f * l);
        spin = 20.f * vx + 5.f * vy;
        rotation += spin;
        gravity = 0.1f * lg;
        break;
    case 54:
        scale = l * l;
        setAlpha(100.f * l);
        break;
    case 55:
        setAlpha(200.f * l);
        break;
    default: // 7, 12, 18, 27, 56
        setAlpha(255.f * l);
        break;
    }
}

void Particle::updateVisibility()
{
    if (alwaysVisible || owner == nullptr) {
        visible = true;
        return;
    }
    // floor is needed because a bare cast rounds towards zero: y = -5 would land in row 0 instead
    // of -1.
    const int tileRow = static_cast<int>(std::floor(y / 16.f));
    if (tileRow < 0) {
        visible = true;
        return;
    }
    const int tileColumn = static_cast<int>(std::floor(x / 16.f));
    // Beyond the sides there is no tile to ask, so the level's open edges decide. Inside, the row
    // limit is checked before getTileFaces, and a particle below the last row is hidden.
    if (tileColumn < 0)
        visible = owner->isOpenLeft();
    else if (tileColumn >= owner->getWidthInTiles())
        visible = owner->isOpenRight();
    else
        visible = tileRow < owner->getHeightInTiles() && owner->getTileFaces(tileColumn, tileRow).light > 0;
}

// Pushes the box out of the tiles it overlaps and records which sides were hit. Pushes are
// collected for both axes first and applied after the loop, so the tiles are all tested against
// the same position.
void Particle::collideWithTiles()
{
    float pushX = 0.f;
    float pushY = 0.f;
    if (owner != nullptr) {
        const int gridWidth = owner->getWidthInTiles();
        const int gridHeight = owner->getHeightInTiles();
        // The range is cut to the grid, so a box fully outside gets an empty loop and no
        // collision. The far edge counts as touching: x = 30 with width 2 covers columns 1 and 2.
        const int firstColumn = std::max(static_cast<int>(std::floor(x / 16.f)), 0);
        const int lastColumn = std::min(static_cast<int>(std::floor((x + width) / 16.f)), gridWidth - 1);
        const int firstRow = std::max(static_cast<int>(std::floor(y / 16.f)), 0);
        const int lastRow = std::min(static_cast<int>(std::floor((y + height) / 16.f)), gridHeight - 1);
        for (int tileColumn = firstColumn; tileColumn <= lastColumn; ++tileColumn) {
            for (int tileRow = firstRow; tileRow <= lastRow; ++tileRow) {
                const ParticleLevelInterface::TileFaces faces = owner->getTileFaces(tileColumn, tileRow);
                const float tileLeft = tileColumn * 16.f;
                const float tileTop = tileRow * 16.f;
                // The smallest push out of this tile's solid faces.
                float best = 0.f;
                bool bestIsX = false;
                bool found = false;
                auto consider = [&](float push, bool isX) {
                    // found is needed because best starts at 0, which no push could beat. On equal
                    // distances the face considered first wins, in the order left, top, right,
                    // bottom.
                    if (!found || std::abs(push) < std::abs(best)) {
                        best = push;
                        bestIsX = isX;
                        found = true;
                    }
                };
                if (faces.solidLeft)
                    consider(tileLeft - (x + width), true);
                // A one-way platform only stops what was above its top before this step.
                if (faces.solidTop && !(faces.oneWay && y - vy + height - 1.f > tileTop))
                    consider(tileTop - (y + height), false);
                if (faces.solidRight)
                    consider(tileLeft + 16.f - x, true);
                if (faces.solidBottom)
                    consider(tileTop + 16.f - y, false);
                // Pushes of a whole tile or more are dropped, so a particle is not thrown across a
                // tile. On each axis a later tile replaces the push of an earlier one.
                if (found && std::abs(best) < 16.f) {
                    if (bestIsX)
                        pushX = best;
                    else
                        pushY = best;
                }
            }
        }
    }

    // Cleared on each call so that the flags speak for this step alone.
    onGround = onCeiling = onLeftWall = onRightWall = false;
    y += pushY;
    x += pushX;
    // A contact counts when the particle was moving into the surface; otherwise it is moved out
    // without a flag or a change of speed. A push to the left means the wall is on the particle's
    // right.
    if (pushX < 0.f && vx > 0.f) {
        vx = bounce ? -vx : 0.f;
        onRightWall = true;
    } else if (pushX > 0.f && vx < 0.f) {
        vx = bounce ? -vx : 0.f;
        onLeftWall = true;
    }
    // Gravity renews the downward speed on the next step, so a resting particle is found on the
    // ground again.
    if (pushY < 0.f && vy > 0.f) {
        vy = bounce ? -vy : 0.f;
        onGround = true;
    } else if (pushY > 0.f && vy < 0.f) {
        vy = bounce ? -vy : 0.f;
        onCeiling = true;
    }
}

void Particle::drawQuad(sf::RenderTarget& target) const
{
    sf::Vertex segment[2];
    segment[0].position = sf::Vector2f(x, y);
    // The segment reaches six steps ahead: vx = 0.5 gives 3 pixels. A particle at rest yields a
    // segment of no length.
    segment[1].position = sf::Vector2f(x + 6.f * vx, y + 6.f * vy);
    if (kind == 54) {
        segment[0].color = segment[1].color = sf::Color(255, 0, 0, alpha);
    } else if (kind == 55) {
        // The rear end is fully transparent and the leading end carries the opacity, which gives a
        // streak with a fading tail.
        segment[0].color = sf::Color(255, 255, 255, 0);
        segment[1].color = sf::Color(255, 255, 255, alpha);
    } else {
        segment[0].color = segment[1].color = sf::Color(255, 255, 255, alpha);
    }
    target.draw(segment, 2, sf::Lines);
}
