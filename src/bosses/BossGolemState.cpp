// The mushroom golem on the network: the state the authority sends, and what a client's copy makes of it between
// states.
#include "bosses/BossGolem.h"

#include "bosses/BossKit.h"
#include "combat/Weapon.h"
#include "monsters/ReceivedState.h"
#include "resources/gfx/Sprite.h"

#include <bit>
#include <cmath>

namespace {

constexpr const char* LOG_NAME = "BossGolem::setEntityState";

// Flag word 1: single bits, then the roll phase (2 bits), the stun timer's low byte and the action (3 bits).
enum Bit : int {
    BIT_DEAD = 0,
    BIT_ON_GROUND = 1,
    BIT_FACING_LEFT = 2,
    BIT_HURT_TOGGLE = 4,
    BIT_WALL_LEFT = 6,
    BIT_WALL_RIGHT = 7,
    BIT_APEX_REACHED = 8,
};
// Bits 19 and 20, enough for the four phases.
constexpr int ROLL_PHASE_SHIFT = 19;
// Bits 21 to 28. A longer stun loses its high part: 300 steps would arrive as 44.
constexpr int STUN_SHIFT = 21;
// The top three bits, so the reader can shift the word down without a mask.
constexpr int ACTION_SHIFT = 29;
// Flag word 3: the one-shot counters.
constexpr int THROW_SHIFT = 8;
constexpr int SMASH_SHIFT = 16;
constexpr int LANDING_SHIFT = 24;

using boss::bitOf;
using boss::hasBit;

// For the word 0x00030200, a shift of 8 gives 2 and a shift of 16 gives 3.
std::uint8_t byteAt(std::uint32_t word, int shift)
{
    return static_cast<std::uint8_t>((word >> shift) & 0xFFu);
}

} // namespace

// Fills in the state object the base class hands out by reference. The bit layout must match what
// setEntityState() reads.
EntityState& BossGolem::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    state.flags = bitOf(dead, BIT_DEAD) | bitOf(onGround, BIT_ON_GROUND) | bitOf(facingLeft, BIT_FACING_LEFT)
        | bitOf(hurtToggle, BIT_HURT_TOGGLE) | bitOf(hitWallLeft, BIT_WALL_LEFT) | bitOf(hitWallRight, BIT_WALL_RIGHT)
        | bitOf(leapApexReached, BIT_APEX_REACHED) | ((static_cast<std::uint32_t>(rollPhase) & 3u) << ROLL_PHASE_SHIFT)
        | ((static_cast<std::uint32_t>(stunTimer) & 0xFFu) << STUN_SHIFT)
        | ((static_cast<std::uint32_t>(action) & 7u) << ACTION_SHIFT);
    // The float's bits are sent as they are, so the angle arrives without rounding.
    state.flags2 = std::bit_cast<std::uint32_t>(rollAngle);
    // The counters are widened before the shift; a landing count of 128 or more would otherwise
    // overflow a signed int.
    state.flags3 = (std::uint32_t { throwCount } << THROW_SHIFT) | (std::uint32_t { smashCount } << SMASH_SHIFT)
        | (std::uint32_t { landingCount } << LANDING_SHIFT);
    state.flags4 = 0;
    state.flags5 = 0;
    state.flags6 = 0;
    return state;
}

void BossGolem::setEntityState(const EntityState& state)
{
    const std::uint32_t f = state.flags;
    const float angle = std::bit_cast<float>(state.flags2);
    const auto receivedAction = static_cast<std::int32_t>(f >> ACTION_SHIFT);
    // The checks come before anything is stored, so a refused state leaves the copy as it was.
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged)
        || !creature::acceptsFinite(angle, LOG_NAME, "a roll angle", refusalLogged)
        || !creature::acceptsEnum(receivedAction, GOLEM_ACTION_COUNT, LOG_NAME, "the action", refusalLogged))
        return;
    // A copy that has just joined takes the counters as they stand: nothing it missed is replayed.
    const bool first = boss::takeFirstState(*this);
    Unit::setEntityState(state);

    const auto receivedPhase = static_cast<std::int32_t>((f >> ROLL_PHASE_SHIFT) & 3u);
    // This block compares the received action and phase with the old ones, so it must run before
    // the fields are overwritten below.
    if (rollSprite) {
        if (receivedAction != action) {
            if (receivedAction == GOLEM_JUMP) {
                jumpSprite->resetAnimation();
                jumpSprite->setPaused(true);
            } else if (receivedAction == GOLEM_ROLL) {
                // A leap that turns into a roll is a landing, so the sheet runs backwards to
                // uncurl; a fresh roll plays forwards.
                rollSprite->reversed = action == GOLEM_LEAP;
                rollSprite->resetAnimation();
                resetTrail();
            } else if (receivedAction == GOLEM_LEAP) {
                rollSprite->reversed = false;
                // The leap is flown as a closed ball, the last frame of the curl.
                rollSprite->setFrame(rollSprite->getFrameCount() - 1);
            }
        }
        // The uncurl is accepted too, because the braking may begin and end between two states.
        if (rollPhase == ROLL_ROLLING && (receivedPhase == ROLL_BRAKING || receivedPhase == ROLL_UNCURL)) {
            rollSprite->reversed = true;
            bounces = false;
        }
    }

    dead = hasBit(f, BIT_DEAD);
    onGround = hasBit(f, BIT_ON_GROUND);
    facingLeft = hasBit(f, BIT_FACING_LEFT);
    hurtToggle = hasBit(f, BIT_HURT_TOGGLE);
    hitWallLeft = hasBit(f, BIT_WALL_LEFT);
    hitWallRight = hasBit(f, BIT_WALL_RIGHT);
    leapApexReached = hasBit(f, BIT_APEX_REACHED);
    rollPhase = receivedPhase;
    stunTimer = static_cast<std::int32_t>((f >> STUN_SHIFT) & 0xFFu);
    action = receivedAction;
    rollAngle = angle;
    if (dead)
        cancelWeapons(true);

    const std::uint8_t throws = byteAt(state.flags3, THROW_SHIFT);
    const std::uint8_t smashes = byteAt(state.flags3, SMASH_SHIFT);
    const std::uint8_t landings = byteAt(state.flags3, LANDING_SHIFT);
    // Counters are compared for difference, not order, so the wrap from 255 to 0 still counts.
    // Several attacks between two states are replayed as one.
    if (!first) {
        if (smashes != smashCount) {
            // A swing still running on the copy is not restarted.
            if (const std::shared_ptr<Weapon> weapon = smashWeapon.lock(); weapon && !weapon->attacking) {
                if (smashSprite)
                    smashSprite->resetAnimation();
                startSmash();
            }
        }
        if (throws != throwCount) {
            // Here the copy counts its own wind-up, in the stepThrow() call of interpolate().
            throwWindup = THROW_WINDUP_STEPS;
            if (smashSprite)
                smashSprite->resetAnimation();
            startThrow();
            if (const std::shared_ptr<Weapon> weapon = throwWeapon.lock())
                weapon->facingLeft = facingLeft;
        }
        if (landings != landingCount)
            stompLanding();
    }
    // Stored after the replays, because stompLanding() raises its counter itself; the authority's
    // number must win, or the next state would look like a new landing.
    throwCount = throws;
    smashCount = smashes;
    landingCount = landings;
}

void BossGolem::interpolate()
{
    updateCollisionFlags();
    if (dead) {
        depth = -1;
        const bool over = getDeathCountdownBlink() == 2 || stepDeathCountdown();
        if (!over) {
            updateSprite();
            return;
        }
    }
    // Goes before stepWeapons(), as on the authority, so the wind-up can hold the swing back.
    if (action == GOLEM_THROW)
        stepThrow(nullptr);
    stepWeapons();
    updateHitCooldowns();
    // The copy coasts on its last received velocity, with no gravity or drag applied here; the
    // next state corrects it.
    x += vx;
    y += vy;
    updateSprite();
    if (action == GOLEM_ROLL) {
        // The same turn as in stepRoll(), so the ball keeps spinning between states until a
        // received angle replaces this one.
        rollAngle = std::fmod(rollAngle + vx * 10.f, 360.f);
        if (rollAngle < 0.f)
            rollAngle += 360.f;
    } else if (action == GOLEM_LEAP && !leapApexReached) {
        const float turn = std::hypot(vx, vy) * 10.f;
        rollAngle += vx < 0.f ? -turn : turn;
    }
    // Recorded after the move, so the newest point is where the copy stands now.
    recordTrail();
    if (!dead)
        boss::revealAround(*this);
}
