// The behemoth on the network: the state the authority sends, and what a client's copy does between states.

#include "bosses/BossBehemoth.h"

#include "base/Log.h"
#include "bosses/BehemothHand.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"

#include <bit>

namespace {

constexpr const char* LOG_NAME = "BossBehemoth::setEntityState";

// The first flag word: five bits, then the fade length, the fade counter and the stagger as bytes 1 to 3.
constexpr std::uint32_t BIT_DEAD = 1u << 0;
constexpr std::uint32_t BIT_HURT = 1u << 1;
constexpr std::uint32_t BIT_AWAKE = 1u << 2;
constexpr std::uint32_t BIT_FIRST_FIST = 1u << 3;
constexpr std::uint32_t BIT_SECOND_FIST = 1u << 4;

using boss::lowByte;

std::uint32_t netIdOf(const std::shared_ptr<BehemothHand>& fist)
{
    return static_cast<std::uint32_t>(fist ? fist->netId : -1);
}

} // namespace

EntityState& BossBehemoth::getEntityState()
{
    std::uint32_t flags = 0;
    flags |= dead ? BIT_DEAD : 0u;
    flags |= hurtToggle ? BIT_HURT : 0u;
    flags |= awake ? BIT_AWAKE : 0u;
    flags |= fists[0] ? BIT_FIRST_FIST : 0u;
    flags |= fists[1] ? BIT_SECOND_FIST : 0u;
    flags |= lowByte(fadeLength, 8) | lowByte(fadeCounter, 16) | lowByte(stunTimer, 24);
    EntityState& state = Unit::getEntityState();
    state.flags = flags;
    state.flags2 = std::bit_cast<std::uint32_t>(anchor.x);
    state.flags3 = std::bit_cast<std::uint32_t>(anchor.y);
    state.flags4 = netIdOf(fists[0]);
    state.flags5 = netIdOf(fists[1]);
    return state;
}

void BossBehemoth::setEntityState(const EntityState& state)
{
    const sf::Vector2f receivedAnchor(std::bit_cast<float>(state.flags2), std::bit_cast<float>(state.flags3));
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged)
        || !creature::acceptsPlace(*this, receivedAnchor.x, receivedAnchor.y, LOG_NAME, "an anchor", refusalLogged))
        return;
    const std::int32_t receivedLength = static_cast<std::int32_t>((state.flags >> 8) & 0xffu);
    // The fade is worked out as a share of its length: a length of 0 cannot be one.
    if (!creature::acceptsEnum(receivedLength - 1, 255, LOG_NAME, "a fade length less one", refusalLogged))
        return;
    boss::takeFirstState(*this);
    Unit::setEntityState(state);
    const std::uint32_t flags = state.flags;
    dead = (flags & BIT_DEAD) != 0;
    hurtToggle = (flags & BIT_HURT) != 0;
    awake = (flags & BIT_AWAKE) != 0;
    fadeLength = receivedLength;
    fadeCounter = static_cast<std::int32_t>((flags >> 16) & 0xffu);
    stunTimer = static_cast<std::int32_t>((flags >> 24) & 0xffu);
    anchor = receivedAnchor;

    // A fist is taken only when its id names one of the behemoth's fists; otherwise the one held stays.
    const std::uint32_t fistBits[2] = { BIT_FIRST_FIST, BIT_SECOND_FIST };
    const std::uint32_t fistIds[2] = { state.flags4, state.flags5 };
    for (std::size_t i = 0; i < 2; ++i) {
        if ((flags & fistBits[i]) == 0 || level == nullptr)
            continue;
        const auto id = static_cast<std::int32_t>(fistIds[i]);
        if (fists[i] && fists[i]->netId == id)
            continue;
        const std::shared_ptr<Entity> found = level->getEntityByNetId(id);
        if (found && found->type == EntityType::BEHEMOTH_HAND) {
            if (auto fist = std::dynamic_pointer_cast<BehemothHand>(found)) {
                fists[i] = fist;
                continue;
            }
        }
        if (creature::firstReport("BossBehemoth: no fist with net id", id)) {
            LOG(L_WARNING) << LOG_NAME << ": net id " << id << " names no behemoth's fist; the fist held stays";
        }
    }
}

void BossBehemoth::interpolate()
{
    if (dead) {
        stunTimer = 0;
        collidesWithEntities = false;
        solid = false;
        vy = DYING_SINK;
        if (fadeCounter >= fadeLength) {
            vx = 0.f;
            vy = 0.f;
            removeWhenDead = true;
        }
    } else if (awake) {
        revealAround();
        checkClapHits();
    }
    // The box follows the anchor between states, so the head stays on the body.
    placeBody();
    anchor += sf::Vector2f(vx, vy);
    updateSprite();
    updateStormSound();
}
