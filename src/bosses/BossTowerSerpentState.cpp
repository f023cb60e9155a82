// The serpent on the network: what each of its objects sends, how a client's copy takes it apart (every number,
// kind, index and link checked) and how the copy moves its body between states.
#include "bosses/BossTowerSerpent.h"

#include "base/Log.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/ReceivedState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr const char* LOG_NAME = "BossTowerSerpent::setEntityState";
constexpr float CLIENT_REVEAL_RADIUS = 2.f;
// A copy shows the smoke of a death whose length it does not know until the server says it is over.
constexpr int RECEIVED_DEATH_STEPS = 999;
// How far a linked segment's copy may stray from the server's before it is put back, in pixels.
constexpr float STRAY_LIMIT = 8.f;

constexpr std::uint32_t BIT_DEAD = 1u << 0;
constexpr std::uint32_t BIT_SMOKE = 1u << 1;
constexpr std::uint32_t BIT_HEAD = 1u << 2;
constexpr std::uint32_t BIT_BITING = 1u << 3;
constexpr std::uint32_t BIT_FACING_LEFT = 1u << 4;
constexpr std::uint32_t BIT_PREVIOUS = 1u << 5;
constexpr std::uint32_t BIT_NEXT = 1u << 6;
constexpr std::uint32_t BIT_FREE_BODY = 1u << 8;
constexpr std::uint32_t BIT_SOLID = 1u << 9;
constexpr std::uint32_t BIT_COLLIDES = 1u << 10;
constexpr std::uint32_t BIT_ENGAGED = 1u << 11;
constexpr std::uint32_t BIT_LUNGING = 1u << 12;
constexpr std::uint32_t BIT_CHARGING = 1u << 13;
constexpr int INDEX_SHIFT = 24;
constexpr std::uint32_t INDEX_MASK = 0x1fu;
constexpr int KIND_SHIFT = 29;
constexpr std::uint32_t KIND_MASK = 0x7u;
constexpr std::uint32_t NO_LINK = 0xffffffffu;

} // namespace

EntityState& BossTowerSerpent::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    const auto h = head.lock();
    const auto front = previous.lock();
    const auto behind = next.lock();
    std::uint32_t word = 0;
    word |= dead ? BIT_DEAD : 0u;
    word |= deathTimer > 0 ? BIT_SMOKE : 0u;
    word |= isHead ? BIT_HEAD : 0u;
    word |= biting ? BIT_BITING : 0u;
    word |= facingLeft ? BIT_FACING_LEFT : 0u;
    word |= front ? BIT_PREVIOUS : 0u;
    word |= behind ? BIT_NEXT : 0u;
    word |= freeBody ? BIT_FREE_BODY : 0u;
    word |= solid ? BIT_SOLID : 0u;
    word |= collidesWithEntities ? BIT_COLLIDES : 0u;
    word |= activated ? BIT_ENGAGED : 0u;
    word |= lunging ? BIT_LUNGING : 0u;
    word |= chargeTimer > 0 ? BIT_CHARGING : 0u;
    word |= (static_cast<std::uint32_t>(std::clamp(segmentIndex, 0, SEGMENT_COUNT)) & INDEX_MASK) << INDEX_SHIFT;
    word |= (static_cast<std::uint32_t>(segmentKind) & KIND_MASK) << KIND_SHIFT;
    out.flags = word;
    out.flags2 = h ? static_cast<std::uint32_t>(h->netId) : NO_LINK;
    out.flags3 = front ? static_cast<std::uint32_t>(front->netId) : NO_LINK;
    out.flags4 = behind ? static_cast<std::uint32_t>(behind->netId) : NO_LINK;
    const float angle = heading.x == 0.f && heading.y == 0.f ? 0.f : std::atan2(heading.y, heading.x);
    out.flags5 = std::bit_cast<std::uint32_t>(angle);
    out.flags6 = static_cast<std::uint32_t>(segmentIndex);
    return out;
}

bool BossTowerSerpent::copyPlacesItself() const
{
    return !isHead && !previous.expired();
}

void BossTowerSerpent::setEntityState(const EntityState& received)
{
    const std::uint32_t word = received.flags;
    const std::int64_t index = (word >> INDEX_SHIFT) & INDEX_MASK;
    const std::int64_t kind = (word >> KIND_SHIFT) & KIND_MASK;
    const float angle = std::bit_cast<float>(received.flags5);
    constexpr float LARGEST_ANGLE = std::numbers::pi_v<float> + 0.001f;
    if (!creature::acceptsState(*this, received, LOG_NAME, refusalLogged)
        || !creature::acceptsEnum(index, SEGMENT_COUNT + 1, LOG_NAME, "the segment index", refusalLogged)
        || !creature::acceptsEnum(kind, SEGMENT_KIND_COUNT, LOG_NAME, "the segment kind", refusalLogged)
        || !creature::acceptsFloatIn(angle, -LARGEST_ANGLE, LARGEST_ANGLE, LOG_NAME, "the heading", refusalLogged))
        return;

    const sf::Vector2f position(x, y);
    const sf::Vector2f velocity(vx, vy);
    const bool wasLinked = !previous.expired();
    Unit::setEntityState(received);
    isHead = (word & BIT_HEAD) != 0;
    // A linked segment is moved by the copy's own body code; only the head and a loose object take the server's
    // place and speed. A segment that has strayed more than half a tile from the server's is put back there.
    if (!isHead && wasLinked) {
        const float dx = x - position.x;
        const float dy = y - position.y;
        if (dx * dx + dy * dy <= STRAY_LIMIT * STRAY_LIMIT) {
            x = position.x;
            y = position.y;
        }
        vx = velocity.x;
        vy = velocity.y;
    }
    dead = (word & BIT_DEAD) != 0;
    if ((word & BIT_SMOKE) != 0)
        deathTimer = deathTimer > 0 ? deathTimer : RECEIVED_DEATH_STEPS;
    else
        deathTimer = 0;
    biting = (word & BIT_BITING) != 0;
    facingLeft = (word & BIT_FACING_LEFT) != 0;
    freeBody = (word & BIT_FREE_BODY) != 0;
    solid = (word & BIT_SOLID) != 0;
    collidesWithEntities = (word & BIT_COLLIDES) != 0;
    activated = (word & BIT_ENGAGED) != 0;
    lunging = (word & BIT_LUNGING) != 0;
    if (isHead && (word & BIT_CHARGING) != 0 && chargeTimer == 0)
        chargeTimer = CHARGE_STEPS;
    segmentKind = static_cast<std::uint8_t>(kind);
    segmentIndex = static_cast<int>(index);

    // Links: taken only when the id names a serpent of this level (never this object as its own neighbour).
    if (level != nullptr) {
        auto resolve = [this](std::uint32_t id) -> std::shared_ptr<BossTowerSerpent> {
            if (id == NO_LINK)
                return nullptr;
            return std::dynamic_pointer_cast<BossTowerSerpent>(level->getEntityByNetId(static_cast<std::int32_t>(id)));
        };
        if (auto h = resolve(received.flags2); h && (h->isHead || h.get() == this))
            head = h;
        if ((word & BIT_PREVIOUS) != 0)
            if (auto front = resolve(received.flags3); front && front.get() != this)
                previous = front;
        if ((word & BIT_NEXT) != 0)
            if (auto behind = resolve(received.flags4); behind && behind.get() != this)
                next = behind;
    }
    heading = sf::Vector2f(std::cos(angle), std::sin(angle));
    if (!firstStateTaken) {
        firstStateTaken = true;
        if (!isHead) {
            altHitboxEnabled = false;
            segments.clear();
        }
        applySegmentBox();
    }
    awaitingFirstState = false;
}

void BossTowerSerpent::rebuildSegmentsFromLinks()
{
    // The next links come from the network: the walk stops at the chain's length and at any object met twice.
    segments.clear();
    std::set<const BossTowerSerpent*> seen { this };
    std::shared_ptr<BossTowerSerpent> behind = next.lock();
    while (behind && segments.size() < static_cast<std::size_t>(SEGMENT_COUNT) && seen.insert(behind.get()).second) {
        segments.push_back(behind);
        behind = behind->next.lock();
    }
}

void BossTowerSerpent::interpolate()
{
    if (chargeTimer > 0)
        --chargeTimer;
    centreInWater = level != nullptr && level->isPointInWater(getCenterX(), getCenterY());
    if (isHead) {
        updateThemeMusic();
        if (segments.size() < static_cast<std::size_t>(SEGMENT_COUNT))
            rebuildSegmentsFromLinks();
        if (dead) {
            stepDeath();
        } else {
            if (centreInWater && biting)
                mouthSplash();
            if (freeBody)
                moveBodyFree();
            else
                moveBodyRaised(static_cast<unsigned>(segments.size() / 2));
        }
    }
    const auto h = head.lock();
    if (h && !h->dead && level != nullptr && level->risingWaterTriggered)
        boss::revealAround(*this, CLIENT_REVEAL_RADIUS);
    x += vx;
    y += vy;
    updateSprite();
    if (isHead)
        sortSegmentDepths();
    updateHitCooldowns();
}
