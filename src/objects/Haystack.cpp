/*
 * Shows a hay cushion that reacts to fast units. A collision measures the speed across the hay's
 * open face, throws particles from that face and sets squashed; step turns the flag into a picture
 * frame and then clears it, so each squash needs a new hit. The facing, 0 to 3, picks the axis and
 * the edge, and is stored with the room.
 */
#include "objects/Haystack.h"

#include "base/Random.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "objects/EditorProperties.h"
#include "objects/Spring.h"

#include <cmath>

namespace {

// The hay bits a hard hit throws up.
constexpr int HAY_PARTICLE = 46;
// Slower hits than this leave the hay alone (pixels a step).
constexpr float HARD_HIT = 2.f;

} // namespace

Haystack::Haystack(float x, float y)
    : Entity(x, EntityType::HAYSTACK, y, 16.f, 16.f)
{
    team = 3;
    solid = false;
    collidesWithTiles = false;
    mass = 0.f;
    alwaysLit = true;
    depth = 0;
}

void Haystack::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    sprite = Sprite("traps/hay_padding.png", 16, 16, 5, 5, 0.f, 0.f, false, false, weak_from_this());
    sprite.setOrigin(8.f, 8.f);
    sprite.setPaused(true);
    updateSprite();
}

void Haystack::step()
{
    updateSprite();
    squashed = false;
}

void Haystack::updateSprite()
{
    sprite.setRotation(facingRotation(facing));
    sprite.setPosition(getCenterX(), getCenterY());
    const int frame = squashed ? 1 : 0;
    if (sprite.getFrame() != frame)
        sprite.setFrame(frame);
}

void Haystack::draw(sf::RenderTarget& target)
{
    sprite.draw(target);
}

void Haystack::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit)
        return;
    // The open face is the left edge for 0, the top for 1, the right for 2 and the bottom for 3.
    // Speed along the face does not count, so running over a floor cushion leaves it alone.
    const bool vertical = facing == 1 || facing == 3;
    const float speed = std::fabs(vertical ? other->vy : other->vx);
    if (speed < HARD_HIT)
        return;
    // A speed of 3.7 gives 7 bits; at the threshold of 2 it is 4, the smallest burst.
    const int count = static_cast<int>(speed * 2.f);
    for (int i = 0; i < count; ++i) {
        float px;
        float py;
        if (vertical) {
            px = x + randomCanonical() * width;
            py = facing == 1 ? y : y + height;
        } else {
            px = facing == 2 ? x + width : x;
            py = y + randomCanonical() * height;
        }
        if (level != nullptr)
            level->addParticle(px, py, HAY_PARTICLE, 0, false);
    }
    squashed = true;
}

void Haystack::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("facing", facing);
}

void Haystack::load(const EntityLocation& location)
{
    loadIntProperty(location, "facing", facing, "Haystack::load");
    // The second remainder brings negative values into 0 to 3: -1 gives -1, then 3; 5 gives 1.
    facing = ((facing % 4) + 4) % 4;
}

std::string Haystack::editorMod()
{
    facing = (facing + 1) % 4;
    return "Haystack::editorMod: set facing=" + std::to_string(facing);
}
