// The wisp boss on the network: the state the authority sends, and what a client's copy makes of it between states.

#include "bosses/BossWisp.h"

#include "bosses/BossKit.h"
#include "monsters/ReceivedState.h"
#include "monsters/Wisp.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr const char* LOG_NAME = "BossWisp::setEntityState";
constexpr std::uint32_t DEAD_BIT = 1u << 0;
constexpr std::uint32_t ENGAGED_BIT = 1u << 1;
constexpr int WAKE_SHIFT = 16;
constexpr int DEATH_SHIFT = 24;

using boss::byteAt;

} // namespace

EntityState& BossWisp::getEntityState()
{
    std::uint32_t flags = 0;
    if (dead)
        flags |= DEAD_BIT;
    if (engaged)
        flags |= ENGAGED_BIT;
    flags |= static_cast<std::uint32_t>(std::clamp(wakeTimer, 0, 255)) << WAKE_SHIFT;
    flags |= static_cast<std::uint32_t>(std::clamp(deathTimer, 0, 255)) << DEATH_SHIFT;
    EntityState& state = Unit::getEntityState();
    state.flags = flags;
    state.flags2 = std::bit_cast<std::uint32_t>(orbitRadius);
    state.flags3 = std::bit_cast<std::uint32_t>(orbitWobble);
    state.flags4 = std::bit_cast<std::uint32_t>(orbitSpeed);
    return state;
}

void BossWisp::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    const float radius = std::bit_cast<float>(state.flags2);
    const float wobble = std::bit_cast<float>(state.flags3);
    const float turnSpeed = std::bit_cast<float>(state.flags4);
    // The orbit as the authority keeps it: the radius within its bounds, the pulse within its swing and the speed a
    // share of the full one. Anything else (not a number, an infinity, out of range) is refused whole.
    if (!creature::acceptsFloatIn(
            radius, MIN_ORBIT_RADIUS, MAX_ORBIT_RADIUS, LOG_NAME, "an orbit radius", refusalLogged)
        || !creature::acceptsFloatIn(wobble, -MAX_WOBBLE, MAX_WOBBLE, LOG_NAME, "an orbit pulse", refusalLogged)
        || !creature::acceptsFloatIn(turnSpeed, 0.f, 1.f, LOG_NAME, "an orbit speed", refusalLogged))
        return;
    const std::int32_t wake = byteAt(state.flags, WAKE_SHIFT);
    const std::int32_t dying = byteAt(state.flags, DEATH_SHIFT);
    if (!creature::acceptsEnum(wake, WAKE_STEPS + 1, LOG_NAME, "a wake timer", refusalLogged)
        || !creature::acceptsEnum(dying, DEATH_STEPS + 1, LOG_NAME, "a death timer", refusalLogged))
        return;
    Unit::setEntityState(state);
    dead = (state.flags & DEAD_BIT) != 0;
    engaged = (state.flags & ENGAGED_BIT) != 0;
    wakeTimer = wake;
    deathTimer = dying;
    orbitRadius = radius;
    orbitWobble = wobble;
    orbitSpeed = turnSpeed;
    awaitingFirstState = false;
}

void BossWisp::interpolate()
{
    if (dead) {
        // The authority's body stays where the killing blow found it while it glows.
        collidesWithEntities = false;
        if (deathTimer > 0)
            --deathTimer;
    } else if (engaged && wakeTimer < WAKE_STEPS) {
        ++wakeTimer;
    } else {
        x += vx;
        y += vy;
    }
    updateSprite();
    std::erase_if(wispFamiliars, [](const std::shared_ptr<Entity>& entry) {
        return !entry || entry->level == nullptr || entry->type != EntityType::WISP;
    });
    // The orbiting wisps move halfway to their places on the orbit each step; their angles come in their own
    // states.
    for (const std::shared_ptr<Wisp>& wisp : familiars()) {
        if (!wisp->orbiting || wisp->dead)
            continue;
        const sf::Vector2f at = orbitPoint(*wisp) - sf::Vector2f(Wisp::SIZE / 2.f, Wisp::SIZE / 2.f);
        wisp->x += (at.x - wisp->x) / 2.f;
        wisp->y += (at.y - wisp->y) / 2.f;
    }
}
