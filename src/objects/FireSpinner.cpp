/*
 * Turns a small emitter whose fireballs push, hurt and ignite units. Each step() first matches the
 * list of sticks to numFireSticks, then spin() turns the wheel and hands new flames to the sticks.
 * The sticks are entities of their own in the level and move, draw and collide their flames
 * themselves. The spinner's state carries its turn, direction and stick count, but not the flames.
 */
#include "objects/FireSpinner.h"

#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TURN = 0.75f;
constexpr float FLAME_SPEED = 4.f;
constexpr float QUARTER_TURN = 1.5707964f;
constexpr float DEGREES = 57.29578f;
constexpr std::int32_t BURN_COOLDOWN = 15;
constexpr std::int32_t BURNING_STEPS = 180;

int tileOf(float pixels)
{
    // Flooring comes before the shift because a plain cast would turn -0.5 into 0 and so into tile
    // 0, not tile -1.
    return static_cast<int>(std::floor(pixels)) >> 4;
}

} // namespace

FireSpinner::FireSpinner(float x, float y)
    : Entity(x, EntityType::FIRE_SPINNER, y, 8.f, 8.f)
{
    team = 3;
    solid = false;
    collidesWithTiles = false;
    collidesWithEntities = false;
    alwaysLit = true;
    rotateClockwise = randomInt() % 2 == 0;
}

FireSpinner::~FireSpinner()
{
    dropSticks();
}

// Sticks are marked dead before the pointers go, since the level was given them too and clearing
// the list alone would not end them. The next step() with a level makes a new set.
void FireSpinner::dropSticks()
{
    for (const std::shared_ptr<FireStick>& stick : fireSticks)
        stick->dead = true;
    fireSticks.clear();
}

void FireSpinner::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr)
        emitterSprite
            = std::make_unique<Sprite>("traps/spinning_fire_emitter.png", 16, 16, -1, 5, 0.f, 0.f, true, false);
    // The sticks belong to the level the spinner was in: the entity pass removes them.
    dropSticks();
}

// Only the number changes here; the next step() adds or drops sticks to match.
void FireSpinner::setNumFireSticks(std::int32_t count)
{
    numFireSticks = std::clamp(count, 1, MAX_FIRE_STICKS);
}

void FireSpinner::step()
{
    while (static_cast<std::int32_t>(fireSticks.size()) > numFireSticks) {
        fireSticks.back()->dead = true;
        fireSticks.pop_back();
    }
    while (static_cast<std::int32_t>(fireSticks.size()) < numFireSticks && level != nullptr) {
        auto stick = std::make_shared<FireStick>();
        fireSticks.push_back(stick);
        std::shared_ptr<Entity> added = stick;
        level->addEntity(added);
    }
    spin();
    updateSprite();
}

void FireSpinner::spin()
{
    // The wheel turns on every step, shot or not. With emitDelay set to 2, two steps count down
    // and the third shoots, so volleys lie 2.25 degrees apart.
    rotation += rotateClockwise ? TURN : -TURN;
    if (emitDelay > 0) {
        --emitDelay;
        return;
    }
    const sf::Vector2f centre = getCenter();
    for (std::size_t i = 0; i < fireSticks.size(); ++i) {
        // The turn becomes radians, and the sticks stand 0, 90, 180 and 270 degrees from it. When
        // there are just two, the second gets a further quarter turn, so that the pair points in
        // opposite directions.
        float angle = rotation * 3.1415927f * 0.0055555557f + static_cast<float>(i) * QUARTER_TURN;
        if (fireSticks.size() == 2 && i == 1)
            angle += QUARTER_TURN;
        fireSticks[i]->addFireball(centre, sf::Vector2f(FLAME_SPEED * std::cos(angle), FLAME_SPEED * std::sin(angle)));
    }
    emitDelay = 2;
}

void FireSpinner::updateSprite()
{
    if (!emitterSprite)
        return;
    emitterSprite->setFrame(std::clamp(numFireSticks - 1, 0, 3));
    emitterSprite->setOrigin(8.f, 8.f);
    emitterSprite->setRotation(rotation);
    emitterSprite->setPosition(getCenter());
}

void FireSpinner::draw(sf::RenderTarget& target)
{
    if (emitterSprite)
        emitterSprite->draw(target);
}

EntityState& FireSpinner::getEntityState()
{
    Entity::getEntityState();
    entityState.dx = rotation;
    // Bit 0 is the direction and the bits from 8 up are the stick count: four clockwise sticks
    // give 1025. setEntityState() reads the same layout.
    entityState.flags = (rotateClockwise ? 1u : 0u) | (static_cast<std::uint32_t>(numFireSticks) << 8);
    return entityState;
}

void FireSpinner::setEntityState(const EntityState& state)
{
    Entity::setEntityState(state);
    vx = 0.f;
    // Halfway toward the host's turn along the shorter way, so a late state does not make the wheel jump.
    if (std::isfinite(state.dx)) {
        // With this wheel at 350 and the host at 10, -340 + 180 gives r = -160 and a difference of
        // 20, so the turn moves to 360 and not back through 180. fmod keeps the sign of its first
        // operand, hence the two cases.
        const float r = std::fmod(state.dx - rotation + 180.f, 360.f);
        const float diff = r < 0.f ? r + 180.f : r - 180.f;
        rotation += diff * 0.5f;
    }
    rotateClockwise = (state.flags & 1u) != 0;
    // The count makes entities on this machine: it is held to what a spinner can have.
    setNumFireSticks(static_cast<std::int32_t>(std::min<std::uint32_t>(state.flags >> 8, MAX_FIRE_STICKS)));
}

void FireSpinner::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("rotateClockwise", rotateClockwise);
    location.variables.emplace_back("numFireSticks", numFireSticks);
}

void FireSpinner::load(const EntityLocation& location)
{
    if (const EntityVariable* value = location.findVariable("rotateClockwise"); value != nullptr)
        rotateClockwise = value->getBool();
    if (const EntityVariable* value = location.findVariable("numFireSticks"); value != nullptr)
        setNumFireSticks(value->getInt());
}

std::string FireSpinner::editorMod()
{
    // Goes through eight settings: one to four sticks in one direction, then one to four in the
    // other.
    ++numFireSticks;
    if (numFireSticks > MAX_FIRE_STICKS) {
        numFireSticks = 1;
        rotateClockwise = !rotateClockwise;
    }
    return std::string("FireSpinner::editorMod") + ": set rotateClockwise=" + (rotateClockwise ? "1" : "0")
        + " numFireSticks=" + std::to_string(numFireSticks);
}

FireStick::FireStick()
    : Entity(0.f, EntityType::FIRE_STICK, 0.f, 1.f, 1.f)
{
    collidesWithTiles = false;
    alwaysLit = true;
    burning = true;
}

FireStick::~FireStick() = default;

void FireStick::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    flames.clear();
}

void FireStick::addFireball(sf::Vector2f position, sf::Vector2f velocity)
{
    FireStickFlame flame;
    flame.position = position;
    flame.velocity = velocity;
    flame.life = FLAME_LIFE;
    flame.sprite = std::make_shared<Sprite>("projectiles/fireball.png", 16, 16, -1, 3, 0.f, 0.f, true, false);
    flame.sprite->setOrigin(8.f, 8.f);
    // A flame starts at a hundredth of full size or less and grows in step().
    const float scale = randomCanonical() * 0.009f + 0.001f;
    flame.sprite->setScale(flame.sprite->isFlipped() ? -scale : scale, scale);
    const int frames = std::max(flame.sprite->getFrameCount(), 1);
    flame.sprite->setFrame(randomInt() % frames);
    const int ticks = std::max(flame.sprite->getTicksPerFrame(), 1);
    for (int tick = randomInt() % ticks; tick > 0; --tick)
        flame.sprite->animate();
    flames.push_back(std::move(flame));
    updateBounds();
}

void FireStick::step()
{
    // A flame of life 15 lasts fifteen passes, 60 pixels at the spinner's speed, and is erased on
    // the sixteenth; one that enters a solid tile goes in the same pass. The iterator advances
    // only past survivors, because erase() already returns the next flame.
    for (auto flame = flames.begin(); flame != flames.end();) {
        flame->position += flame->velocity;
        if (level != nullptr && level->isTileSolid(tileOf(flame->position.x), tileOf(flame->position.y)))
            flame->life = 0;
        if (flame->life > 0) {
            --flame->life;
            Sprite& sprite = *flame->sprite;
            const sf::Vector2f scale = sprite.getScale();
            // Each pass closes a fifth of the gap to full size: 0.01 becomes 0.208, then about
            // 0.366. The x scale grows by magnitude so that a mirrored sprite stays mirrored, and
            // it also sets the opacity.
            const float grownY = scale.y + (1.f - scale.y) * 0.2f;
            const float magnitudeX = std::fabs(scale.x) + (1.f - std::fabs(scale.x)) * 0.2f;
            sprite.setScale(scale.x < 0.f ? -magnitudeX : magnitudeX, grownY);
            const sf::Vector2f v = flame->velocity;
            sprite.setRotation(v.x == 0.f && v.y == 0.f ? 0.f : std::atan2(v.y, v.x) * DEGREES);
            sprite.setAlpha(static_cast<std::uint8_t>(std::min(magnitudeX, 1.f) * 255.f));
            sprite.setPosition(flame->position);
            sprite.animate();
            ++flame;
            continue;
        }
        if (level != nullptr)
            for (int i = 0; i < 3; ++i)
                level->addParticle(flame->position.x + randomFloatInRange(-4.f, 4.f),
                    flame->position.y + randomFloatInRange(-4.f, 4.f), 5, 0, false);
        flame = flames.erase(flame);
    }
    updateBounds();
    updateHitCooldowns();
}

void FireStick::updateBounds()
{
    if (flames.empty()) {
        x = 0.f;
        y = 0.f;
        width = 1.f;
        height = 1.f;
        return;
    }
    float left = flames.front().position.x;
    float top = flames.front().position.y;
    float right = 0.f;
    float bottom = 0.f;
    for (const FireStickFlame& flame : flames) {
        left = std::min(left, flame.position.x);
        top = std::min(top, flame.position.y);
        right = std::max(right, flame.position.x);
        bottom = std::max(bottom, flame.position.y);
    }
    // The margin of 4 is half the box doCollision() gives a flame: a lone flame at (100, 50) makes
    // an 8 by 8 box at (96, 46).
    x = left - 4.f;
    y = top - 4.f;
    width = right + 4.f - x;
    height = bottom + 4.f - y;
}

void FireStick::draw(sf::RenderTarget& target)
{
    // Newest first, so the older and larger flames end up on top.
    for (auto flame = flames.rbegin(); flame != flames.rend(); ++flame)
        flame->sprite->draw(target);
}

void FireStick::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit || other->invulnerable || other->team == team)
        return;
    if (other->isMonster && other->brightness <= 0.01f)
        return;
    if (hitCooldowns.count(other) != 0)
        return;
    // intersects() takes no box, so the stick's own is lent to each flame in turn and put back
    // after the loop. That is why a hit leaves the loop by break: a return would keep the box at
    // one flame's size.
    const float boxX = x;
    const float boxY = y;
    const float boxWidth = width;
    const float boxHeight = height;
    for (const FireStickFlame& flame : flames) {
        // A fresh flame is still leaving the emitter and burns nobody.
        if (flame.life > FLAME_HARMLESS_LIFE)
            continue;
        x = flame.position.x - 4.f;
        y = flame.position.y - 4.f;
        width = 8.f;
        height = 8.f;
        if (!intersects(other))
            continue;
        sf::Vector2f push = flame.velocity;
        // The push has strength 2 along the flight, whatever the flame's speed.
        const float length = std::sqrt(push.x * push.x + push.y * push.y);
        if (length >= 1e-9f)
            push /= length;
        other->applyForce(push.x * 2.f, push.y * 2.f);
        auto& unit = static_cast<Unit&>(*other);
        DamageInfo info(1, static_cast<int>(DamageType::FIRE), false, shared_from_this(), nullptr);
        unit.hurtOrPredict(info, isClientSide);
        // The burn is the owner's to start: the host's, or this machine's for its own player.
        if (!isClientSide || other->locallyControlled)
            unit.inflictStatusEffect(STATUS_BURNING, BURNING_STEPS, 0.05f, shared_from_this());
        // One flame is enough for a pass, and this entry turns the unit away above for as long as
        // it stays in the map.
        hitCooldowns[other] = BURN_COOLDOWN;
        break;
    }
    x = boxX;
    y = boxY;
    width = boxWidth;
    height = boxHeight;
}
