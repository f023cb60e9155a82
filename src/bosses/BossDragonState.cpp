// The baby dragon on the network: the state the authority sends, and what a client's copy makes of it between
// states.

#include "bosses/BossDragon.h"

#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "resources/gfx/Sprite.h"

#include <bit>
#include <cmath>

namespace {

constexpr const char* LOG_NAME = "BossDragon::setEntityState";
// The dive's smoke.
constexpr int EMBER_PARTICLE = 5;

} // namespace

EntityState& BossDragon::getEntityState()
{
    std::uint32_t flags = 0;
    creature::FlagWriter(flags)
        .bit(dead)
        .bit(activated)
        .bit(onGround)
        .running(stunTimer)
        .running(recoverTimer)
        .bit(climbing)
        .bit(divePrep)
        .bit(diving)
        .bit(firing)
        .bit(facingLeft)
        .bit(wounded)
        .bit(flyingToMaster)
        .bit(masterGlide)
        .bit(master != nullptr)
        .bit(bounces);
    EntityState& state = Unit::getEntityState();
    state.flags = flags;
    state.flags2 = (static_cast<std::uint32_t>(divePrepCount) << 24) | (static_cast<std::uint32_t>(climbCount) << 16)
        | (static_cast<std::uint32_t>(volleyCount) << 8) | static_cast<std::uint32_t>(shotAnimCount);
    state.flags3 = static_cast<std::uint32_t>(master ? master->netId : -1);
    state.flags4 = diveImpactCount;
    state.flags5 = std::bit_cast<std::uint32_t>(flightTargetX);
    state.flags6 = std::bit_cast<std::uint32_t>(flightTargetY);
    return state;
}

void BossDragon::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    const float targetX = std::bit_cast<float>(state.flags5);
    const float targetY = std::bit_cast<float>(state.flags6);
    // The copy glides towards the flight point: one far off the level would carry it, and the dive's smoke, there.
    if (!creature::acceptsPlace(*this, targetX, targetY, LOG_NAME, "a flight point", refusalLogged))
        return;
    Unit::setEntityState(state);
    creature::FlagReader bits(state.flags);
    dead = bits.bit();
    activated = bits.bit();
    onGround = bits.bit();
    bits.running(stunTimer);
    bits.running(recoverTimer);
    climbing = bits.bit();
    divePrep = bits.bit();
    const bool nowDiving = bits.bit();
    firing = bits.bit();
    facingLeft = bits.bit();
    const bool nowWounded = bits.bit();
    flyingToMaster = bits.bit();
    masterGlide = bits.bit();
    const bool hasMaster = bits.bit();
    bounces = bits.bit();
    // A dive that begins may hit again.
    if (nowDiving && !diving)
        hitDone = false;
    diving = nowDiving;
    if (nowWounded != wounded) {
        wounded = nowWounded;
        applyWingPace();
        speed = wounded ? WOUNDED_SPEED : BASE_SPEED;
    }
    if (dead)
        depth = 1;
    flightTargetX = targetX;
    flightTargetY = targetY;
    takeCounters(state.flags2, static_cast<std::uint8_t>(state.flags4), awaitingFirstState);
    awaitingFirstState = false;

    if (!hasMaster || level == nullptr)
        return;
    const auto masterId = static_cast<std::int32_t>(state.flags3);
    if (master && master->netId == masterId)
        return;
    const std::shared_ptr<Entity> found = level->getEntityByNetId(masterId);
    if (!found || !found->isUnit) {
        // An id that names no unit (gone, unknown, or another kind of entity) leaves the master as it was.
        if (creature::firstReport("BossDragon: no unit to follow with net id", masterId)) {
            LOG(L_WARNING) << LOG_NAME << ": no unit with net id " << masterId << " to follow";
        }
        return;
    }
    // The received flight and position stand; only the link, the team and the look are new.
    const float keptX = x;
    const float keptY = y;
    const bool keptFlight = flyingToMaster;
    const bool keptGlide = masterGlide;
    master.reset();
    setMaster(std::static_pointer_cast<Unit>(found));
    x = keptX;
    y = keptY;
    flyingToMaster = keptFlight;
    masterGlide = keptGlide;
    flightTargetX = targetX;
    flightTargetY = targetY;
}

void BossDragon::takeCounters(std::uint32_t packed, std::uint8_t impacts, bool first)
{
    const auto prep = static_cast<std::uint8_t>(packed >> 24);
    const auto climbs = static_cast<std::uint8_t>(packed >> 16);
    const auto volleys = static_cast<std::uint8_t>(packed >> 8);
    const auto spits = static_cast<std::uint8_t>(packed);
    // A copy that has just joined takes the counters as they stand: nothing it missed is replayed.
    if (!first && flyingSprite) {
        if (impacts != diveImpactCount)
            dive(true);
        if (climbs != climbCount || prep != divePrepCount)
            diveSprite->resetAnimation();
        if (volleys != volleyCount)
            flyingSprite->resetAnimation();
        if (spits != shotAnimCount)
            volleySprite->resetAnimation();
    }
    divePrepCount = prep;
    climbCount = climbs;
    volleyCount = volleys;
    shotAnimCount = spits;
    diveImpactCount = impacts;
}

void BossDragon::interpolate()
{
    collidesWithTiles = !flyingToMaster;
    collidesWithEntities = !flyingToMaster && !dead;
    alwaysLit = flyingToMaster;
    ++stepCounter;
    if (flyingToMaster) {
        stepMasterFlight();
        updateSprite();
        return;
    }
    if (diving)
        for (int i = 0; i < 3; ++i)
            localParticle(sf::Vector2f(x + randomFloat() * width, y + randomFloat() * height), EMBER_PARTICLE);
    if (!dead && !activated)
        snore();
    recordTrail();
    x += vx;
    vx *= 0.9f;
    y += vy;
    playWingFlap();
    updateSprite();
}
