/*
 * Spends a life counter one unit per step while walking, falling and laying fires, and explodes
 * once it is used up. step() settles life and death first, sets the velocity through walk(), and
 * only then moves the box and hands over to Monster::step(). Sounds, fires, the blast and bursts
 * are made only with a level set and isClientSide false. Contact and damage run apart from the
 * step and meet it through hitCooldowns, shakeTimer and dead.
 */
#include "monsters/Broodling.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* SQUISHY_SOUND = "enemy/act4/broodling_squishy.wav";
// Frames of the walk, for a sheet whose picture is not at hand.
constexpr int MOVE_FRAMES = 8;

} // namespace

Broodling::Broodling(float x, float y)
    : SpriteCreature(x, y, EntityType::BROODLING, SIZE, SIZE)
{
    facingLeft = randomInt() % 2 != 0;
    goldMin = 0;
    goldMax = 0;
    experienceValue = 0;
    initSprites();
}

Broodling::~Broodling() = default;

// Each run refills hp to the new maximum and looks at life again, so a tired one stays slow. The
// bonus is cut to a whole number: a damageMultiplier of 1.5 gives 7.5, stored as 7, or 36 in new
// game plus.
void Broodling::initSprites()
{
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    speed = life <= TIRED_AT ? TIRED_SPEED : 1.f;
    hp = maxHp = 10.f * f;
    strengthBonus = static_cast<std::int32_t>(5.f * d);
    if (newGamePlus) {
        hp = maxHp = 20.f * f;
        strengthBonus = static_cast<std::int32_t>(24.f * d);
    }
}

void Broodling::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    moveSprite
        = creature::SheetMaker(*this, 32, 32, 0.f, 7.f)("monster/brood-spawn/move.png", -1, 4, true, MOVE_FRAMES);
    currentSprite = moveSprite.get();
}

void Broodling::explode()
{
    // Set before the early return, so that a client's copy dies too, without making a blast.
    dead = true;
    if (level == nullptr || isClientSide)
        return;
    auto blast = std::make_shared<SpellEntity>(
        SpellEntity::EXPLOSION, team, getCenterX() - 16.f, getCenterY() - 16.f, false, shared_from_this());
    // The blast hurts what stands near but leaves the rock as it is.
    blast->breaksTiles = false;
    std::shared_ptr<Entity> added = blast;
    level->addEntity(added);
}

void Broodling::step()
{
    // The explosion comes one step after the last unit is spent: life 1 becomes 0 here, and the
    // next step takes the other branch. One that is already dead by then does not explode.
    if (life > 0) {
        if (life == LIFE_STEPS && level != nullptr && !isClientSide)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, SQUISHY_SOUND);
        --life;
        if (life == TIRED_AT)
            speed = TIRED_SPEED;
    } else if (!dead) {
        explode();
    }
    if (shakeTimer > 0)
        --shakeTimer;
    if (dead) {
        shakeTimer = 0;
        collidesWithEntities = false;
        solid = false;
    } else {
        walk();
    }

    vy += getGravity();
    if (onGround)
        vx *= 0.9f;
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    lastVx = vx;

    updateSprite();
    updateHitCooldowns();
    Monster::step();
}

void Broodling::walk()
{
    if (!onGround)
        return;
    // Both the wall flag and the last step's movement must point the way it faces; being pushed
    // against a wall behind it does not turn it.
    if (facingLeft && hitWallLeft && lastVx < 0.f)
        facingLeft = false;
    else if (!facingLeft && hitWallRight && lastVx > 0.f)
        facingLeft = true;
    const float d = facingLeft ? -1.f : 1.f;
    vx += 0.1f * d;
    // The cap also forces the direction: facing right at vx -3, the push gives -2.9, which is over
    // a speed of 1 and becomes +1. A slower backward drift is worn down by 0.1 a step.
    if (std::fabs(vx) >= speed)
        vx = d * speed;

    if (trailTimer > 0) {
        --trailTimer;
        return;
    }
    // Set to 20 and counted down to 0 before the next fire, so fires come every 21 steps on the
    // ground; the count stands still in the air.
    trailTimer = TRAIL_STEPS;
    if (level == nullptr || isClientSide)
        return;
    auto fire = std::make_shared<SpellEntity>(
        SpellEntity::FIRE_WALK, team, getCenterX() - 5.f, y + height - 2.f, false, shared_from_this());
    std::shared_ptr<Entity> added = fire;
    level->addEntity(added);
}

void Broodling::interpolate()
{
    x += vx;
    y += vy;
    updateSprite();
    updateHitCooldowns();
}

EntityState& Broodling::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    state.flags = 0;
    creature::FlagWriter(state.flags).bit(facingLeft).bit(hurtToggle).byte(3, shakeTimer);
    return state;
}

void Broodling::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, "Broodling::setEntityState", refusalLogged))
        return;
    Unit::setEntityState(state);
    creature::FlagReader bits(state.flags);
    facingLeft = bits.bit();
    hurtToggle = bits.bit();
}

void Broodling::updateSprite()
{
    if (!moveSprite)
        return;
    shakeOffset = shakeTimer > 0 ? 2.f * randomFloat() - 1.f : 0.f;
    currentSprite = moveSprite.get();
    creature::placeSprite(*moveSprite, *this, brightness);
    // Placed at the top of the box, shaken sideways after a hit.
    moveSprite->setPosition(getCenterX() + shakeOffset, y);
}

void Broodling::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

void Broodling::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit || other->team == team || hitCooldowns.count(other) != 0)
        return;
    if (level == nullptr || !creature::dealsHitsTo(*this, *other))
        return;
    // Remainders of 0 to 4 spread the damage two either way: a bonus of 5 gives 3 to 7.
    const int damage = strengthBonus + randomInt() % 5 - 2;
    DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), info);
    hitCooldowns[other] = CONTACT_COOLDOWN;
}

int Broodling::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, SQUISHY_SOUND);
        // A killing hit adds ten: 8 damage counts as 5 and gives 15, while a survived 3 gives 3.
        const int count = std::min(info.damage, 5) + (dead ? 10 : 0);
        creature::addBurst(*this, 0, count);
    }
    hurtToggle = !hurtToggle;
    shakeTimer = SHAKE_STEPS;
    return 1;
}

std::string Broodling::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "gone";
    else if (!onGround)
        text << "falling";
    else
        text << "walking " << (facingLeft ? "left" : "right") << ", life " << life;
    return text.str();
}
