/*
 * Catches a grounded boulder that has rolled slightly past one edge of a 16-pixel tile and puts it
 * back flush with that edge. The facingLeft flag picks the edge, flips the sprite, is toggled in
 * the editor and is saved with the entity. The collision filter passes boulders alone, and
 * doCollision then checks height, variant, direction and distance before it touches the boulder.
 */
#include "objects/BoulderBlocker.h"

#include "level/EntityLocation.h"
#include "objects/Boulder.h"
#include "objects/EditorProperties.h"

namespace {

// How far past the blocker a boulder may have rolled and still be caught, in pixels.
constexpr float CATCH_DISTANCE = 4.f;

} // namespace

BoulderBlocker::BoulderBlocker(float x, float y)
    : Entity(x, EntityType::BOULDER_BLOCKER, y, 16.f, 16.f)
{
    solid = false;
    collidesWithTiles = false;
    invulnerable = true;
    mass = 0.f;
    alwaysLit = true;
}

void BoulderBlocker::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    // The sprite takes weak_from_this(), which is still empty inside a constructor, so it is built
    // on entering a level.
    sprite = Sprite("traps/boulder_blocker.png", 16, 16, -1, 1, 0.f, 0.f, false, false, weak_from_this());
    sprite.setPaused(true);
    sprite.setOrigin(8.f, 0.f);
}

void BoulderBlocker::draw(sf::RenderTarget& target)
{
    // The sheet faces left.
    sprite.setFlipped(!facingLeft);
    sprite.setPosition(getCenterX(), y);
    sprite.draw(target);
}

bool BoulderBlocker::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return !other || other->type != EntityType::BOULDER;
}

void BoulderBlocker::doCollision(const std::shared_ptr<Entity>& other)
{
    // With the blocker at y 32 its bottom is 48, and a boulder whose bottom lies below 50 passes.
    if (!other || other->type != EntityType::BOULDER || !other->onGround || other->y + other->height > y + height + 2.f)
        return;
    const auto* boulder = dynamic_cast<const Boulder*>(other.get());
    if (boulder == nullptr || boulder->variant != Boulder::BLOCKED_VARIANT)
        return;
    if (facingLeft) {
        if (other->vx < -0.1f)
            return;
        // The overshoot is negative: a right edge of 51 against the blocker's 48 gives -3, so the
        // boulder moves back 3 pixels. At exactly 0 it already sits flush and keeps its speed.
        const float b = (x + width) - (other->x + other->width);
        if (b > -CATCH_DISTANCE && b < 0.f) {
            other->vx = 0.f;
            other->move(b, 0.f);
        }
    } else {
        if (other->vx > 0.1f)
            return;
        const float d = x - other->x;
        if (d > 0.f && d < CATCH_DISTANCE) {
            other->vx = 0.f;
            other->x = x;
        }
    }
}

void BoulderBlocker::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("facingLeft", facingLeft);
}

void BoulderBlocker::load(const EntityLocation& location)
{
    loadBoolProperty(location, "facingLeft", facingLeft, "BoulderBlocker::load");
}

std::string BoulderBlocker::editorMod()
{
    facingLeft = !facingLeft;
    return facingLeft ? "Now facing left." : "Now facing right.";
}
