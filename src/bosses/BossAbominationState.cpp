// The abomination on the network: the state the authority sends, and what a client's copy makes of it. Only the
// boss travels; each peer grows, throws and lets go of its own tendrils by the path and floating bits.

#include "bosses/BossAbomination.h"

#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/ReceivedState.h"

#include <algorithm>

namespace {

constexpr const char* LOG_NAME = "BossAbomination::setEntityState";

constexpr std::uint32_t BIT_DEAD = 1u << 0;
constexpr std::uint32_t BIT_PATH_EMPTY = 1u << 1;
constexpr std::uint32_t BIT_FLOATING = 1u << 2;
constexpr std::uint32_t BIT_FACING_LEFT = 1u << 3;
constexpr std::uint32_t BIT_ACTIVATED = 1u << 4;
// Tendril states take two bits each below the count's byte.
constexpr std::size_t STATE_SLOTS = 12;

std::uint32_t byteOf(std::int32_t value)
{
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}

} // namespace

EntityState& BossAbomination::getEntityState()
{
    // A copy reports the bits it shows: the ones it was sent.
    const bool pathEmpty = isClientSide ? remotePathEmpty : path.empty();
    const bool floating = isClientSide ? remoteFloating : countAnchoredTendrils() > 0;
    std::uint32_t word0 = (dead ? BIT_DEAD : 0u) | (pathEmpty ? BIT_PATH_EMPTY : 0u) | (floating ? BIT_FLOATING : 0u)
        | (facingLeft ? BIT_FACING_LEFT : 0u) | (activated ? BIT_ACTIVATED : 0u);
    word0 |= byteOf(hurtTimer) << 16;
    word0 |= (static_cast<std::uint32_t>(summonTimer) & 0xFFu) << 24;
    std::uint32_t word1 = byteOf(static_cast<std::int32_t>(tendrils.size())) << 24;
    for (std::size_t i = 0; i < tendrils.size() && i < STATE_SLOTS; ++i)
        word1 |= (static_cast<std::uint32_t>(tendrils[i].state) & 3u) << (2 * i);
    EntityState& state = Unit::getEntityState();
    state.flags = word0;
    state.flags2 = word1;
    state.flags3 = static_cast<std::uint32_t>(ballCount);
    return state;
}

void BossAbomination::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    // The counters the authority sends stay within what it ever sets.
    const auto balls = static_cast<std::int64_t>(state.flags3);
    const auto summon = static_cast<std::int64_t>(state.flags >> 24);
    const auto hurtSteps = static_cast<std::int64_t>((state.flags >> 16) & 0xFFu);
    if (!creature::acceptsEnum(balls - MIN_BALLS, MAX_BALLS - MIN_BALLS + 1, LOG_NAME, "ball count - 2", refusalLogged)
        || !creature::acceptsEnum(summon, SUMMON_STEPS + 1, LOG_NAME, "chant steps", refusalLogged)
        || !creature::acceptsEnum(hurtSteps, HURT_STEPS + 1, LOG_NAME, "hurt steps", refusalLogged))
        return;
    Unit::setEntityState(state);
    dead = (state.flags & BIT_DEAD) != 0;
    remotePathEmpty = (state.flags & BIT_PATH_EMPTY) != 0;
    remoteFloating = (state.flags & BIT_FLOATING) != 0;
    facingLeft = (state.flags & BIT_FACING_LEFT) != 0;
    if ((state.flags & BIT_ACTIVATED) != 0)
        activate();
    summonTimer = static_cast<std::int32_t>(summon);
    hurtTimer = static_cast<std::int32_t>(hurtSteps);
    ballCount = static_cast<std::int32_t>(balls);
    // The client's level shows the fight until the boss is dead.
    if (dead && level != nullptr)
        if (const std::shared_ptr<Entity> me = weak_from_this().lock())
            level->removeActiveBoss(me);
    awaitingFirstState = false;
}

void BossAbomination::interpolate()
{
    if (dead) {
        stepDeath();
    } else {
        if (remotePathEmpty) {
            for (Tendril& tendril : tendrils)
                if (tendril.state != Tendril::GROWING)
                    letGo(tendril);
        } else {
            for (Tendril& tendril : tendrils)
                if (tendril.state == Tendril::SLACK)
                    throwTendril(tendril);
        }
        boss::revealAround(*this);
        updateTendrils();
    }
    x += vx;
    y += vy;
    updateSprite();
}
