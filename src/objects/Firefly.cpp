/*
 * Lets a glowing insect wander near its home and light up its surroundings in pulses. Each step
 * brakes and nudges the velocity, moves the body, then advances the sprite, whose frame decides
 * when a reveal event goes to the level.
 */
#include "objects/Firefly.h"

#include "base/Random.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>

Firefly::Firefly(float x, float y)
    : Entity(x, EntityType::FIREFLY, y, 8.f, 8.f)
    , homeX(x)
    , homeY(y)
    , age(randomInt() % 1000)
{
    vx = randomCanonical() * 0.2f - 0.1f;
    vy = randomCanonical() * 0.2f - 0.1f;
    depth = 99;
    removeWhenDead = false;
    collidesWithEntities = false;
    solid = false;
    collidesWithTiles = false;
    alwaysLit = true;
}

void Firefly::setLevel(Level* newLevel)
{
    if (newLevel != nullptr) {
        sprite = Sprite(
            "scenes/intro/entities/little_firefly.png", 16, 16, -1, 8, 0.f, 0.f, true, false, weak_from_this());
        sprite.setOrigin(8.f, 8.f);
        const int frames = std::max(1, sprite.getFrameCount());
        sprite.setFrame(randomInt() % frames);
        for (int tick = randomInt() % std::max(1, sprite.getTicksPerFrame()); tick > 0; --tick)
            sprite.animate();
        // Home is wherever the firefly stands when it gets a level, not where it was constructed.
        homeX = x;
        homeY = y;
        sprite.setAlpha(100);
    }
    Entity::setLevel(newLevel);
}

void Firefly::step()
{
    ++age;
    const float dx = homeX - getCenterX();
    // Beyond the range only outward motion is damped, so this is a soft limit and not a wall; the
    // nudges below turn it back.
    if (std::fabs(dx) > HOME_RANGE_X && (dx > 0.f) != (vx > 0.f) && vx != 0.f)
        vx *= 0.95f;
    const float dy = homeY - getCenterY();
    if (std::fabs(dy) > HOME_RANGE_Y && (dy > 0.f) != (vy > 0.f) && vy != 0.f)
        vy *= 0.95f;
    const float a = static_cast<float>(age);
    // The sway repeats after about 446 steps in x and 258 in y, so the path is no simple loop.
    vx += randomCanonical() * 0.002f - 0.001f + std::sin(a * 0.014084507f) * 0.003f;
    vy += randomCanonical() * 0.002f - 0.001f + std::cos(a * 0.024390243f) * 0.003f;
    x += vx;
    y += vy;
    updateSprite();
    // Tested after updateSprite() has animated, so one visit to frame 1 gives a pulse, not every
    // step.
    if (!dead && level != nullptr && sprite.getFrame() == 1 && sprite.getTick() == 0) {
        Level::RevealEvent reveal;
        reveal.kind = Level::RevealEvent::DISC;
        reveal.px = getCenterX();
        reveal.py = getCenterY();
        reveal.radius = excited ? 1.5f : 3.f;
        level->revealEvents.push_back(reveal);
    }
    // The clamp also keeps the colour sums in updateSprite() within a byte.
    glow = std::clamp(glow + (excited ? 0.01f : -0.01f), 0.f, 1.f);
}

void Firefly::updateSprite()
{
    const float dark = 1.f - glow;
    sprite.setColor(
        255, static_cast<std::uint8_t>(155.f + dark * 100.f), static_cast<std::uint8_t>(15.f + dark * 100.f));
    sprite.setPosition(getCenterX(), getCenterY());
    sprite.animate();
}

void Firefly::draw(sf::RenderTarget& target)
{
    sprite.draw(target);
}
