/*
 * Runs a hovering mech that blows itself up, as a state machine going from HOVER through ALERT and
 * CHASE to DETONATE, with RUSH as a detour opened by heavy damage. On the authority step runs the
 * machine, moves the body by vx and vy and then damps them; homeIn steers those same fields. A
 * client copy runs interpolate instead, moving by the velocity it holds and taking its state
 * number from setEntityState. Both paths call updateSprite, which chooses the sheet and position
 * that draw uses.
 */
#include "monsters/FlyingMech.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderStates.hpp>

#include <cmath>
#include <sstream>

namespace {

constexpr int SHEET_FRAMES = 6;
constexpr float CHASE_PULL = 0.3f;
constexpr float CHASE_SPEED = 1.7f;
constexpr float RUSH_PULL = 0.26f;
constexpr float RUSH_SPEED = 2.2f;
// Applied once per step to both axes; an unsteered drift halves in about 99 steps.
constexpr float DAMPING = 0.993f;

} // namespace

FlyingMech::FlyingMech(float x, float y)
    : Monster(x, y, EntityType::FLYING_MECH, WIDTH, HEIGHT)
{
    acidImmune = true;
    initSprites();
}

FlyingMech::~FlyingMech() = default;

// Sets numbers and loads no sheets, which setLevel does. With a multiplier of 1 the mech has 33
// hit points, or 66 in new game plus.
void FlyingMech::initSprites()
{
    const float f = hpMultiplier;
    hp = maxHp = (newGamePlus ? 66.f : 33.f) * f;
    armor = newGamePlus ? 4 : 2;
    fireResistance = coldResistance = electricResistance = 1;
    poisonResistance = 4;
}

void FlyingMech::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 32, 32);
    flyingSprite = make("monster/flying_mech/flying.png", -1, 5, true, SHEET_FRAMES);
    alertSprite = make("monster/flying_mech/flying_alert.png", -1, 3, true, SHEET_FRAMES);
    detonatingSprite = make("monster/flying_mech/detonating.png", -1, 5, true, SHEET_FRAMES);
    currentSprite = flyingSprite.get();
}

// ---- The authority's step ----

void FlyingMech::step()
{
    ++stepCounter;
    // A hit-stun holds the state machine (not the drift); a rushing mech ignores it until it detonates.
    if (stunTimer > 0 && state != RUSH)
        --stunTimer;
    else
        runState();
    if (onPlatform && vy > 0.f)
        y += 2.f;
    float speedX = vx;
    if (creditsMode) {
        speedX = 1.5f;
        facingLeft = false;
    }
    x += speedX;
    y += vy;
    // Damping follows the move, so this step travels at the undamped speed and the next one starts
    // from the slower value.
    vx = speedX * DAMPING;
    vy *= DAMPING;
    revealAround();
    updateSprite();
    Monster::step();
}

void FlyingMech::runState()
{
    const float bob = std::sin(static_cast<float>(stepCounter) * 0.1f);
    switch (state) {
    case HOVER:
        // Assigned rather than added, so the hover swings between -1/3 and 1/3 in a cycle of about
        // 63 steps and cannot build up speed.
        vy = bob / 3.f;
        requestRetarget(240.f, true, {});
        if (target && canSeeTarget(target, 6)) {
            seesStealth = true;
            state = ALERT;
            if (level != nullptr && !isClientSide)
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, ALERT_SOUND);
        }
        break;
    case ALERT:
        // The target is not tested again here, so an alert that has begun leads to the chase even
        // if the target slips out of sight.
        if (++stateTimer >= ALERT_STEPS) {
            state = CHASE;
            stateTimer = 0;
        }
        break;
    case CHASE:
        if (target) {
            homeIn(CHASE_PULL, CHASE_SPEED);
            const sf::Vector2f d = target->getCenter() - getCenter();
            // The distance is the sum of both axes, not the straight line: offsets of 10 and 5
            // give 15 and set it off, while 10 and 10 give 20 and do not.
            if (std::fabs(d.x) + std::fabs(d.y) < 16.f) {
                state = DETONATE;
                stateTimer = 0;
            }
            // Added after homeIn has capped the speed, so the total can pass the cap by up to
            // 0.05.
            vy += bob * 0.05f;
        }
        break;
    case RUSH:
        // The fuse burns whether or not there is a target; there is no proximity test.
        if (++rushTimer > RUSH_FUSE) {
            state = DETONATE;
            stateTimer = 0;
        }
        if (target) {
            homeIn(RUSH_PULL, RUSH_SPEED);
            vy += bob * 0.05f;
        }
        break;
    case DETONATE:
        // RUSH does not count stunTimer down, so a stun left over from it is waited out before
        // this braking and countdown begin.
        vx *= 0.8f;
        vy *= 0.8f;
        // The comparison is strict: with 15 as the limit, the blast comes on the 16th step spent
        // here.
        if (++stateTimer > DETONATE_STEPS)
            detonate();
        break;
    default:
        break;
    }
}

// Reads target without a check, so callers test it first. From rest on dry ground, a chase towards
// a target straight to the side gains 0.3 a step, less damping, and meets the 1.7 cap on the sixth
// step.
void FlyingMech::homeIn(float pull, float cap)
{
    sf::Vector2f d = target->getCenter() - getCenter();
    const float length = std::hypot(d.x, d.y);
    // On top of the target there is no direction to normalise; skipping the division avoids
    // dividing by zero.
    if (length >= 1e-9f)
        d /= length;
    vx += pull * d.x;
    vy += pull * d.y;
    // In water this lift equals the chase pull, so a target straight below gives no net pull and
    // one straight above gives 0.6. It comes before the cap, which therefore still holds.
    if (state == CHASE && inWater)
        vy -= 0.3f;
    const float speed = std::hypot(vx, vy);
    if (speed > cap) {
        vx *= cap / speed;
        vy *= cap / speed;
    }
}

void FlyingMech::revealAround()
{
    if (level == nullptr)
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::DISC;
    reveal.px = getCenterX();
    reveal.py = getCenterY();
    reveal.radius = 2.f;
    reveal.visit = true;
    level->revealEvents.push_back(reveal);
}

void FlyingMech::detonate()
{
    // Set before the authority test, so a client copy is marked dead too although it makes no
    // blast.
    dead = true;
    removeWhenDead = true;
    // The blast is the authority's; a client sees the explosion the server makes.
    if (level == nullptr || isClientSide)
        return;
    const sf::Vector2f centre = getCenter();
    std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(centre, 512, 10, 15.f);
    level->addEntity(shake);
    auto blast = std::make_shared<SpellEntity>(
        SpellEntity::EXPLOSION, 2, centre.x - 16.f, centre.y - 16.f, false, shared_from_this());
    std::shared_ptr<Entity> added = blast;
    level->addEntity(added);
    blast->breaksTiles = false;
    // Equal bounds leave no spread, so the blast's damage is fixed at 33.
    blast->minDamage = EXPLOSION_DAMAGE;
    blast->maxDamage = EXPLOSION_DAMAGE;
}

// ---- Hits ----

int FlyingMech::hurt(DamageInfo& info)
{
    // Remembered before the base class applies the damage, so that onDeath runs for the killing
    // hit and not for a later one.
    const bool wasDead = dead;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    if (dead) {
        if (!wasDead)
            onDeath(false);
        // A killed mech always goes off.
        if (dead)
            detonate();
    } else if (hp < maxHp / 2.f && state != RUSH && state != DETONATE) {
        // With 33 hit points at most the limit is 16.5: 16 left starts the rush, 17 does not. The
        // rush can start from HOVER with no target, and then the mech merely drifts while its fuse
        // burns.
        state = RUSH;
    }
    return result;
}

// ---- Client copy ----

void FlyingMech::interpolate()
{
    // Advances neither the state machine nor the damping; the state number changes here only
    // through setEntityState.
    ++stepCounter;
    x += vx;
    y += vy;
    revealAround();
    updateSprite();
}

EntityState& FlyingMech::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    out.flags = static_cast<std::uint32_t>(state);
    return out;
}

void FlyingMech::setEntityState(const EntityState& received)
{
    // Both checks come before the first write, so a refused state leaves the copy as it was.
    if (!creature::acceptsState(*this, received, "FlyingMech::setEntityState", refusalLogged))
        return;
    if (!creature::acceptsEnum(
            received.flags, STATE_COUNT, "FlyingMech::setEntityState", "the state", stateRefusalLogged))
        return;
    state = static_cast<std::int32_t>(received.flags);
    Unit::setEntityState(received);
}

// ---- Drawing ----

void FlyingMech::updateSprite()
{
    if (!flyingSprite)
        return;
    Sprite* sprite = flyingSprite.get();
    // A negative value means no shake and no random draws; 0 still draws but moves nothing.
    float jitter = -1.f;
    switch (state) {
    case ALERT:
        // The sheet names do not follow the state names: ALERT shows the detonating sheet, and the
        // three states after it show the alert sheet.
        sprite = detonatingSprite.get();
        break;
    case CHASE:
        sprite = alertSprite.get();
        jitter = 0.f;
        break;
    case RUSH:
        sprite = alertSprite.get();
        // Grows with the fuse: at 35 of 70 steps the factor is 1.5, and at the end it is 3.
        jitter = static_cast<float>(rushTimer) * 3.f / static_cast<float>(RUSH_FUSE);
        break;
    case DETONATE:
        sprite = alertSprite.get();
        jitter = 5.f;
        break;
    default:
        break;
    }
    currentSprite = sprite;
    creature::placeSprite(*sprite, *this, brightness);
    if (jitter >= 0.f) {
        // The shake of a primed mech; the two draws happen even while it is still.
        const float r1 = randomFloat();
        // Two separate statements fix the order of the draws, which C++ leaves open for function
        // arguments.
        const float r2 = randomFloat();
        const sf::Vector2f at = sprite->getPosition();
        sprite->setPosition(at.x + (r1 - 0.5f) * jitter, at.y + (r2 * 0.2f - 0.1f) * jitter);
    }
}

void FlyingMech::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (state == RUSH && rushTimer > 0) {
        // The fuse glows brighter as it burns.
        const sf::Color colour = currentSprite->getColor();
        const float share = std::min(1.f, static_cast<float>(rushTimer) / static_cast<float>(RUSH_FUSE));
        currentSprite->setAlpha(static_cast<std::uint8_t>(share * static_cast<float>(colour.a)));
        for (int i = 0; i < 3; ++i)
            currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
        currentSprite->setAlpha(255);
    } else if (state == DETONATE) {
        const sf::Vector2f at = currentSprite->getPosition();
        for (const float shift : { -1.f, 1.f }) {
            currentSprite->setPosition(at.x + shift, at.y);
            currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
        }
        // Put back so that the sideways glow copies do not shift the next draw.
        currentSprite->setPosition(at);
    }
}

std::string FlyingMech::describeState() const
{
    static const char* const NAMES[STATE_COUNT] = { "hovering", "alert", "chasing", "rushing", "detonating" };
    std::ostringstream text;
    // The range test guards the array index, since state is a plain integer.
    text << (state >= 0 && state < STATE_COUNT ? NAMES[state] : "unknown");
    if (state == ALERT || state == DETONATE)
        text << " " << stateTimer;
    else if (state == RUSH)
        text << " " << rushTimer;
    if (stunTimer > 0)
        text << " stunned " << stunTimer;
    return text.str();
}
