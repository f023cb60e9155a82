/*
 * Moves a small fish and keeps its network copies in line with it. One movement routine, swim(),
 * serves both sides: step() runs it before the shared monster step, while interpolate() runs it
 * alone. It picks its rules from dead, inWater and onGround, which the flag word carries to the
 * copies.
 */
#include "monsters/Minnow.h"

#include "base/Random.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "resources/gfx/Sprite.h"

#include <cmath>

Minnow::Minnow(float x, float y)
    : SpriteCreature(x, y, EntityType::MINNOW, WIDTH, HEIGHT)
{
    solid = false;
    goldMin = 0;
    goldMax = 0;
    isCreature = true;
    clientSimulated = true;
    initSprites();
}

Minnow::~Minnow() = default;

void Minnow::initSprites()
{
    speed = SWIM_SPEED;
    hp = maxHp = 2.f * hpMultiplier;
}

void Minnow::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // Made here and not in the constructor, where weak_from_this() would still be empty.
    swimSprite = std::make_unique<Sprite>(
        "monster/minnow/minnow_swim.png", 16, 16, -1, 6, 0.f, 0.f, true, false, weak_from_this());
    creature::fitSheet(*swimSprite, SWIM_FRAMES);
    currentSprite = swimSprite.get();
}

void Minnow::swim()
{
    const float g = getGravity();
    if (dead) {
        // A body rises in water and falls out of it.
        if (inWater) {
            vx *= 0.9f;
            // Repeated, this settles at a rise of 1.9 g per step.
            vy = (vy - 0.1f * g) * 0.95f;
        } else {
            vy += g;
            if (onGround)
                vx *= 0.7f;
        }
    } else if (inWater) {
        vx += (randomCanonical() - 0.5f) * 0.05f;
        vy += (randomCanonical() - 0.5f) * 0.05f;
        const float v = std::sqrt(vx * vx + vy * vy);
        // Scaling both parts keeps the heading: at speed 1, (1, 0.75) becomes (0.8, 0.6).
        if (v > speed && v > 0.f) {
            vx *= speed / v;
            vy *= speed / v;
        }
    } else {
        // Stranded: it hops about at every landing.
        vx *= 0.9f;
        vy += g;
        if (onGround) {
            // A draw of 0.5 in both lines gives vy -1.5 and vx 0.
            vy = -1.f - randomCanonical();
            vx = 3.f * randomCanonical() - 1.5f;
        }
    }
    // Between -0.05 and 0.05 the old facing stays, so tiny random drifts don't flip the fish.
    if (vx < -0.05f)
        facingLeft = true;
    else if (vx > 0.05f)
        facingLeft = false;
    x += vx;
    y += vy;
    updateSprite();
}

void Minnow::step()
{
    swim();
    Monster::step();
}

void Minnow::interpolate()
{
    swim();
}

EntityState& Minnow::getEntityState()
{
    EntityState& state = Monster::getEntityState();
    state.flags = 0;
    // The order here must match setEntityState() and the FLAG_ constants.
    creature::FlagWriter(state.flags).bit(dead).bit(facingLeft).bit(inWater).bit(onGround).bit(hurtToggle);
    return state;
}

void Minnow::setEntityState(const EntityState& state)
{
    Monster::setEntityState(state);
    creature::FlagReader flags(state.flags);
    dead = flags.bit();
    facingLeft = flags.bit();
    inWater = flags.bit();
    onGround = flags.bit();
    hurtToggle = flags.bit();
}

void Minnow::updateSprite()
{
    if (currentSprite == nullptr)
        return;
    creature::placeSprite(*currentSprite, *this, brightness);
    currentSprite->setRotation(inWater ? -vy * 10.f : vy * 10.f);
}

int Minnow::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    if (result == 1)
        creature::onHitLanded(*this, 0, 3, nullptr);
    return result;
}
