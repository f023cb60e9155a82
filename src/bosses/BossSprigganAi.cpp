// The plant boss's behaviour on the authority: its step, the wake, the action queue with its planner, walking and
// chasing, and the weight it steers.
#include "bosses/BossSpriggan.h"

#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/BossSprigganWeight.h"
#include "combat/Grapple.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the weight is pushed off a wall, and how fast it rolls towards a target it sees.
constexpr float WEIGHT_BOUNCE = 2.f;
// This is added to the weight's vx on each step on the ground, so it is an acceleration: ten such
// steps change the speed by 0.3, apart from what the weight's own motion does to it.
constexpr float WEIGHT_ROLL = 0.03f;
// A swing ends in the air: its rope ends in reach once the vine is shorter than this.
constexpr float REELED_IN_ROPE = 34.f;
// Steps of the aim, and of each needle's growth in it.
constexpr std::int32_t AIM_STEPS = 48;
// 48 steps at 16 a needle give each of the three AIM_CHARGES its own start, at steps 0, 16 and 32.
// Change the three numbers together.
constexpr std::int32_t AIM_STEPS_PER_NEEDLE = 16;

using Entry = BossSpriggan::Entry;

} // namespace

void BossSpriggan::step()
{
    // Runs ahead of the dead check and of the stun, so the cool-down goes on through both.
    if (cooldown > 0)
        --cooldown;
    ++stepCounter;
    if (dead) {
        vx *= 0.95f;
        // Its vines stop where they are: the body no longer holds them.
        for (const auto& vine : vines) {
            if (!vine)
                continue;
            vine->flying = false;
            vine->payOutRequest = false;
            vine->attached = false;
            vine->vx = 0.f;
            vine->vy = 0.f;
        }
        // The emptied list makes the loop above a matter of the first dead step alone.
        vines.clear();
        collidesWithEntities = false;
    } else {
        requestRetarget(boss::RETARGET_RANGE, false, {});
        // The countdown falls only on steps with sight and is not refilled when sight is lost: 60
        // such steps, however scattered, wake it. The queue first runs on the step after.
        const bool seen = target && canSeeTarget(target, WAKE_SIGHT_TILES);
        if (activated)
            runAI();
        else if (seen && --wakeCountdown <= 0)
            activate();
        boss::revealAround(*this);
        steerCounterweight(seen);
    }
    // Gravity comes after the AI, so a jump begun in this step already loses a little of its
    // JUMP_SPEED before the body moves.
    vy += getGravity();
    if (inWater)
        vy = std::min(vy, 1.f);
    if (creditsMode)
        boss::walkInParade(*this);
    x += vx;
    y += vy;
    // The pull works on the position just moved to; before the move, the body could end the step
    // beyond its rope.
    pullTowardVines();
    if (onGround)
        vx *= 0.94f;
    if (stunTimer > 0)
        --stunTimer;
    updateSprite();
    Monster::step();
}

void BossSpriggan::steerCounterweight(bool seesTarget)
{
    if (!counterweight)
        return;
    BossSprigganWeight& weight = *counterweight;
    if (!seesTarget) {
        if (weight.hitWallLeft)
            weight.vx = WEIGHT_BOUNCE;
        else if (weight.hitWallRight)
            weight.vx = -WEIGHT_BOUNCE;
    } else if (weight.onGround && target) {
        // Only a weight on the ground is steered, so one in the air or hanging from its chain
        // keeps its motion.
        weight.vx += target->getCenterX() > weight.getCenterX() ? WEIGHT_ROLL : -WEIGHT_ROLL;
    }
}

// ---- The action queue ----

void BossSpriggan::runAI()
{
    if (actionQueue.empty())
        planActions();
    // The test of vy keeps the flag while the body is moving up, even if onGround is still set
    // from before the jump. walkStep needs the flag for its stronger push in the air.
    if (onGround && vy >= 0.f)
        jumping = false;
    // A hit-stun holds it still, unless it hangs on its vines.
    if ((stunTimer > 0 && vines.empty()) || actionQueue.empty())
        return;
    // The queue only grows at its back while the action runs: the front entry stays where it is.
    Entry& entry = actionQueue.front();
    // Copied for use after the action has run. The reference itself stays good while runAction
    // appends, because growing a deque at its end does not move its elements; a vector could.
    const std::int32_t action = entry.first;
    const bool done = runAction(entry);
    // The tilt decays by a fifth a pass and snaps to 0 below 10 degrees: 45 goes 36, 28.8, 23,
    // 18.4, 14.7, 11.8, then 0. A stunned body off its vines returns earlier and keeps its tilt.
    if (recoilAngle != 0.f) {
        recoilAngle *= 0.8f;
        if (std::fabs(recoilAngle) < 10.f)
            recoilAngle = 0.f;
    }
    if (!done) {
        ++actionSteps;
        return;
    }
    // These counters belong to one action, so they are cleared before the next entry reaches the
    // front; the aim, for one, measures its length from actionSteps 0.
    shotsFired = 0;
    vinesLaunched = 0;
    actionSteps = 0;
    lastAction = action;
    LOG(L_DEBUG) << "BossSpriggan::runAI"
                 << " Popping Action " << action;
    actionQueue.pop_front();
}

bool BossSpriggan::runAction(Entry& entry)
{
    // A reference into the queue entry: what is counted down here lasts to the next pass and is
    // the count getEntityState sends.
    std::int32_t& count = entry.second;
    // A counted action ends on the step that starts with its count at 0 or below: a count of n lasts n + 1 steps.
    auto countDown = [&count] { return count-- <= 0; };
    switch (entry.first) {
    case SPRIGGAN_WAIT:
        return countDown();
    case SPRIGGAN_WALK:
        walkStep();
        if (walksIntoWall())
            facingLeft = !facingLeft;
        return countDown();
    case SPRIGGAN_CHASE: {
        // Stays true without a target, so such a chase ends after one step. Only the horizontal
        // distance counts: a target straight overhead is reached.
        bool reached = true;
        if (target) {
            const float dx = target->getCenterX() - getCenterX();
            if (std::fabs(dx) > 4.f) {
                facingLeft = dx < 0.f;
                reached = false;
            }
        }
        walkStep();
        if (onGround && walksIntoWall()) {
            if (onPlatform && target && target->y > y + height) {
                // Down through the one-way platform after a target below.
                y += 2.f;
            } else {
                vy = JUMP_SPEED;
                vx = facingLeft ? -speed : speed;
                jumping = true;
                // Each hop at a wall costs ten steps extra, so a wall too high to clear soon uses
                // up the chase: a count of 60 that hops on its first step goes on with 49.
                count -= 10;
            }
        }
        return countDown() || reached;
    }
    case SPRIGGAN_JUMP:
        vy = JUMP_SPEED;
        vx = facingLeft ? -speed : speed;
        jumping = true;
        return true;
    case SPRIGGAN_WAIT_LANDED:
        return onGround;
    case SPRIGGAN_FACE_TARGET:
    case SPRIGGAN_FACE_AWAY:
        faceTarget(entry.first == SPRIGGAN_FACE_AWAY, 0.f);
        return true;
    case SPRIGGAN_SWING:
        walkStep();
        if (!swingOnVines())
            return false;
        // The follow-up goes to the back of the queue, so it comes next only because planActions
        // puts the swing last in its plans.
        queueAfterSwing();
        return true;
    case SPRIGGAN_REEL_IN: {
        if (vines.size() != 1 || !vines.front())
            return true;
        Grapple& vine = *vines.front();
        if (vine.attached && vine.links.size() > 2)
            vine.reelIn();
        return ropeLength(vine) < REELED_IN_ROPE;
    }
    case SPRIGGAN_RELEASE:
        vx *= 0.3f;
        vy *= 0.3f;
        dropThroughPlatforms = false;
        for (const auto& vine : vines) {
            if (!vine)
                continue;
            // The vines are entities of the level and outlast this list, so they are told to let
            // go and retract before the boss forgets them.
            vine->attached = false;
            vine->payOutRequest = false;
            vine->retracting = true;
        }
        vines.clear();
        return true;
    case SPRIGGAN_SEEDS:
        return lobSeeds();
    case SPRIGGAN_SPORES:
        return shootSpores();
    case SPRIGGAN_NEEDLES:
        return shootNeedles();
    case SPRIGGAN_AIM:
        if (!vines.empty()) {
            // Halving the speed every step calms the swing, so that the body hangs nearly still
            // while it aims.
            vx *= 0.5f;
            vy *= 0.5f;
        }
        // The dead zone stops it flipping from side to side over a target almost straight below.
        faceTarget(false, 10.f);
        chargeAim();
        if (actionSteps < AIM_STEPS)
            return false;
        aimCharges.fill(0.f);
        return true;
    default:
        // Nothing queues another number; an entry that names none is dropped.
        LOG(L_ERROR) << "BossSpriggan::runAI"
                     << " an action it does not have: " << entry.first;
        return true;
    }
}

void BossSpriggan::chargeAim()
{
    for (std::size_t i = 0; i < AIM_CHARGES; ++i) {
        // Each needle closes a sixth of its gap to 1 per step: 0.17, 0.31, 0.42 and so on. The
        // last one starts at step 32 and has 17 steps, which bring it to about 0.95.
        if (static_cast<std::int32_t>(i) <= actionSteps / AIM_STEPS_PER_NEEDLE)
            aimCharges[i] += (1.f - aimCharges[i]) / 6.f;
        else
            aimCharges[i] = 0.f;
    }
}

void BossSpriggan::queueAfterSwing()
{
    const bool hooked = std::any_of(
        vines.begin(), vines.end(), [](const std::shared_ptr<Grapple>& vine) { return vine && vine->attached; });
    // With nothing hooked there is nothing to hang from: the release drops vines still in flight,
    // and a short chase follows.
    if (!hooked) {
        actionQueue.emplace_back(SPRIGGAN_RELEASE, 0);
        actionQueue.emplace_back(SPRIGGAN_CHASE, 30);
        return;
    }
    actionQueue.emplace_back(SPRIGGAN_REEL_IN, 0);
    const bool needles = target && canSeeTarget(target, VOLLEY_SIGHT_TILES) && randomInt() % 2 == 1;
    // Hanging from its vine, a fan of needles twice, or seeds lobbed down; then it lets go.
    static const Entry NEEDLES_ENRAGED[] = { { SPRIGGAN_WAIT, 20 }, { SPRIGGAN_AIM, 0 }, { SPRIGGAN_NEEDLES, 0 },
        { SPRIGGAN_WAIT, 10 }, { SPRIGGAN_AIM, 0 }, { SPRIGGAN_NEEDLES, 0 }, { SPRIGGAN_WAIT, 40 },
        { SPRIGGAN_RELEASE, 0 }, { SPRIGGAN_WAIT, 20 } };
    static const Entry NEEDLES_CALM[] = { { SPRIGGAN_WAIT, 30 }, { SPRIGGAN_AIM, 0 }, { SPRIGGAN_NEEDLES, 0 },
        { SPRIGGAN_WAIT, 30 }, { SPRIGGAN_AIM, 0 }, { SPRIGGAN_NEEDLES, 0 }, { SPRIGGAN_WAIT, 30 },
        { SPRIGGAN_RELEASE, 0 }, { SPRIGGAN_WAIT_LANDED, 0 }, { SPRIGGAN_WAIT, 10 } };
    // The two walks run while it still holds its vine, so walkStep swings it towards the target
    // and then away before the seeds.
    static const Entry SEEDS_ENRAGED[] = { { SPRIGGAN_FACE_TARGET, 0 }, { SPRIGGAN_WALK, 30 },
        { SPRIGGAN_FACE_AWAY, 0 }, { SPRIGGAN_WALK, 30 }, { SPRIGGAN_SEEDS, 0 }, { SPRIGGAN_WAIT, 20 },
        { SPRIGGAN_RELEASE, 0 }, { SPRIGGAN_WAIT, 20 }, { SPRIGGAN_FACE_AWAY, 0 }, { SPRIGGAN_WALK, 30 } };
    static const Entry SEEDS_CALM[] = { { SPRIGGAN_WAIT, 60 }, { SPRIGGAN_SEEDS, 0 }, { SPRIGGAN_WAIT, 120 },
        { SPRIGGAN_RELEASE, 0 }, { SPRIGGAN_WAIT_LANDED, 0 }, { SPRIGGAN_WAIT, 10 } };
    auto append = [this](const auto& plan) { actionQueue.insert(actionQueue.end(), std::begin(plan), std::end(plan)); };
    if (needles && enraged)
        append(NEEDLES_ENRAGED);
    else if (needles)
        append(NEEDLES_CALM);
    else if (enraged)
        append(SEEDS_ENRAGED);
    else
        append(SEEDS_CALM);
}

void BossSpriggan::planActions()
{
    const int r = randomInt();
    if (enraged) {
        if (randomInt() % 2 == 1) {
            // The same draw sets both chase lengths of this plan: r = 75 gives 20 + 35 = 55 here
            // and 60 + 15 = 75 below.
            actionQueue.emplace_back(SPRIGGAN_CHASE, 20 + r % 40);
            actionQueue.emplace_back(SPRIGGAN_WAIT_LANDED, 0);
            actionQueue.emplace_back(SPRIGGAN_JUMP, 0);
            actionQueue.emplace_back(SPRIGGAN_WAIT_LANDED, 0);
        }
        const Entry plan[] = { { SPRIGGAN_WAIT, 30 }, { SPRIGGAN_FACE_TARGET, 0 }, { SPRIGGAN_SPORES, 0 },
            { SPRIGGAN_WAIT, 30 }, { SPRIGGAN_CHASE, 60 + r % 60 }, { SPRIGGAN_WAIT_LANDED, 0 }, { SPRIGGAN_JUMP, 0 },
            { SPRIGGAN_SWING, 0 } };
        actionQueue.insert(actionQueue.end(), std::begin(plan), std::end(plan));
    } else if (r % 3 == 0) {
        const Entry plan[] = { { SPRIGGAN_CHASE, 50 }, { SPRIGGAN_WAIT, 30 }, { SPRIGGAN_FACE_TARGET, 0 },
            { SPRIGGAN_SPORES, 0 }, { SPRIGGAN_WAIT, 40 + r % 40 } };
        actionQueue.insert(actionQueue.end(), std::begin(plan), std::end(plan));
    } else {
        const Entry plan[] = { { SPRIGGAN_WALK, 30 }, { SPRIGGAN_WAIT, 30 }, { SPRIGGAN_SWING, 0 } };
        actionQueue.insert(actionQueue.end(), std::begin(plan), std::end(plan));
    }
}

// ---- Moving ----

void BossSpriggan::walkStep()
{
    // A jumping body gets its whole speed as push, so it can turn round in the air in two steps,
    // from 1.2 through 0 to -1.2.
    const float push = jumping && !onGround ? speed : 0.22f;
    vx += facingLeft ? -push : push;
    // Only the side it faces is capped. Speed the other way, as from a swing, is worn down by the
    // push and not cut off.
    vx = facingLeft ? std::max(vx, -speed) : std::min(vx, speed);
}

bool BossSpriggan::walksIntoWall() const
{
    return facingLeft ? hitWallLeft : hitWallRight;
}

void BossSpriggan::faceTarget(bool away, float deadZone)
{
    if (!target)
        return;
    const float dx = target->getCenterX() - getCenterX();
    if (std::fabs(dx) <= deadZone)
        return;
    facingLeft = away ? dx > 0.f : dx < 0.f;
}
