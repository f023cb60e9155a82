// The plant boss on the network: the state the authority sends, what a client's copy makes of it between states,
// and the vines a copy learns of from their own states.
#include "bosses/BossSpriggan.h"

#include "base/Log.h"
#include "bosses/BossKit.h"
#include "combat/Grapple.h"
#include "monsters/ReceivedState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* LOG_NAME = "BossSpriggan::setEntityState";

// Flag word 1.
constexpr int BIT_DEAD = 0;
constexpr int BIT_ENRAGED = 1;
constexpr int BIT_ON_GROUND = 3;
constexpr int BIT_FACING_LEFT = 4;
constexpr int BIT_HURT_TOGGLE = 5;
constexpr int BIT_VINES = 6;
constexpr int BIT_RECOIL = 7;
constexpr int STUN_SHIFT = 24;
// A copy's second queue entry lasts until the next state replaces it.
constexpr std::int32_t SECOND_ENTRY_COUNT = 600;
// The front actions between these hold vines (a copy keeps the vines it knows of while one runs).
constexpr std::int32_t FIRST_VINE_ACTION = 8;
constexpr std::int32_t LAST_VINE_ACTION = 16;

using boss::bitOf;
using boss::hasBit;

// A signed count in 16 bits, held to their range.
std::uint32_t packShort(std::int32_t value)
{
    return static_cast<std::uint32_t>(
        static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(value, -32768, 32767))));
}

std::int32_t unpackShort(std::uint32_t bits)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFFu));
}

// A copy's vine list joins a vine whose state names the boss as its owner.
void adoptVineOf(Unit& owner, const std::shared_ptr<Grapple>& vine)
{
    if (owner.type != EntityType::BOSS_SPRIGGAN)
        return;
    if (auto* boss = dynamic_cast<BossSpriggan*>(&owner))
        boss->adoptVine(vine);
}

} // namespace

void BossSpriggan::installHooks()
{
    Grapple::setOwnerJoined(&adoptVineOf);
}

EntityState& BossSpriggan::getEntityState()
{
    const bool holdsVines = isClientSide ? hasVines : !vines.empty();
    std::uint32_t flags = bitOf(dead, BIT_DEAD) | bitOf(enraged, BIT_ENRAGED) | bitOf(onGround, BIT_ON_GROUND)
        | bitOf(facingLeft, BIT_FACING_LEFT) | bitOf(hurtToggle, BIT_HURT_TOGGLE) | bitOf(holdsVines, BIT_VINES)
        | bitOf(std::fabs(recoilAngle) > 10.f, BIT_RECOIL);
    flags |= static_cast<std::uint32_t>(std::clamp(stunTimer, 0, 255)) << STUN_SHIFT;
    std::uint32_t actions = 0;
    std::int32_t count = 0;
    if (!actionQueue.empty()) {
        actions = static_cast<std::uint32_t>(actionQueue.front().first) & 0xFFu;
        count = actionQueue.front().second;
        if (actionQueue.size() >= 2)
            actions |= (static_cast<std::uint32_t>(actionQueue[1].first) & 0xFFu) << 8;
    }
    EntityState& state = Unit::getEntityState();
    state.flags = flags;
    state.flags2 = actions;
    state.flags3 = packShort(count) | (packShort(cooldown) << 16);
    return state;
}

void BossSpriggan::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    const auto front = static_cast<std::int32_t>(state.flags2 & 0xFFu);
    const auto second = static_cast<std::int32_t>((state.flags2 >> 8) & 0xFFu);
    if (!isKnownAction(front) || !isKnownAction(second)) {
        if (!refusalLogged) {
            refusalLogged = true;
            LOG(L_ERROR) << LOG_NAME << ": refused a state with the action " << (isKnownAction(front) ? second : front)
                         << " it does not have";
        }
        return;
    }
    boss::takeFirstState(*this);
    Unit::setEntityState(state);
    const std::uint32_t f = state.flags;
    dead = hasBit(f, BIT_DEAD);
    enraged = hasBit(f, BIT_ENRAGED);
    onGround = hasBit(f, BIT_ON_GROUND);
    facingLeft = hasBit(f, BIT_FACING_LEFT);
    hurtToggle = hasBit(f, BIT_HURT_TOGGLE);
    hasVines = hasBit(f, BIT_VINES);
    if (hasBit(f, BIT_RECOIL) && std::fabs(recoilAngle) < 10.f)
        recoilAngle = facingLeft ? -45.f : 45.f;
    stunTimer = static_cast<std::int32_t>(f >> STUN_SHIFT);
    while (actionQueue.size() < 2)
        actionQueue.emplace_back(SPRIGGAN_WAIT, 1);
    if (actionQueue.front().first != front) {
        shotsFired = 0;
        vinesLaunched = 0;
        actionSteps = 0;
        lastAction = actionQueue.front().first;
    }
    actionQueue[0] = Entry(front, unpackShort(state.flags3));
    actionQueue[1] = Entry(second, SECOND_ENTRY_COUNT);
    cooldown = std::max(0, unpackShort(state.flags3 >> 16));
    if (dead) {
        depth = 1;
        collidesWithEntities = false;
    }
}

void BossSpriggan::interpolate()
{
    if (!dead)
        boss::revealAround(*this);
    if (cooldown > 0)
        --cooldown;
    ++stepCounter;
    vy += getGravity();
    if (inWater)
        vy = std::min(vy, 1.f);
    x += vx;
    y += vy;
    const std::int32_t action = frontAction();
    if (hasVines)
        pullTowardVines();
    else if (action < FIRST_VINE_ACTION || action > LAST_VINE_ACTION)
        vines.clear();
    if (onGround)
        vx *= 0.94f;
    if (stunTimer > 0)
        --stunTimer;
    if (action != SPRIGGAN_NEEDLES && recoilAngle != 0.f) {
        recoilAngle *= 0.8f;
        if (std::fabs(recoilAngle) < 10.f)
            recoilAngle = 0.f;
    }
    // The aim's needles grow on every copy alike: they follow the steps of the aim alone.
    if (action == SPRIGGAN_AIM)
        chargeAim();
    else
        aimCharges.fill(0.f);
    updateSprite();
    Monster::step();
    ++actionSteps;
}
