/*
 * Moves a small animal through idling, running, fleeing and swimming by means of countdown timers.
 * In step(), act() picks the steering, then speed limit, gravity and water drag are applied and
 * the sprite is chosen. The state travels as a row of flag bits, from which setEntityState()
 * rebuilds the timers as plain "running or not" values. Between states, interpolate() only carries
 * the copy along its velocity.
 */
#include "monsters/Rat.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/System/Vector2.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Frames of the sheets whose count is left to the picture.
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;

// Values a running counter takes on a client, where only "above 0" travels.
constexpr std::int32_t TIMER_ON_CLIENT = 10;
// interpolate() lowers no timer, so these values hold until the next state replaces them.
constexpr std::int32_t HURT_ON_CLIENT = 5;

using tiles::tileOf;

} // namespace

Rat::Rat(float x, float y)
    : SpriteCreature(x, y, EntityType::RAT, WIDTH, HEIGHT)
{
    isCreature = true;
    solid = false;
    removeWhenDead = false;
    targetable = false;
    spikeImmune = true;
    charmImmune = true;
    goldMin = 0;
    goldMax = 0;
    initSprites();
}

Rat::~Rat() = default;

void Rat::initSprites()
{
    // A rat that is already scared keeps its higher speed when this runs again; its hit points are
    // refilled.
    speed = scared ? SCARED_SPEED : SPEED;
    hp = maxHp = 5.f * hpMultiplier;
}

void Rat::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // shared_from_this() needs a shared_ptr that already owns the rat, so the sprites are made
    // here and not in the constructor.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    auto make = [&](const char* file, int frames, bool loop) {
        auto sprite = std::make_unique<Sprite>(file, 24, 24, frames, 6, 0.f, 10.f, loop, false, owner);
        return sprite;
    };
    deadSprite = make("monster/rat/dead.png", -1, false);
    hurtSprite = make("monster/rat/hurt.png", -1, false);
    idleSprites[0] = make("monster/rat/idle_1.png", 5, true);
    idleSprites[1] = make("monster/rat/idle_2.png", 5, true);
    idleSprites[2] = make("monster/rat/idle_3.png", 5, true);
    jumpSprite = make("monster/rat/jump.png", 2, false);
    runSprite = make("monster/rat/run.png", 4, true);
    creature::fitSheet(*deadSprite, DEAD_FRAMES);
    creature::fitSheet(*hurtSprite, HURT_FRAMES);
    currentSprite = idleSprites[0].get();
    facingLeft = randomInt() % 2 != 0;
}

void Rat::pickIdle()
{
    idleTimer = randomInt() % 181 + 60;
    idlePose = randomInt() % 3 + 1;
}

// Hurt comes before water, water before running, running before idling. Each branch returns, so
// the timers below it stand still meanwhile.
void Rat::act()
{
    const float direction = facingLeft ? -1.f : 1.f;
    if (hurtTimer > 0) {
        --hurtTimer;
        return;
    }
    if (waterTimer > 0) {
        --waterTimer;
        vx += 0.06f * direction;
        // The speed has to be zeroed along with the turn: step() derives the facing from any speed
        // above 0.05 and would turn the rat back to the wall. The next push of 0.06 already agrees
        // with the new facing.
        if (facingWall()) {
            vx = 0.f;
            runTimer = 0;
            facingLeft = !facingLeft;
        }
        // Out of the water with a hop at the end of the scurry.
        if (inWater && waterTimer == 0)
            vy = -1.5f;
        return;
    }
    // A scared rat's runTimer counts on below zero. That ends nothing, since pickIdle() is skipped
    // for it.
    if (runTimer != 0 || scared) {
        --runTimer;
        bool turned = false;
        if (onGround) {
            vx += 0.06f * direction;
            if (facingWall()) {
                vx = 0.f;
                runTimer = 0;
                facingLeft = !facingLeft;
                turned = true;
            } else if (!onPlatform) {
                // Probes one pixel ahead of the front edge and one below the feet. Facing right at
                // x = 100, y = 75, the point is (111, 81), tile column 6, row 5; if that tile is
                // not solid, the rat hops.
                const float frontX = facingLeft ? x - 1.f : x + width + 1.f;
                const int column = static_cast<int>(frontX / 16.f);
                const int row = static_cast<int>((y + height + 1.f) / 16.f);
                if (level != nullptr && !level->isTileSolid(column, row)) {
                    vy = -2.f;
                    // step() clamps this to speed, so a free rat leaves the edge at 1.1, or at 1.6
                    // when scared.
                    vx = 2.f * direction;
                }
            }
        }
        if ((runTimer == 0 || turned) && !scared)
            pickIdle();
        return;
    }
    // idleTimer starts at 1, so a new rat left alone begins its first run, of 60 to 100 steps,
    // after a single idle step.
    if (idleTimer > 0) {
        --idleTimer;
        vx *= onGround ? 0.75f : 0.9f;
        if (idleTimer == 0)
            runTimer = randomInt() % 41 + 60;
    }
}

void Rat::step()
{
    if (dead) {
        isCarryable = true;
        vy += getGravity();
        if (onGround)
            vx *= 0.7f;
    } else {
        isCarryable = false;
        act();
    }
    // Below this threshold the facing stays as act() left it, so a rat at rest does not flicker
    // between sides.
    if (std::fabs(vx) > 0.05f)
        facingLeft = vx < -0.05f;
    // While held, the rat does not move itself by its velocity.
    if (!isHeld()) {
        vx = std::clamp(vx, -speed, speed);
        vy += getGravity();
        if (inWater) {
            vx *= 0.9f;
            // Armed again only after running out, so a rat that stays in water hops once every 40
            // steps unless a hit pauses the count.
            if (waterTimer == 0)
                waterTimer = WATER_STEPS;
            if (vy > 0.f)
                vy *= 0.5f;
        }
        x += vx;
        y += vy;
    }
    updateSprite();
    Monster::step();
}

void Rat::interpolate()
{
    x += vx;
    y += vy;
    vy += getGravity();
    updateSprite();
}

// The order of the bits is the format: setEntityState() reads them back in the same sequence, so a
// flag added or moved here has to change there too. Pose 3 has no bit of its own; it is sent as
// neither 1 nor 2.
EntityState& Rat::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    state.flags = 0;
    creature::FlagWriter(state.flags)
        .bit(dead)
        .bit(facingLeft)
        .bit(inWater)
        .bit(onGround)
        .bit(hurtToggle)
        .running(idleTimer)
        .running(runTimer)
        .running(hurtTimer)
        .running(waterTimer)
        .bit(idlePose == 1)
        .bit(idlePose == 2)
        .bit(scared)
        .bit(isHeld())
        .bit(isCarryable);
    return state;
}

void Rat::setEntityState(const EntityState& state)
{
    // Checked before anything is assigned, so a refused state changes nothing but refusalLogged.
    if (!creature::acceptsState(*this, state, "Rat::setEntityState", refusalLogged))
        return;
    // A held copy skips the received place and speed but still reads the flags below.
    if (!isHeld())
        Unit::setEntityState(state);
    creature::FlagReader bits(state.flags);
    dead = bits.bit();
    facingLeft = bits.bit();
    inWater = bits.bit();
    onGround = bits.bit();
    hurtToggle = bits.bit();
    idleTimer = bits.bit() ? TIMER_ON_CLIENT : 0;
    runTimer = bits.bit() ? TIMER_ON_CLIENT : 0;
    hurtTimer = bits.bit() ? HURT_ON_CLIENT : 0;
    waterTimer = bits.bit() ? TIMER_ON_CLIENT : 0;
    // Both bits are read before the choice. Reading them inside the conditional would skip the
    // second one for pose 1 and shift every flag after it.
    const bool poseOne = bits.bit();
    const bool poseTwo = bits.bit();
    idlePose = poseOne ? 1 : poseTwo ? 2 : 3;
    scared = bits.bit();
    const bool carried = bits.bit();
    // The server no longer reports the rat as carried, so the copy is let go. This state's place
    // was skipped above; the next state brings it.
    if (isHeld() && !carried)
        setPickedUp(std::weak_ptr<Unit>());
    isCarryable = bits.bit();
}

void Rat::updateSprite()
{
    // runSprite is the last one setLevel() makes, so once it is set the others exist as well.
    if (!runSprite)
        return;
    // The clamp keeps the array index within 0 to 2 whatever idlePose holds.
    Sprite* chosen = idleSprites[std::clamp(idlePose, 1, 3) - 1].get();
    if (dead) {
        chosen = deadSprite.get();
    } else if (hurtTimer > 0) {
        chosen = hurtSprite.get();
    } else if (waterTimer > 0) {
        chosen = runSprite.get();
    } else if (!onGround) {
        chosen = jumpSprite.get();
        chosen->setFrame(vy > 0.f ? 1 : 0);
    } else if (runTimer != 0 || scared) {
        // A frightened rat runs without rest; a copy learns it from the scared bit, not from a running timer.
        chosen = runSprite.get();
    }
    currentSprite = chosen;
    // Swimming, the nose points the way it climbs or sinks.
    chosen->setRotation(!dead && inWater ? (facingLeft ? 1.f : -1.f) * vy * -10.f : 0.f);
    creature::placeSprite(*chosen, *this, brightness);
}

int Rat::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    // Only a result of 1 frightens the rat; any other goes back to the caller with timers and
    // speed untouched.
    if (result != 1)
        return result;
    scared = true;
    speed = SCARED_SPEED;
    hurtTimer = HURT_STEPS;
    if (level != nullptr && !isClientSide) {
        creature::addBurst(*this, 0, 3);
    }
    // Flipped and not set, so each such hit changes the replicated bit, even while hurtTimer is
    // still running.
    hurtToggle = !hurtToggle;
    return result;
}

// Tests in the same order as act(). Fleeing comes before running because a scared rat's runTimer
// may be zero or negative.
std::string Rat::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "body";
    else if (hurtTimer > 0)
        text << "hurt " << hurtTimer;
    else if (waterTimer > 0)
        text << "scurrying out of water " << waterTimer;
    else if (scared)
        text << "fleeing";
    else if (runTimer > 0)
        text << "running " << runTimer;
    else
        text << "idle " << idleTimer << " pose " << idlePose;
    return text.str();
}
