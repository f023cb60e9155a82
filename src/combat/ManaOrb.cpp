/*
 * Moves, tints and links one small orb that hovers near a unit. The link has two halves, a shared
 * pointer in the unit's manaOrbs list and the orb's weak owner; attachTo sets both and detach
 * clears both. A step changes the velocity, moves the box, then places and colours the sprite. It
 * also notes in pulled whether the owner is far off, which doCollision reads to choose how hard
 * orbs push apart.
 */
#include "combat/ManaOrb.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float TWO_PI = 6.2831855f;
// The burst of a shattered orb.
constexpr int SHATTER_PARTICLE_KIND = 9;
constexpr int SHATTER_PARTICLE_COUNT = 15;
// A pulled orb pushes away from its sibling ten times harder than one at rest.
constexpr float PUSH_PULLED = 0.1f;
constexpr float PUSH_AT_REST = 0.01f;

// Light adds up: source alpha and one for the colour, one and one for the alpha.
const sf::BlendMode GLOW(sf::BlendMode::SrcAlpha, sf::BlendMode::One, sf::BlendMode::Add, sf::BlendMode::One,
    sf::BlendMode::One, sf::BlendMode::Add);

// Drops the fraction, so 127.5 gives 127. Callers keep the value within 0 to 255, because a larger
// int would wrap in the byte.
std::uint8_t channel(float value)
{
    return static_cast<std::uint8_t>(static_cast<int>(value));
}

} // namespace

ManaOrb::ManaOrb(int kind_, float x_, float y_)
    : Entity(x_, EntityType::MANA_ORB, y_, 8.f, 8.f)
    , kind(kind_)
{
    invulnerable = true;
    collidesWithTiles = false;
    team = 2;
    depth = 6;
}

ManaOrb::~ManaOrb()
{
    // The test keeps an orb without an owner from logging detach's warning when it is destroyed.
    if (!owner.expired())
        detach();
}

void ManaOrb::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    // The sprite is made here and not in the constructor because weak_from_this is empty until a
    // shared pointer owns the orb.
    if (level != nullptr)
        sprite = Sprite("orb.png", 16, 16, -1, 7, 0.f, 0.f, true, false, weak_from_this());
}

void ManaOrb::step()
{
    // A random nudge, then the drift is held to its speed limit.
    const float nudge = randomCanonical() * 0.01f;
    const float angle = randomCanonical() * TWO_PI;
    vx += nudge * std::cos(angle);
    vy += nudge * std::sin(angle);
    const float speed = std::sqrt(vx * vx + vy * vy);
    // A velocity of (0.3, 0.4) has speed 0.5 and is halved to (0.15, 0.2). Speed 0 never reaches
    // the division.
    if (speed > MAX_DRIFT_SPEED) {
        vx *= MAX_DRIFT_SPEED / speed;
        vy *= MAX_DRIFT_SPEED / speed;
    }

    // The pull towards a point over the owner's head comes after the limit, so a far orb catches up fast.
    if (const std::shared_ptr<Unit> unit = owner.lock()) {
        // The target is half the unit's height above its y: for y 100 and height 20 the orb heads
        // for 90.
        const float dx = unit->x + unit->width / 2.f - getCenterX();
        const float dy = unit->y - unit->height / 2.f - getCenterY();
        const float r = std::sqrt(dx * dx + dy * dy);
        const float ux = r != 0.f ? dx / r : dx;
        const float uy = r != 0.f ? dy / r : dy;
        pulled = r > FOLLOW_DISTANCE;
        // At 40 pixels the pull adds 40 x 0.05 = 2 pixels per step. The next step's limit cuts
        // that back before pulling again, so the pull does not build up.
        if (pulled) {
            vx += ux * r * PULL_PER_PIXEL;
            vy += uy * r * PULL_PER_PIXEL;
        }
    }

    x += vx;
    y += vy;
    sprite.setPosition(getCenterX(), getCenterY());

    pulse += (randomCanonical() + 1.f) * 0.25f;
    const float s = std::sin(pulse);
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    // Each formula stays within 0 to 255 while s runs from -1 to 1; kind 0's red, for example,
    // swings between 217 and 255. An unlisted kind stays black.
    switch (kind) {
    case 0:
        red = channel(236.f + 19.f * s);
        green = channel(53.5f + 30.5f * s);
        blue = channel(10.5f - 10.5f * s);
        break;
    case 1:
        red = channel(10.5f - 10.5f * s);
        green = channel((s + 1.f) * 122.f);
        blue = 255;
        break;
    case 2:
        red = 255;
        green = channel(250.5f + 1.5f * s);
        blue = channel((s + 1.f) * 45.f);
        break;
    default:
        break;
    }
    // Alpha is 0 in the first step, 127 at age 30 and 255 from age 60 on.
    const float fade = std::min(static_cast<float>(age) / static_cast<float>(FADE_IN_STEPS), 1.f);
    sprite.setColor(red, green, blue);
    sprite.setAlpha(channel(fade * 255.f));

    sprite.animate();
    ++age;
}

void ManaOrb::draw(sf::RenderTarget& target)
{
    sprite.draw(target, sf::RenderStates(GLOW));
}

void ManaOrb::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || other->type != EntityType::MANA_ORB)
        return;
    const auto& sibling = static_cast<const ManaOrb&>(*other);
    // Two orbs without a live owner both lock to null, so they count as siblings too.
    if (sibling.owner.lock() != owner.lock())
        return;
    const sf::Vector2f mine = getCenter();
    const sf::Vector2f theirs = other->getCenter();
    const float dx = mine.x - theirs.x;
    const float dy = mine.y - theirs.y;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r >= SPACING)
        return;
    const float ux = r != 0.f ? dx / r : dx;
    const float uy = r != 0.f ? dy / r : dy;
    // Only this orb moves; the other is pushed by its own collision.
    const float push = (SPACING - r) / SPACING * r * (pulled ? PUSH_PULLED : PUSH_AT_REST);
    // The push peaks at half of SPACING: 11.31 pixels apart gives 0.5 x 11.31 x 0.01, about 0.057
    // pixels at rest and 0.57 when pulled. It shrinks to nothing at full spacing and at distance
    // zero.
    x += ux * push;
    y += uy * push;
}

void ManaOrb::attachTo(const std::shared_ptr<Unit>& unit)
{
    if (!unit)
        return;
    // An orb follows one live unit at a time; call detach before handing it to another.
    if (!owner.expired()) {
        LOG(L_INFO) << "ManaOrb::attachTo(" << unit->getName() << "): WARNING: already have a parent";
        return;
    }
    const std::shared_ptr<Entity> self = shared_from_this();
    auto& orbs = unit->manaOrbs;
    if (std::find(orbs.begin(), orbs.end(), self) == orbs.end())
        orbs.push_back(self);
    else
        LOG(L_INFO) << "ManaOrb::attachTo(" << unit->getName() << "): WARNING: u already has this";
    owner = unit;
}

void ManaOrb::detach()
{
    const std::shared_ptr<Unit> unit = owner.lock();
    if (!unit) {
        LOG(L_INFO) << "ManaOrb::detach(): WARNING: trying to detach from nothing";
        return;
    }
    auto& orbs = unit->manaOrbs;
    // Found by address: the destructor detaches too, when no shared reference to this orb is left.
    const auto found
        = std::find_if(orbs.begin(), orbs.end(), [this](const std::shared_ptr<Entity>& e) { return e.get() == this; });
    if (found != orbs.end())
        orbs.erase(found);
    else
        LOG(L_INFO) << "ManaOrb::detach(): WARNING: parent doesn't actually have this?!";
    owner.reset();
}

void ManaOrb::shatter()
{
    if (dead)
        return;
    // Detaching takes the orb off the unit's list at once, without waiting for the dead orb to be
    // destroyed.
    if (!owner.expired())
        detach();
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> burst = makeParticleNetEvent(
            sf::Vector2f(x, y), sf::Vector2f(width, height), SHATTER_PARTICLE_KIND, SHATTER_PARTICLE_COUNT, 0, false);
        level->addEntity(burst);
    }
    dead = true;
}
