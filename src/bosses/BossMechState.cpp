// The mech on the network: the state the authority sends, and what a client's copy does between states.

#include "bosses/BossMech.h"

#include "base/Log.h"
#include "bosses/BossKit.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>

namespace {

constexpr const char* LOG_NAME = "BossMech::setEntityState";

// The second flag word: the zap window in the low byte, then five bits.
constexpr std::uint32_t BIT_FACING_LEFT = 1u << 8;
constexpr std::uint32_t BIT_DEAD = 1u << 9;
constexpr std::uint32_t BIT_ENRAGED = 1u << 10;
constexpr std::uint32_t BIT_BEAM = 1u << 11;
constexpr std::uint32_t BIT_SOLID = 1u << 12;

} // namespace

EntityState& BossMech::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    state.flags = static_cast<std::uint32_t>(action);
    std::uint32_t bits = static_cast<std::uint32_t>(std::clamp(zapWindow, 0, 255));
    bits |= facingLeft ? BIT_FACING_LEFT : 0u;
    bits |= dead ? BIT_DEAD : 0u;
    bits |= enraged ? BIT_ENRAGED : 0u;
    bits |= beam ? BIT_BEAM : 0u;
    bits |= solid ? BIT_SOLID : 0u;
    state.flags2 = bits;
    state.flags3 = static_cast<std::uint32_t>(beam ? beam->netId : -1);
    state.flags4 = (static_cast<std::uint32_t>(std::clamp(hurtTimer, 0, 0xffff)) << 16)
        | static_cast<std::uint32_t>(std::clamp(actionTimer, 0, 0xffff));
    return state;
}

void BossMech::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged)
        || !creature::acceptsEnum(
            static_cast<std::int64_t>(state.flags), ACTION_COUNT, LOG_NAME, "an action", refusalLogged))
        return;
    awaitingFirstState = false;
    Unit::setEntityState(state);
    const auto received = static_cast<std::int32_t>(state.flags);
    if (received != action)
        setAction(received, 0);
    const std::uint32_t bits = state.flags2;
    facingLeft = (bits & BIT_FACING_LEFT) != 0;
    dead = (bits & BIT_DEAD) != 0;
    enraged = (bits & BIT_ENRAGED) != 0;
    solid = (bits & BIT_SOLID) != 0;
    zapWindow = std::max(zapWindow, static_cast<std::int32_t>(bits & 0xffu));
    hurtTimer = std::max(hurtTimer, static_cast<std::int32_t>(state.flags4 >> 16));
    actionTimer = static_cast<std::int32_t>(state.flags4 & 0xffffu);
    // A copy counts the mech awake once it acts (it leaves the idle it sleeps in) or has died.
    awake = awake || received != IDLE || dead;

    if ((bits & BIT_BEAM) == 0) {
        beam.reset();
        return;
    }
    if (beam || level == nullptr)
        return;
    const auto id = static_cast<std::int32_t>(state.flags3);
    const std::shared_ptr<Entity> found = level->getEntityByNetId(id);
    if (found && found->type == EntityType::SPELL && std::dynamic_pointer_cast<SpellEntity>(found)) {
        beam = found;
        return;
    }
    // Retried with the next state: the beam may arrive after the mech's state.
    if (creature::firstReport(found ? "BossMech: beam not a spell" : "BossMech: beam missing", id)) {
        LOG(L_WARNING) << LOG_NAME << " Received beam net id " << id
                       << (found ? ", but entity is not of type SpellEntity." : ", but entity is null.");
    }
}

void BossMech::interpolate()
{
    ++stepCounter;
    if (hurtTimer > 0)
        --hurtTimer;
    if (zapWindow > 0)
        --zapWindow;
    ++actionTimer;
    updateEnergySparks();
    vy += getGravity();
    x += vx;
    move(0.f, vy);
    updateSprite();
    if (!dead) {
        crushRiders(true);
        Sprite* spawn = facingLeft ? spawnLeft.get() : spawnRight.get();
        if (action == SPAWN && spawn != nullptr && spawn->isFinished())
            spawn->resetAnimation();
        if (action == BEAM_ATTACK)
            holdBeamFrames();
        boss::revealAround(*this);
    }
    updateHitCooldowns();
    if (beam)
        beam->y = getCenterY() - 4.f;
}
