// The worm on the network: what each of its objects sends, how a client's copy takes it apart (every number,
// state and link checked) and what the copy does between states.
#include "bosses/BossWorm.h"

#include "base/Geometry.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/ReceivedState.h"
#include "player/Player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr float TWO_PI = 2.f * std::numbers::pi_v<float>;
// One full turn is spread over these steps, so 0 and 65535 stand for the same heading.
constexpr float HEADING_STEPS = 65535.f;
constexpr std::uint32_t HEADING_LARGEST = 65535u;
constexpr const char* LOG_NAME = "BossWorm::setEntityState";

// Bits of the first flag word.
constexpr std::uint32_t BIT_HEAD = 1u << 0;
constexpr std::uint32_t BIT_DEAD = 1u << 1;
constexpr std::uint32_t BIT_ANIM_LOOP = 1u << 3;
constexpr std::uint32_t BIT_ANIM_REVERSE = 1u << 4;
constexpr std::uint32_t BIT_HEAD_LINK = 1u << 5;
constexpr std::uint32_t BIT_TILES = 1u << 6;
constexpr std::uint32_t BIT_ATTACHED = 1u << 7;
constexpr std::uint32_t BIT_FRONT_LINK = 1u << 9;
constexpr std::uint32_t BIT_ACTIVATED = 1u << 10;
constexpr std::uint32_t BIT_DYING = 1u << 11;
constexpr std::uint32_t BIT_SPIT = 1u << 12;
constexpr std::uint32_t BIT_DUST = 1u << 13;
constexpr std::uint32_t BIT_LUNGE = 1u << 14;
constexpr std::uint32_t BIT_HOLDING = 1u << 15;
// The flags fill the low 16 bits, the state the next byte and the depth the top byte. A new flag
// must stay below this shift.
constexpr int STATE_SHIFT = 16;
constexpr int DEPTH_SHIFT = 24;

} // namespace

// Turns a unit vector into an angle counted from +x toward negative y. For (0,-1) acos gives a
// quarter turn, 16383.75 steps, which is cut to 16383. A component that is not finite is replaced,
// so the cast below gets a usable number.
std::uint32_t BossWorm::encodeHeading(sf::Vector2f heading)
{
    // A heading that drifted a little past unit length must not take acos outside its domain.
    const float cx = std::isfinite(heading.x) ? std::clamp(heading.x, -1.f, 1.f) : 1.f;
    const float a = heading.y <= 0.f || !std::isfinite(heading.y) ? std::acos(cx) : TWO_PI - std::acos(cx);
    // The clamp also catches rounding that would carry a nearly full turn past the last step.
    const float steps = std::clamp(a * HEADING_STEPS / TWO_PI, 0.f, HEADING_STEPS);
    return static_cast<std::uint32_t>(steps);
}

// The minus sign undoes the direction of counting in encodeHeading(): 16383 becomes about -90
// degrees, which is (0,-1) again.
sf::Vector2f BossWorm::decodeHeading(std::uint32_t encoded)
{
    const float angle = -static_cast<float>(std::min(encoded, HEADING_LARGEST)) * TWO_PI / HEADING_STEPS;
    return sf::Vector2f(std::cos(angle), std::sin(angle));
}

EntityState& BossWorm::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    // Each weak link is locked once, so a flag bit and the id sent with it speak of the same
    // object even if the link expires meanwhile.
    const std::shared_ptr<BossWorm> front = previous.lock();
    const std::shared_ptr<BossWorm> h = head.lock();
    const std::shared_ptr<Player> held = grabbedPlayer.lock();
    std::uint32_t word = 0;
    word |= isHead ? BIT_HEAD : 0u;
    word |= dead ? BIT_DEAD : 0u;
    word |= animLoop ? BIT_ANIM_LOOP : 0u;
    word |= animReverse ? BIT_ANIM_REVERSE : 0u;
    word |= h ? BIT_HEAD_LINK : 0u;
    word |= collidesWithTiles ? BIT_TILES : 0u;
    // The bit is the inverse of the member: a set bit means attached.
    word |= detached ? 0u : BIT_ATTACHED;
    word |= front ? BIT_FRONT_LINK : 0u;
    word |= activated ? BIT_ACTIVATED : 0u;
    word |= deathCountdown > 0 ? BIT_DYING : 0u;
    word |= spitToggle ? BIT_SPIT : 0u;
    word |= dustTimer > 0 ? BIT_DUST : 0u;
    word |= lunging || retreating ? BIT_LUNGE : 0u;
    word |= held ? BIT_HOLDING : 0u;
    word |= static_cast<std::uint32_t>(state) << STATE_SHIFT;
    // The depth travels as a signed byte. A depth of 200 is sent as 127, and -1 is sent as 0xFF,
    // which the receiver turns back into -1.
    word
        |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(depth, -128, 127))))
        << DEPTH_SHIFT;
    out.flags = word;
    // The float's bits are sent as they are, so the turn rate arrives without rounding.
    out.flags2 = std::bit_cast<std::uint32_t>(angularSpeed);
    // A segment's copy takes its heading from the link in front of it; only the head's travels.
    out.flags3 = isHead ? encodeHeading(direction) : 0u;
    out.flags4 = front ? static_cast<std::uint32_t>(front->netId) : 0u;
    out.flags5 = h ? static_cast<std::uint32_t>(h->netId) : 0u;
    out.flags6 = held ? static_cast<std::uint32_t>(held->netId) : 0u;
    return out;
}

// True for an attached segment whose front link still exists.
bool BossWorm::copyCarriedByLink() const
{
    return !isHead && !detached && !previous.expired();
}

// Everything that can be refused is checked before a member of the worm's state changes, so a
// refused message leaves the copy as it was apart from the logging flag. The base class then takes
// its part, and the worm's own fields follow.
void BossWorm::setEntityState(const EntityState& received)
{
    const std::uint32_t word = received.flags;
    const float turn = std::bit_cast<float>(received.flags2);
    const int receivedState = static_cast<int>((word >> STATE_SHIFT) & 0xffu);
    if (!creature::acceptsState(*this, received, LOG_NAME, refusalLogged)
        || !creature::acceptsEnum(receivedState, STATE_COUNT, LOG_NAME, "the state", refusalLogged))
        return;
    // The finite test is needed beside the limit, because a NaN compares false with everything and
    // would slip past the fabs check.
    if (receivedState < SEEK_GROUND || !std::isfinite(turn) || std::fabs(turn) > MAX_ANGULAR_SPEED
        || received.flags3 > HEADING_LARGEST) {
        if (!refusalLogged) {
            refusalLogged = true;
            LOG(L_ERROR) << LOG_NAME << ": refused the state " << receivedState << " with a turn of " << turn
                         << " and a heading of " << received.flags3;
        }
        return;
    }
    // Taken before the base class writes the received position; the easing of loose segments
    // starts from here.
    const sf::Vector2f before(x, y);
    Unit::setEntityState(received);
    const bool becomesHead = (word & BIT_HEAD) != 0;
    if (becomesHead && !isHead && headSprite)
        currentSprite = headSprite.get();
    isHead = becomesHead;
    dead = (word & BIT_DEAD) != 0;
    animLoop = (word & BIT_ANIM_LOOP) != 0;
    animReverse = (word & BIT_ANIM_REVERSE) != 0;
    collidesWithTiles = (word & BIT_TILES) != 0;
    if ((word & BIT_ATTACHED) != 0) {
        detached = false;
    } else {
        detached = true;
        // A loose segment closes 75 % of the way to where the server has it each state.
        if (!isHead && !awaitingFirstState) {
            // A segment at 100 that the server has at 120 moves to 115. The first state is taken
            // in full, as there is no earlier position worth easing from.
            x = before.x + 0.75f * (x - before.x);
            y = before.y + 0.75f * (y - before.y);
        }
    }
    activated = (word & BIT_ACTIVATED) != 0;
    // The message says that the worm is dying, not for how long. A countdown already running here
    // goes on, so repeated states do not restart it.
    if ((word & BIT_DYING) != 0)
        deathCountdown = deathCountdown > 0 ? deathCountdown : DYING_STEPS;
    else
        deathCountdown = 0;
    const bool spit = (word & BIT_SPIT) != 0;
    // A spit is told by the bit changing, not by its value, so each state between two spits leaves
    // the animation alone.
    if (spit != spitToggle) {
        animFrame = 1;
        animTick = 0;
        animPaused = false;
        if (level != nullptr)
            for (int i = 0; i < 3; ++i)
                level->addParticle(getCenterX(), getCenterY(), 1, 0, false);
    }
    spitToggle = spit;
    if ((word & BIT_DUST) != 0 && dustTimer == 0)
        dustTimer = DUST_STEPS;
    lunging = (word & BIT_LUNGE) != 0;
    // The timer restarts on entering the scream; further states during the same scream let it run.
    if (receivedState == SCREAM && state != SCREAM)
        screamTimer = 0;
    state = static_cast<std::uint8_t>(receivedState);
    const int receivedDepth = static_cast<std::int8_t>(static_cast<std::uint8_t>(word >> DEPTH_SHIFT));
    if (!isHead && receivedDepth != depth) {
        // The body's ripple runs along the chain: each segment starts at its place modulo 4.
        const int index = DEPTH - 1 - receivedDepth;
        // With a received depth of DEPTH - 6 the index is 5 and the frame 1. A depth above DEPTH -
        // 1 makes the index negative, and the frame is kept.
        if (index >= 0)
            animFrame = static_cast<std::uint8_t>(index % 4);
    }
    depth = receivedDepth;
    angularSpeed = turn;
    if (isHead && !dead)
        direction = decodeHeading(received.flags3);

    // Links: looked up only when the id changes, and taken only when they name a worm.
    if (level != nullptr) {
        // An id that finds no worm leaves the old link in place, and so does a message without the
        // link's bit.
        auto relink = [this](std::weak_ptr<BossWorm>& link, std::int32_t id) {
            const std::shared_ptr<BossWorm> current = link.lock();
            if (current && current->netId == id)
                return;
            if (auto worm = std::dynamic_pointer_cast<BossWorm>(level->getEntityByNetId(id)))
                link = worm;
        };
        if ((word & BIT_FRONT_LINK) != 0)
            relink(previous, static_cast<std::int32_t>(received.flags4));
        if ((word & BIT_HEAD_LINK) != 0)
            relink(head, static_cast<std::int32_t>(received.flags5));
    }
    const sf::Vector2f position(x, y);
    // interpolate() reads this to decide whether an attached segment is given the head's speed.
    // The comparison uses the eased position of a loose segment.
    movedSinceState = position != lastReceivedPosition;
    lastReceivedPosition = position;

    if ((word & BIT_HOLDING) == 0) {
        releaseGrabbedPlayer();
    } else if (level != nullptr) {
        const std::shared_ptr<Player> current = grabbedPlayer.lock();
        const std::int32_t id = static_cast<std::int32_t>(received.flags6);
        if (!current || current->netId != id) {
            auto player = std::dynamic_pointer_cast<Player>(level->getEntityByNetId(id));
            // The current player is let go once the new one is known to be free to hold; otherwise
            // the old hold remains.
            if (player && !player->isGrabbed) {
                releaseGrabbedPlayer();
                holdPlayer(player);
            }
        }
    }
    // Cleared last, because the easing above must still see that this was the first state.
    awaitingFirstState = false;
}

// Runs the copy one step between states. Headings and velocities are settled first, then the
// position moves, and the sprite and the held player are updated after it so that they use the new
// place.
void BossWorm::interpolate()
{
    if (screamTimer < SCREAM_STEPS)
        ++screamTimer;
    const std::shared_ptr<BossWorm> h = head.lock();
    const bool wormAwake = h && h->hp > 0.f && !h->dead && h->activated;
    if (isHead) {
        if (dead)
            angularSpeed = 0.f;
        spriteDirection = direction;
        if (!dead && activated)
            boss::revealAround(*this, 1.f);
        if (state == LUNGE && lunging && !retreating && !dead)
            tryGrabPlayer();
    } else {
        if (const std::shared_ptr<BossWorm> front = previous.lock()) {
            // Same rule as orientSegments(): the heading comes from the link and its length sets
            // the sprite's stretch.
            const sf::Vector2f link = front->getCenter() - getCenter();
            sf::Vector2f u = link;
            if (normalize(u) > 1e-6f)
                direction = u;
            spriteDirection = link * 0.5f / std::min(width / 2.f, height / 2.f);
            // An attached segment heads for its front link at the speed of the head, which keeps
            // the chain moving together. If the last state brought no movement, the velocity is
            // left as it is.
            if (h && !detached && movedSinceState) {
                const float headSpeed = vectorLength(sf::Vector2f(h->vx, h->vy));
                vx = u.x * headSpeed;
                vy = u.y * headSpeed;
            }
        }
        if (wormAwake)
            boss::revealAround(*this, 1.f);
    }
    tintByHeadHealth();
    shakeScreen();
    updateRumble();
    stepDust();
    sprayDirt();
    collidesWithEntities = !dead;
    // The turn is added after the heading has been taken from the link or the state, otherwise it
    // would be overwritten.
    direction = rotateVector(direction, angularSpeed);
    x += vx;
    y += vy;
    stepAnimation();
    updateSprite();
    updateHitCooldowns();
    holdGrabbedPlayer();
}
