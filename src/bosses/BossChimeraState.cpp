// The chimera on the network: the state the authority sends, and what a client's copy does between states.

#include "bosses/BossChimera.h"

#include "bosses/BossChimeraTail.h"
#include "bosses/BossKit.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "resources/gfx/Sprite.h"

#include <bit>
#include <set>

namespace {

constexpr const char* LOG_NAME = "BossChimera::setEntityState";

// getEntityState writes these bits and setEntityState reads them back, so both ends must agree on
// the positions. BIT_BREATH_TIMER is also reached through a literal shift by 6 there; if the bit
// moves, the shift has to move with it.
constexpr std::uint32_t BIT_DEAD = 1u << 0;
constexpr std::uint32_t BIT_ON_GROUND = 1u << 1;
constexpr std::uint32_t BIT_FACING_LEFT = 1u << 2;
constexpr std::uint32_t BIT_BREATHING = 1u << 3;
constexpr std::uint32_t BIT_JUMPING = 1u << 4;
constexpr std::uint32_t BIT_STUNNED = 1u << 5;
constexpr std::uint32_t BIT_BREATH_TIMER = 1u << 6;
constexpr std::uint32_t BIT_TARGET = 1u << 7;
constexpr std::uint32_t BIT_WIND_UP = 1u << 8;
constexpr std::uint32_t BIT_SHOOTING = 1u << 9;
// A client's copy shows a stun it is told of for this long, unless the next state ends it.
constexpr int CLIENT_STUN_STEPS = 60;

} // namespace

EntityState& BossChimera::getEntityState()
{
    // The timers travel as single bits that say only whether they run, not how long they still
    // have; the client's copy keeps its own counts.
    updateStatusEffectFlags();
    std::uint32_t flags = 0;
    flags |= dead ? BIT_DEAD : 0u;
    flags |= onGround ? BIT_ON_GROUND : 0u;
    flags |= facingLeft ? BIT_FACING_LEFT : 0u;
    flags |= breathing ? BIT_BREATHING : 0u;
    flags |= jumping ? BIT_JUMPING : 0u;
    flags |= hasStatusEffect(STATUS_STUNNED) ? BIT_STUNNED : 0u;
    flags |= breathTimer != 0 ? BIT_BREATH_TIMER : 0u;
    flags |= target ? BIT_TARGET : 0u;
    flags |= jumpWindUp != 0 ? BIT_WIND_UP : 0u;
    flags |= shooting ? BIT_SHOOTING : 0u;
    EntityState& state = Unit::getEntityState();
    state.flags = flags;
    // Written only with a target; the receiver looks at flags2 only when BIT_TARGET is set.
    if (target)
        state.flags2 = static_cast<std::uint32_t>(target->netId);
    // The float's bits travel unchanged in an integer field (1.0 goes out as 0x3F800000), and
    // setEntityState casts them back.
    state.flags3 = std::bit_cast<std::uint32_t>(tailWavePhase);
    // No tail goes out as -1, which comes back negative after the cast, so rebuildTail leaves the
    // tail empty.
    state.flags4 = static_cast<std::uint32_t>(getTail().empty() ? -1 : getTail().back()->netId);
    return state;
}

void BossChimera::setEntityState(const EntityState& state)
{
    // The phase is checked together with the rest before any member is written, so a refused state
    // leaves the copy untouched. A NaN let through would stay in tailWavePhase for good, since
    // each later state only adds to the old value.
    const float receivedPhase = std::bit_cast<float>(state.flags3);
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged)
        || !creature::acceptsFinite(receivedPhase, LOG_NAME, "a tail wave phase", refusalLogged))
        return;
    boss::takeFirstState(*this);
    Unit::setEntityState(state);
    applyStatusEffectFlags(state);
    const std::uint32_t flags = state.flags;
    dead = (flags & BIT_DEAD) != 0;
    onGround = (flags & BIT_ON_GROUND) != 0;
    facingLeft = (flags & BIT_FACING_LEFT) != 0;
    // Compared with the old value before it is overwritten: the sheet restarts only when a breath
    // begins, not with each state sent during it.
    const bool nowBreathing = (flags & BIT_BREATHING) != 0;
    if (nowBreathing && !breathing && sprFireAttack)
        sprFireAttack->resetAnimation();
    breathing = nowBreathing;
    jumping = (flags & BIT_JUMPING) != 0;
    if ((flags & BIT_STUNNED) != 0) {
        if (!hasStatusEffect(STATUS_STUNNED))
            inflictStatusEffect(STATUS_STUNNED, CLIENT_STUN_STEPS, 1.f, nullptr);
    } else {
        removeStatusEffect(STATUS_STUNNED);
    }
    creature::FlagReader(flags >> 6).running(breathTimer);
    // An id that finds nothing, or something that is no unit, leaves the earlier target in place.
    // The isUnit test is what permits the static cast.
    if ((flags & BIT_TARGET) != 0 && level != nullptr) {
        const auto id = static_cast<std::int32_t>(state.flags2);
        const std::shared_ptr<Entity> found = level->getEntityByNetId(id);
        if (found && found->isUnit) {
            target = std::static_pointer_cast<Unit>(found);
        } else if (found && creature::firstReport("BossChimera: target net id names no unit", id)) {
            LOG(L_WARNING) << LOG_NAME << ": net id " << id << " names no unit; the target stays";
        }
    }
    // Only the fact of a wind-up is sent, so the copy starts a full count of its own and
    // interpolate runs it down. A count already running is not restarted by further states.
    if ((flags & BIT_WIND_UP) == 0)
        jumpWindUp = 0;
    else if (jumpWindUp == 0)
        jumpWindUp = JUMP_WIND_UP;
    shooting = (flags & BIT_SHOOTING) != 0;
    // Closes half the gap to the received phase, so the wave does not jump: 2.0 held and 3.0
    // received gives 2.5.
    tailWavePhase += (receivedPhase - tailWavePhase) / 2.f;

    // Kept as a member because interpolate tries the walk again while the tail is short.
    tipNetId = static_cast<std::int32_t>(state.flags4);
    rebuildTail();
}

// Each step follows a segment's parent pointer, so the walk ends at the first segment whose own
// parent is not resolved yet. In a whole tail it ends at the chimera, whose type is not the
// tail's.
void BossChimera::rebuildTail()
{
    // The tail is rebuilt from its tip towards the body, through segments only, never longer than a whole tail and
    // never through a segment twice (a snapshot whose parents run in a circle ends the walk).
    tail.clear();
    if (level == nullptr || tipNetId < 0)
        return;
    std::set<const Entity*> seen;
    std::shared_ptr<Entity> link = level->getEntityByNetId(tipNetId);
    while (link && link->type == EntityType::BOSS_CHIMERA_TAIL && tail.size() < TAIL_SEGMENTS
        && seen.insert(link.get()).second) {
        auto segment = std::dynamic_pointer_cast<BossChimeraTail>(link);
        if (!segment)
            break;
        // Inserting at the front turns the tip-first walk into body-first order, so tail.back() is
        // the tip, as getEntityState expects.
        tail.insert(tail.begin(), segment);
        link = segment->parent.lock();
    }
}

void BossChimera::interpolate()
{
    // Segments whose copies came after the last state join the tail now.
    if (tail.size() < TAIL_SEGMENTS)
        rebuildTail();
    if (!dead) {
        const bool fightOn
            = level != nullptr && (level->isClientSide ? level->bossFightActiveRemote : !level->activeBosses.empty());
        if (fightOn)
            boss::revealAround(*this);
        if (breathing && breathTimer != 0)
            stepFireBreath(target);
        if (shooting)
            stepFireballShot(target);
    } else if (onGround) {
        vx *= 0.9f;
    }
    // Stops at 0, the value that getEntityState and setEntityState take for no wind-up.
    if (jumpWindUp > 0)
        --jumpWindUp;
    collidesWithEntities = !dead;
    // A jump goes through tiles and without gravity, so the copy keeps its vertical speed until a
    // state clears the jumping bit.
    collidesWithTiles = !jumping;
    if (!jumping)
        vy += getGravity();
    x += vx;
    y += vy;
    updateSprite();
    updateTailPose();
}
