// A behemoth's fist on the network: the state the authority sends, and what a client's copy does between states.

#include "bosses/BehemothHand.h"

#include "bosses/BossKit.h"
#include "monsters/ReceivedState.h"

#include <bit>

namespace {

constexpr const char* LOG_NAME = "BehemothHand::setEntityState";

// The first flag word: bit 0 stays clear; the after-clap timer and the stagger ride in bytes 2 and 3.
constexpr std::uint32_t BIT_DEAD = 1u << 1;
constexpr std::uint32_t BIT_FACING_LEFT = 1u << 2;
constexpr std::uint32_t BIT_CLAPPING = 1u << 3;
constexpr std::uint32_t BIT_SLAMMING = 1u << 4;
constexpr std::uint32_t BIT_HURT = 1u << 5;
constexpr std::uint32_t BIT_LANDING = 1u << 6;
// Bit 7 is skipped and bits 11 to 15 stay clear, so the flags end below the two timer bytes.
constexpr std::uint32_t BIT_PUNCHING = 1u << 8;
constexpr std::uint32_t BIT_TILES = 1u << 9;
constexpr std::uint32_t BIT_SOLID = 1u << 10;

using boss::lowByte;

} // namespace

EntityState& BehemothHand::getEntityState()
{
    std::uint32_t flags = 0;
    flags |= dead ? BIT_DEAD : 0u;
    flags |= facingLeft ? BIT_FACING_LEFT : 0u;
    flags |= clapping ? BIT_CLAPPING : 0u;
    flags |= slamming ? BIT_SLAMMING : 0u;
    flags |= hurtToggle ? BIT_HURT : 0u;
    flags |= landingToggle ? BIT_LANDING : 0u;
    flags |= punching ? BIT_PUNCHING : 0u;
    flags |= collidesWithTiles ? BIT_TILES : 0u;
    flags |= solid ? BIT_SOLID : 0u;
    // With afterClapTimer at 60 (0x3C) and stunTimer at 30 (0x1E) these two bytes add 0x1E3C0000
    // to the word.
    flags |= lowByte(afterClapTimer, 16) | lowByte(stunTimer, 24);
    EntityState& state = Unit::getEntityState();
    // Written after Unit's call has filled the state, so these four words hold the fist's own
    // values whatever it put there.
    state.flags = flags;
    state.flags2 = std::bit_cast<std::uint32_t>(fade);
    state.flags3 = std::bit_cast<std::uint32_t>(facing.x);
    state.flags4 = std::bit_cast<std::uint32_t>(facing.y);
    return state;
}

void BehemothHand::setEntityState(const EntityState& state)
{
    // Decoded into locals first: a refused state returns before any member changes, and a NaN fade
    // never reaches the alpha computation, where clamping would not remove it.
    const float receivedFade = std::bit_cast<float>(state.flags2);
    const sf::Vector2f receivedFacing(std::bit_cast<float>(state.flags3), std::bit_cast<float>(state.flags4));
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged)
        || !creature::acceptsFinite(
            { receivedFade, receivedFacing.x, receivedFacing.y }, LOG_NAME, "a fade or facing", refusalLogged))
        return;
    boss::takeFirstState(*this);
    Unit::setEntityState(state);
    const std::uint32_t flags = state.flags;
    dead = (flags & BIT_DEAD) != 0;
    // A broken fist takes no part in the collision pass until it is brought back.
    collidesWithEntities = !dead;
    facingLeft = (flags & BIT_FACING_LEFT) != 0;
    const bool nowClapping = (flags & BIT_CLAPPING) != 0;
    // A clap that begins lands anew.
    if (nowClapping && !clapping)
        clapLanded = false;
    // Stored only after the test above, which needs the old value to see a clap begin. clapLanded
    // itself is not sent.
    clapping = nowClapping;
    slamming = (flags & BIT_SLAMMING) != 0;
    hurtToggle = (flags & BIT_HURT) != 0;
    landingToggle = (flags & BIT_LANDING) != 0;
    punching = (flags & BIT_PUNCHING) != 0;
    collidesWithTiles = (flags & BIT_TILES) != 0;
    solid = (flags & BIT_SOLID) != 0;
    afterClapTimer = static_cast<std::int32_t>((flags >> 16) & 0xffu);
    stunTimer = static_cast<std::int32_t>((flags >> 24) & 0xffu);
    fade = receivedFade;
    // Only the target direction arrives; drawnDirection is not sent and turns towards it in
    // interpolate(), by at most 0.1 radians a step.
    facing = receivedFacing;
}

void BehemothHand::interpolate()
{
    updateEffects();
    if (!dead) {
        depth = isAttacking() ? ATTACK_DEPTH : RESTING_DEPTH;
        turnTowardsFacing();
    }
    // A slam or clap strikes each unit in the set once, so it must be empty before the next one.
    // Punches rely on hitCooldowns instead.
    if (!slamming && !clapping)
        hitSet.clear();
    // runAi() is not called here, so the velocity stays as last received.
    x += vx;
    y += vy;
    updateSprite();
    updateHitCooldowns();
}
