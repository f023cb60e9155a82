// The undead dragon on the network: the state the authority sends, and what a client's copy makes of it between
// states.

#include "bosses/BossZombieDragon.h"

#include "base/Log.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/ReceivedState.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr const char* LOG_NAME = "BossZombieDragon::setEntityState";
// BossZombieDragonAi.cpp holds the same number for the authority's smoke; change both together.
constexpr int SMOKE_PARTICLE = 55;

using boss::bitOf;
using boss::hasBit;

} // namespace

EntityState& BossZombieDragon::getEntityState()
{
    // Packs the state into two words of flags and two raw floats, and setEntityState must unpack
    // the same bits. Reading has a side effect: the one-shot marks are cleared, so a second call
    // before the next step would return a state without them.
    const auto attackFrame = static_cast<std::uint32_t>(attackSprite ? attackSprite->getFrame() : 0);
    std::uint32_t word0 = bitOf(dead, 0) | bitOf(onGround, 1) | bitOf(activated, 2) | bitOf(facingLeft, 3)
        | bitOf(solid, 4) | bitOf(startEvent, 5) | bitOf(attackResetEvent, 6) | bitOf(smokeEvent, 7);
    // Thirteen bits, 8 to 20, so the count stops at 8191 instead of spilling into the action above
    // it.
    word0 |= (static_cast<std::uint32_t>(std::clamp(actionStep, 0, 0x1FFF)) & 0x1FFFu) << 8;
    word0 |= (static_cast<std::uint32_t>(action) & 7u) << 21;
    // Eight bits hold up to 255, enough for the longest attack of 240 steps. The mask wraps
    // instead of clamping: a timer of 300 would arrive as 44.
    word0 |= (static_cast<std::uint32_t>(std::max(actionTimer, 0)) & 0xFFu) << 24;
    std::uint32_t word1 = bitOf(fireEvent, 0) | bitOf(chargeEvent, 1) | bitOf(attackOpenEvent, 2)
        | bitOf(attackFrameEvent, 3) | bitOf(hurtToggle, 4) | bitOf(crashEvent, 5);
    word1 |= word0 & (3u << 6);
    word1 |= (attackFrame & 0xFFu) << 8;
    word1 |= (static_cast<std::uint32_t>(std::clamp(stunTimer, 0, 0xFF))) << 24;
    EntityState& state = Unit::getEntityState();
    state.flags = word0;
    state.flags2 = word1;
    // The bits of the float travel unchanged, so the copy gets exactly the same direction.
    state.flags3 = std::bit_cast<std::uint32_t>(diveX);
    state.flags4 = std::bit_cast<std::uint32_t>(diveY);
    // The marks travel once.
    startEvent = attackResetEvent = smokeEvent = fireEvent = chargeEvent = false;
    attackOpenEvent = attackFrameEvent = crashEvent = false;
    return state;
}

void BossZombieDragon::setEntityState(const EntityState& state)
{
    // All checks stand before the first assignment, so a refused state leaves the copy as it was.
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    const std::uint32_t word0 = state.flags;
    const std::uint32_t word1 = state.flags2;
    // Three bits can carry 0 to 7, but only 0 to 3 are attacks, hence the check that follows.
    const auto receivedAction = static_cast<std::int32_t>(word0 >> 21 & 7u);
    if (!creature::acceptsEnum(receivedAction, ACTION_COUNT, LOG_NAME, "attack", refusalLogged))
        return;
    const float receivedX = std::bit_cast<float>(state.flags3);
    const float receivedY = std::bit_cast<float>(state.flags4);
    // A dive direction is a unit vector or none.
    if (!std::isfinite(receivedX) || !std::isfinite(receivedY) || std::fabs(receivedX) > 1.01f
        || std::fabs(receivedY) > 1.01f) {
        // The flag is shared with the two checks above, so one refusal of any kind silences the
        // later ones.
        if (!refusalLogged) {
            refusalLogged = true;
            LOG(L_ERROR) << LOG_NAME << ": refused a state with a dive direction that is no direction";
        }
        return;
    }
    Unit::setEntityState(state);
    dead = hasBit(word0, 0);
    onGround = hasBit(word0, 1);
    activated = hasBit(word0, 2);
    facingLeft = hasBit(word0, 3);
    solid = hasBit(word0, 4);
    // A mark already waiting is kept until the copy has replayed it.
    startEvent = startEvent || hasBit(word0, 5);
    attackResetEvent = attackResetEvent || hasBit(word0, 6);
    smokeEvent = smokeEvent || hasBit(word0, 7);
    actionStep = static_cast<std::int32_t>(word0 >> 8 & 0x1FFFu);
    action = receivedAction;
    actionTimer = static_cast<std::int32_t>(word0 >> 24);
    fireEvent = hasBit(word1, 0);
    chargeEvent = hasBit(word1, 1);
    attackOpenEvent = attackOpenEvent || hasBit(word1, 2);
    hurtToggle = hasBit(word1, 4);
    crashEvent = crashEvent || hasBit(word1, 5);
    stunTimer = static_cast<std::int32_t>(word1 >> 24);
    // The frame is applied on arrival, not kept for interpolate(), and only when marked. Otherwise
    // the copy's own animation runs on.
    if (hasBit(word1, 3) && attackSprite)
        attackSprite->setFrame(static_cast<int>(word1 >> 8 & 0xFFu));
    diveX = receivedX;
    diveY = receivedY;
    // Death overrides the solid bit read above, so a corpse does not block or collide on the copy.
    if (dead) {
        collidesWithEntities = false;
        solid = false;
    }
}

void BossZombieDragon::interpolate()
{
    if (!dead) {
        boss::revealAround(*this);
        // The start is replayed first because it may mark the attack animation as finished; the
        // reset and the open jaws after it must have the last word.
        if (startEvent && attackSprite)
            replayStart();
        if (attackResetEvent && attackSprite)
            attackSprite->resetAnimation();
        if (attackOpenEvent && attackSprite)
            attackSprite->setFinished(false);
        if (smokeEvent && level != nullptr) {
            const sf::Vector2f centre = getCenter();
            level->addParticle(centre.x + (facingLeft ? -24.f : 24.f), centre.y - 8.f, SMOKE_PARTICLE, 0, false);
        }
        if (crashEvent)
            crash();
    }
    // Cleared even when the dragon is dead or a sprite is missing, so an old mark is not replayed
    // in a later step.
    startEvent = attackResetEvent = attackOpenEvent = smokeEvent = crashEvent = false;
    fireEvent = chargeEvent = false;
    // Both speeds are noted before the move, matching the values the copy moves by in this step.
    lastVx = vx;
    previousVy = vy;
    x += vx;
    y += vy;
    updateSprite();
    updateHitCooldowns();
}
