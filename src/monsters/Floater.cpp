/*
 * Flies a small body around the swarm that owns it and, when ordered, at a victim for a given
 * number of steps. Orders arrive through the functions that installHooks registers: attack stores
 * the target and the timer, and updateMovement then steers at the victim, at the living swarm or,
 * with neither, lets the floater fade out. Both step and interpolate run that movement, so a
 * client's copy flies by itself and setEntityState corrects it. The life timer runs down only
 * while orphaned and also sets the sprite's opacity.
 */
#include "monsters/Floater.h"

#include "base/Random.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/FloaterHooks.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* ATTACK_SOUND = "enemy/actFinal/floater_attack.wav";
constexpr const char* GURGLE_SOUND = "enemy/actFinal/floater_gurgly.wav";
constexpr const char* HURT_SOUND = "enemy/actFinal/floater_hurt.wav";
constexpr const char* DIE_SOUND = "enemy/actFinal/floater_die.wav";

constexpr int HURT_PARTICLE = 28;
constexpr float TWO_PI = 2.f * std::numbers::pi_v<float>;
constexpr float RADIANS_TO_DEGREES = 57.295776f;
// Vectors shorter than this are not divided by their length, so a zero vector stays zero instead
// of turning into NaN.
constexpr float TINY = 1e-9f;
// The timers travel in 16 bits each.
constexpr std::int32_t TIMER_MAX = 0xFFFF;

sf::Vector2f randomHeading()
{
    const float angle = TWO_PI * randomFloat();
    return { std::cos(angle), std::sin(angle) };
}

float lengthOf(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

Floater::Floater(float px, float py)
    : SpriteCreature(px - SIZE / 2.f, py - SIZE / 2.f, EntityType::FLOATER, SIZE, SIZE)
{
    isCreature = true;
    // It passes through walls and floors and is never pushed apart from other bodies.
    solid = false;
    collidesWithTiles = false;
    // In front of every tile layer; only the fluids and the fog cover it.
    depth = 98;
    goldMin = goldMax = 0;
    experienceValue = 0;
    removeWhenDead = true;
    team = 1;
    initSprites();
}

Floater::~Floater() = default;

void Floater::initSprites()
{
    // Without a level, as in the constructor, it counts as not hard, which is why setLevel calls
    // this again. At a multiplier of 1 hp is then 50 in hard mode and 10 otherwise, refilled on
    // every call.
    const bool hard = level != nullptr && level->isHardMode();
    hp = maxHp = (hard ? 50.f : 10.f) * hpMultiplier;
    acceleration = hard ? HARD_ACCELERATION : ACCELERATION;
    topSpeed = TOP_SPEED;
    strengthBonus = static_cast<std::int32_t>(5.f * damageMultiplier);
}

void Floater::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 16, 16);
    flyingSprite = make("monster/last_boss/first/floater_flying.png", -1, 5, true, 6);
    attackingSprite = make("monster/last_boss/first/floater_attacking.png", -1, 5, true, 6);
    currentSprite = flyingSprite.get();
    // The level is stored now: the stat block sees its hard mode.
    initSprites();
    if (newLevel->isHardMode())
        setPalette("lost_wanderer_first_phase", "white");
}

std::shared_ptr<Entity> Floater::liveSwarm() const
{
    // The floater holds its swarm weakly and so does not keep it alive. A swarm that still exists
    // but is dead counts as gone, which orphans the floater.
    std::shared_ptr<Entity> owner = swarm.lock();
    return owner && !owner->dead ? owner : nullptr;
}

// ---- Orders ----

void Floater::attack(std::int32_t steps, const std::shared_ptr<Unit>& newTarget)
{
    // Only an order given while none is running makes the sound and stops the floater, so that it
    // sets out from rest. A repeated order just changes the victim and the time left, keeping the
    // speed.
    if (level != nullptr && attackTimer == 0 && !isClientSide) {
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, ATTACK_SOUND);
        vx = 0.f;
        vy = 0.f;
    }
    target = newTarget;
    attackTimer = steps;
}

// ---- Steering ----

void Floater::steerTowards(sf::Vector2f point)
{
    const sf::Vector2f velocity(vx, vy);
    const float s = lengthOf(velocity);
    const sf::Vector2f d = s >= TINY ? velocity / s : velocity;
    // A little jitter round the body's centre keeps the swarm from moving as one.
    const float r = 1.f + 3.f * randomFloat();
    const float angle = TWO_PI * randomFloat();
    const sf::Vector2f from = getCenter() + sf::Vector2f(std::cos(angle), std::sin(angle)) * r;
    sf::Vector2f u = point - from;
    const float distance = lengthOf(u);
    if (distance >= TINY)
        u /= distance;
    // Close to the point and still moving, it keeps its heading and flies through instead of
    // turning on the spot.
    if (distance < OVERSHOOT_DISTANCE && s > 0.f)
        u = d;
    // Comes after the overshoot rule and overrides it: exactly on the point there is no direction
    // to take, so one is drawn.
    if (distance == 0.f)
        u = randomHeading();
    // Only the length is capped, so the turn survives at full speed. Moving right at 2 with an
    // acceleration of 0.5 straight up gives (2, -0.5), of length 2.06; a topSpeed of 2 scales it
    // to about (1.94, -0.49).
    const sf::Vector2f w = s * d + acceleration * u;
    const float wl = lengthOf(w);
    const sf::Vector2f heading = wl >= TINY ? w / wl : w;
    const float speedNow = std::min(wl, topSpeed);
    vx = speedNow * heading.x;
    vy = speedNow * heading.y;
}

void Floater::updateMovement()
{
    // Counted down before the steering below, so in the step where the order runs out the floater
    // already turns back to its swarm.
    if (attackTimer > 0) {
        --attackTimer;
        if (attackTimer == 0 && !isClientSide && level != nullptr)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, GURGLE_SOUND);
    }
    const sf::Vector2f velocity(vx, vy);
    float s = lengthOf(velocity);
    sf::Vector2f d = s >= TINY ? velocity / s : velocity;

    const std::shared_ptr<Entity> owner = liveSwarm();
    // A victim that dies early sends it back to the swarm, though the timer goes on running.
    if (attackTimer > 0 && target && !target->dead) {
        steerTowards(target->getCenter());
    } else if (owner) {
        steerTowards(owner->getCenter());
    } else {
        // Orphaned: it fades out and leaves without dying (no kill, no sound, no loot).
        if (lifeTimer > 0)
            --lifeTimer;
        else if (!isClientSide)
            dead = true;
        // Only the authority changes the orphan's velocity and ends its life; a copy drifts on at
        // the speed it has and, with its timer at 0, waits to be told. From a standstill the
        // heading is drawn at random, then speed grows by one acceleration a step up to topSpeed.
        if (!isClientSide) {
            if (s == 0.f)
                d = randomHeading();
            s = std::min(s + acceleration, topSpeed);
            vx = s * d.x;
            vy = s * d.y;
        }
    }
    // Sideways speeds up to 0.1 leave the facing alone, so it does not flicker when flying almost
    // straight up or down.
    if (std::fabs(vx) > 0.1f)
        facingLeft = vx < 0.f;
}

void Floater::move()
{
    // Freezing scales the movement, not the stored velocity, so full speed returns as soon as it
    // thaws.
    const float k = frozen ? 0.25f : 1.f;
    x += vx * k;
    y += vy * k;
}

void Floater::step()
{
    updateMovement();
    move();
    updateSprite();
    updateHitCooldowns();
    Monster::step();
}

void Floater::interpolate()
{
    // A client's copy steers itself between two states.
    updateMovement();
    move();
    updateSprite();
    updateHitCooldowns();
}

// ---- Contacts and hits ----

bool Floater::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && other->team == team;
}

void Floater::doCollision(const std::shared_ptr<Entity>& other)
{
    // Touching it does harm only while an attack order runs; circling the swarm it passes over
    // units without effect.
    if (!other || !other->isUnit || other.get() == this || attackTimer <= 0 || frozen)
        return;
    if (hitCooldowns.count(other) != 0)
        return;
    // With a strengthBonus of 5, remainders from 0 to 8 give 1 to 9 damage. A bonus of 2 would
    // start at -2, which is raised to 0.
    const int damage = std::max(0, strengthBonus - 4 + randomInt() % 9);
    // The hit is credited to the living swarm's instigator; an orphan's hit names none.
    const std::shared_ptr<Entity> owner = liveSwarm();
    DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(),
        owner ? owner->getHitInstigator() : nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), info);
    // The victim is spared a while whatever came of the hit.
    hitCooldowns[other] = creature::CONTACT_COOLDOWN;
}

int Floater::hurt(DamageInfo& info)
{
    // Runs first because the burst and the cry below read dead to tell a killing hit from an
    // ordinary one. Results other than 1 show and play nothing.
    const int result = Monster::hurt(info);
    if (result != 1 || level == nullptr || isClientSide)
        return result;
    const float w = altHitboxEnabled ? collisionBox.width : width;
    const float h = altHitboxEnabled ? collisionBox.height : height;
    std::shared_ptr<Entity> burst
        = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(w, h), HURT_PARTICLE, dead ? 15 : 5, 0, false);
    level->addEntity(burst);
    level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, dead ? DIE_SOUND : HURT_SOUND);
    return result;
}

// ---- Replication ----

EntityState& Floater::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    // Clamped before packing, since a larger or negative timer would spill into the other half. An
    // attack of 300 and a life of 600 pack as 300 * 65536 + 600 = 19661400.
    const auto attack = static_cast<std::uint32_t>(std::clamp(attackTimer, 0, TIMER_MAX));
    const auto life = static_cast<std::uint32_t>(std::clamp(lifeTimer, 0, TIMER_MAX));
    out.flags = (attack << 16) | life;
    // -1 stands for no entity and survives the trip through the unsigned word, as the reader casts
    // it back before comparing.
    out.flags2 = static_cast<std::uint32_t>(target ? target->netId : -1);
    const std::shared_ptr<Entity> owner = swarm.lock();
    out.flags3 = static_cast<std::uint32_t>(owner ? owner->netId : -1);
    return out;
}

void Floater::setEntityState(const EntityState& received)
{
    if (!creature::acceptsState(*this, received, "Floater::setEntityState", refusalLogged))
        return;
    // Saved because Unit::setEntityState may replace them, and the pull below starts from where
    // the copy was.
    const float keptX = x;
    const float keptY = y;
    const float keptVx = vx;
    const float keptVy = vy;
    Unit::setEntityState(received);
    if (awaitingFirstState) {
        awaitingFirstState = false;
    } else {
        // Later states pull the copy a quarter of the way, so that its own steering stays smooth.
        x = keptX + (received.x - keptX) * 0.25f;
        // A copy at 100 that receives 108 moves to 102, and the rest of the gap shrinks with the
        // states that follow.
        y = keptY + (received.y - keptY) * 0.25f;
        vx = keptVx + (received.dx - keptVx) * 0.25f;
        vy = keptVy + (received.dy - keptVy) * 0.25f;
    }
    // Read before the timer is overwritten: only the change from 0 to a running order snaps the
    // copy into place, while later states of the same order keep the gentle pull.
    const std::int32_t previousAttack = attackTimer;
    attackTimer = static_cast<std::int32_t>(received.flags >> 16);
    if (attackTimer > 0 && previousAttack == 0) {
        // An order begins where the authority's floater is.
        x = received.x;
        y = received.y;
        vx = received.dx;
        vy = received.dy;
    }
    lifeTimer = static_cast<std::int32_t>(received.flags & 0xFFFFu);
    if (level == nullptr)
        return;
    // Network ids name entities of this level only when they are of the expected kind.
    if (const auto targetId = static_cast<std::int32_t>(received.flags2); targetId != -1) {
        // An id that finds nothing, or something other than a unit, leaves the present target as
        // it is. The isUnit test is also what makes the cast to Unit valid.
        const std::shared_ptr<Entity> found = level->getEntityByNetId(targetId);
        if (found && found->isUnit)
            target = std::static_pointer_cast<Unit>(found);
    }
    if (const auto swarmId = static_cast<std::int32_t>(received.flags3); swarmId != -1) {
        const std::shared_ptr<Entity> found = level->getEntityByNetId(swarmId);
        if (found && found->type == EntityType::SPELL)
            swarm = found;
    }
}

// ---- Drawing ----

void Floater::updateSprite()
{
    if (flyingSprite == nullptr)
        return;
    // A copy may have a running timer before its target is known; it then keeps the flying sheet.
    currentSprite = attackTimer > 0 && target ? attackingSprite.get() : flyingSprite.get();
    Sprite& sprite = *currentSprite;
    sprite.setFlipped(facingLeft);
    // It tilts along its path.
    const float rise = facingLeft ? -vy : vy;
    // Using the size of vx keeps the tilt between -90 and 90 degrees, as the flip already handles
    // left and right. Flying left with vx -1 and vy 1, rise is -1 and the tilt -45. At rest it is
    // level.
    const float rotation = (vx == 0.f && rise == 0.f) ? 0.f : std::atan2(rise, std::fabs(vx)) * RADIANS_TO_DEGREES;
    sprite.setRotation(rotation);
    // Half of LIFE_STEPS left gives 0.5, drawn as an alpha of 127. The clamp matters because a
    // received timer can exceed LIFE_STEPS, and the product must fit in 8 bits.
    const float alpha = std::clamp(static_cast<float>(lifeTimer) / static_cast<float>(LIFE_STEPS), 0.f, 1.f);
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(static_cast<std::uint8_t>(alpha * 255.f));
    sprite.setPosition(getCenterX(), getCenterY());
    sprite.setPaused(frozen);
    sprite.animate();
}

std::string Floater::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else if (attackTimer > 0)
        text << "attacking " << attackTimer;
    else if (liveSwarm())
        text << "idle";
    else
        text << "orphaned " << lifeTimer;
    return text.str();
}

// ---- The swarm's hooks ----

void Floater::installHooks()
{
    FloaterHooks hooks;
    // Only creates the floater and ties it to its owner; adding it to a level is left to the
    // caller.
    hooks.make = [](float px, float py, const std::shared_ptr<Entity>& owner) -> std::shared_ptr<Entity> {
        auto floater = std::make_shared<Floater>(px, py);
        floater->swarm = owner;
        return floater;
    };
    hooks.isFree = [](const Entity& entity) {
        return entity.type == EntityType::FLOATER && static_cast<const Floater&>(entity).isFree();
    };
    hooks.orderAttack = [](Entity& entity, int steps, const std::shared_ptr<Entity>& victim) {
        // The type is checked before the cast to Floater, and an order without a unit as victim is
        // dropped silently, leaving any running attack untouched.
        if (entity.type != EntityType::FLOATER || !victim || !victim->isUnit)
            return;
        static_cast<Floater&>(entity).attack(steps, std::static_pointer_cast<Unit>(victim));
    };
    FloaterHooks::set(std::move(hooks));
}
