/*
 * Launches bodies that overlap the spring and carries its settings over the network. A collision
 * sets compression to 1 and pushes the other body along facing; each step then lowers compression,
 * and no new launch happens until it is back at exactly 0. The same value picks the sprite frame,
 * so the picture shows how far the spring has relaxed.
 */
#include "objects/Spring.h"

#include "entity/StatusEffect.h"
#include "entity/Unit.h"

#include <algorithm>
#include <cmath>

namespace {

// A facing kept to the four directions, whatever a room or the wire says.
std::int32_t wrapFacing(std::int32_t facing)
{
    // The second modulo is for negatives, since C++ keeps the sign: -1 % 4 is -1, which ends as 3.
    return ((facing % 4) + 4) % 4;
}

} // namespace

float facingRotation(std::int32_t facing)
{
    // Facing 1 gives 0 degrees, 0 gives 90, 2 gives -90 and 3 gives -180.
    return 90.f - static_cast<float>(facing) * 90.f;
}

Spring::Spring(float x, float y)
    : SpringFitting(x, y, EntityType::SPRING, "Spring")
{
}

void Spring::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    sprite = Sprite("traps/spring.png", 16, 16, 5, 5, 0.f, 0.f, false, false, weak_from_this());
    sprite.setOrigin(8.f, 8.f);
    sprite.setPaused(true);
    updateSprite();
}

void Spring::step()
{
    updateSprite();
    if (compression > 0.f) {
        compression -= cooldown < 1 ? 1.f : 1.f / static_cast<float>(cooldown);
        // The clamp lands on exactly 0, the value doCollision tests for.
        compression = std::max(compression, 0.f);
    }
}

void Spring::updateSprite()
{
    sprite.setRotation(facingRotation(facing));
    sprite.setPosition(getCenterX(), getCenterY());
    const int frames = std::max(1, sprite.getFrameCount());
    // With five frames, compression 1 would give index 5 and is capped at 4; 0.5 gives 2.
    const int frame = std::min(frames - 1, static_cast<int>(static_cast<float>(frames) * compression));
    if (sprite.getFrame() != frame)
        sprite.setFrame(frame);
}

void Spring::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    if (!other->solid && !other->isUnit && other->type != EntityType::CHEST && other->type != EntityType::WEAPON)
        return;
    // For a spring at x = 32, a left edge at 47 still counts as touching, 47.5 does not.
    if (other->x > x + width - 1.f || x + 1.f > other->x + other->width || other->y > y + height - 1.f
        || y + 1.f > other->y + other->height)
        return;
    if (compression != 0.f || other->mass == 0.f)
        return;

    compression = 1.f;
    const float push = static_cast<float>(strength);
    float fx = 0.f;
    float fy = 0.f;
    // Speed against the launch is dropped and speed along it kept: facing up, a fall of vy 6
    // becomes 0 before the push.
    switch (facing) {
    case 0:
        other->vx = std::max(other->vx, 0.f);
        fx = push;
        break;
    case 1:
        other->vy = std::min(other->vy, 0.f);
        fy = -push;
        break;
    case 2:
        other->vx = std::min(other->vx, 0.f);
        fx = -push;
        break;
    default:
        other->vy = std::max(other->vy, 0.f);
        fy = push;
        break;
    }
    if (stuns && other->isUnit)
        if (auto unit = std::dynamic_pointer_cast<Unit>(other))
            unit->inflictStatusEffect(STATUS_STUNNED, stunDuration, 1.f, nullptr);
    other->applyForce(fx, fy);
}

EntityState& Spring::getEntityState()
{
    Entity::getEntityState();
    // Facing 1, strength 5 and stuns pack to 1 + 1280 + 65536 = 66817.
    entityState.flags = (static_cast<std::uint32_t>(facing) & 0xFFu)
        | ((static_cast<std::uint32_t>(strength) & 0xFFu) << 8) | (stuns ? 1u << 16 : 0u);
    return entityState;
}

void Spring::setEntityState(const EntityState& state)
{
    Entity::setEntityState(state);
    facing = wrapFacing(static_cast<std::int32_t>(state.flags & 0xFFu));
    strength = static_cast<std::int32_t>((state.flags >> 8) & 0xFFu);
    stuns = (state.flags & (1u << 16)) != 0;
}

void Spring::load(const EntityLocation& location)
{
    // Without the clamp that follows, a strength of 300 would reach copies as 300 & 255 = 44.
    SpringFitting::load(location);
    // The network sends the strength in one byte.
    strength = std::clamp(strength, 0, 255);
}
