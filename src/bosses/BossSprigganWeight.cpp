/*
 * Moves a heavy round body that hurts and poisons what it touches. A step damps the velocity, adds
 * gravity, moves and spins the body, then counts down the cooldowns that the collision handler
 * fills. The sprite exists only once a level has been set, so placing and drawing it first check
 * for it. Received state passes a check before it is applied, and death travels as one flag bit.
 */
#include "bosses/BossSprigganWeight.h"

#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "resources/gfx/Sprite.h"

namespace {

constexpr const char* LOG_NAME = "BossSprigganWeight::setEntityState";
constexpr const char* SHEET = "monster/plant-boss/weight.png";
// Frames of the sheet when the image is not at hand.
constexpr int WEIGHT_FRAMES = 6;
constexpr std::uint32_t DEAD_BIT = 0x1;

} // namespace

BossSprigganWeight::BossSprigganWeight()
    : Unit(0.f, EntityType::BOSS_SPRIGGAN_WEIGHT, 0.f, SIZE, SIZE)
{
    hp = maxHp = 999.f;
    armor = 999;
    fireResistance = coldResistance = electricResistance = poisonResistance = 5;
    depth = 3;
    removeWhenDead = false;
    // Its copy on a client rolls on by itself between states and meets the tiles as the authority's does.
    clientSimulated = true;
}

BossSprigganWeight::~BossSprigganWeight() = default;

void BossSprigganWeight::setLevel(Level* newLevel)
{
    Unit::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    sprite = std::make_unique<Sprite>(SHEET, FRAME_SIZE, FRAME_SIZE, -1, 10, 0.f, 0.f, false, false,
        std::static_pointer_cast<Entity>(shared_from_this()));
    creature::fitSheet(*sprite, WEIGHT_FRAMES);
    sprite->setOrigin(12.f, 14.f);
    placeSprite();
}

void BossSprigganWeight::step()
{
    // On the ground only the roll is damped. In the air both axes lose 5% a step, so a fall levels
    // off near twenty times gravity.
    if (onGround) {
        vx *= 0.9f;
    } else {
        vy *= 0.95f;
        vx *= 0.95f;
    }
    vy += getGravity();
    x += vx;
    y += vy;
    spinAngle += vx * 8.f;
    placeSprite();
    updateHitCooldowns();
}

void BossSprigganWeight::interpolate()
{
    // No damping, gravity or cooldown countdown here: between states the velocity stays as it was.
    x += vx;
    y += vy;
    spinAngle += vx * 8.f;
    placeSprite();
}

void BossSprigganWeight::placeSprite()
{
    if (!sprite)
        return;
    sprite->setRotation(spinAngle);
    sprite->setPosition(getCenterX(), getCenterY());
}

EntityState& BossSprigganWeight::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    state.flags = dead ? DEAD_BIT : 0u;
    return state;
}

void BossSprigganWeight::setEntityState(const EntityState& state)
{
    // A refused state returns before the base class sees it, so position, velocity and the dead
    // flag all keep their old values.
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    Unit::setEntityState(state);
    dead = (state.flags & DEAD_BIT) != 0;
}

void BossSprigganWeight::draw(sf::RenderTarget& target)
{
    if (sprite)
        sprite->draw(target);
}

void BossSprigganWeight::doCollision(const std::shared_ptr<Entity>& other)
{
    if (dead || !other || !other->isUnit || other->team == team || !creature::dealsHitsTo(*this, *other))
        return;
    if (hitCooldowns.count(other) != 0)
        return;
    Unit& victim = static_cast<Unit&>(*other);
    // A blow of the weight itself, credited to nobody.
    DamageInfo info(TOUCH_DAMAGE, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    // Results 1 and 2 both start the cooldown, but only 1 poisons. Other results leave the unit
    // open to another try at the next contact.
    const int result = creature::landHit(*this, victim, info);
    if (result == 1 || result == 2)
        hitCooldowns[other] = TOUCH_COOLDOWN;
    if (result == 1)
        victim.inflictStatusEffect(STATUS_POISONED, POISON_STEPS, POISON_RATE, shared_from_this());
}
