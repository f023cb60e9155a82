// What the worm does: its patrol loop through the outer rock, waking, the states of the fight, the damage that
// reaches it and the lunge that bites or swallows a player.
#include "bosses/BossWorm.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "combat/ProjectileMaker.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/TileSearch.h"
#include "monsters/CreatureKit.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float PATROL_SPACING = 16.f;
// A movement state that has not got this far from where it last made progress counts as stalled.
constexpr float PROGRESS_STRIDE = 16.f;
constexpr int STRIKE_FAILSAFE_STEPS = 600;
// A retreat that has not buried the worm after this long gives up and heads back to the loop.
constexpr int RETREAT_FAILSAFE_STEPS = 600;
constexpr int ACID_DAMAGE = 3;
constexpr float ACID_SPEED = 2.5f;
constexpr float LUNGE_LENGTH = 100.f;
constexpr int LUNGE_AIM_STEPS = 60;
// Measured in hit points the head loses during one scream. Hits on segments reach the head
// reduced, so they fill this far more slowly than hits on the head itself.
constexpr float SCREAM_DAMAGE_LIMIT = 10.f;

float dot(sf::Vector2f a, sf::Vector2f b)
{
    return a.x * b.x + a.y * b.y;
}

float distance(sf::Vector2f a, sf::Vector2f b)
{
    return vectorLength(a - b);
}

// Takes row before column, the order the tile search calls its test in, and swaps them for
// isTileSolid, which wants the column first. TilePoint keeps the same order: first is the row,
// second the column.
bool openTile(const Level& level, std::int32_t row, std::int32_t column)
{
    return !level.isTileSolid(column, row);
}

} // namespace

// ---- Waking and state changes ----

void BossWorm::activate()
{
    if (activated || !isHead || !boss::isAuthority(*this))
        return;
    // A worm still falling to its first landing finishes it first: following the loop with its tile collision on
    // it could never dig in. Seeking ground, it strikes once it is buried.
    const bool landing = state == SEEK_GROUND && collidesWithTiles && !onGround && !centreTileSolid();
    if (state != FOLLOW_PATH && !landing)
        setState(FOLLOW_PATH);
    // A worm not owned by a shared pointer cannot enter the engaged set; it still fights.
    if (!boss::engage(*this, activated))
        activated = true;
}

// Restarts the step count and the progress watch, marks the head detached and lets go of a held
// player whatever the new state is. It leaves reversed alone, so stateLunge has to turn the chain
// back before it calls this. Entering the state the worm is already in runs the entry work again.
void BossWorm::setState(int newState)
{
    state = static_cast<std::uint8_t>(newState);
    progressAnchor = sf::Vector2f(x, y);
    progressTimer = PROGRESS_STEPS;
    stateSteps = 0;
    detached = true;
    releaseGrabbedPlayer();
    const sf::Vector2f centre = getCenter();
    switch (state) {
    case RETURN_TO_PATH:
        // The offset is taken once, here, so RETURN_TO_PATH steers along a fixed heading and does
        // not aim afresh at the loop point as the worm moves.
        nextPatrolPathIndex = nearestPatrolIndex(centre);
        if (!patrolPath.empty())
            targetOffset = patrolPath[static_cast<std::size_t>(nextPatrolPathIndex)] - centre;
        break;
    case PATROL:
    case FOLLOW_PATH:
        nextPatrolPathIndex = nearestPatrolIndex(centre);
        break;
    case MOVE_TO_TARGET:
        for (const auto& segment : segments)
            segment->segmentSurfaced = false;
        break;
    case SPIT_ACID:
        shotsFired = 0;
        // runAI lowers the cooldown before it runs the state, so the first shot leaves 40 steps
        // after the burst is entered.
        shotCooldown = 40;
        holdPoint = centre;
        break;
    case DYING:
        boss::playSound(*this, DEATH_SOUND);
        deathCountdown = DYING_STEPS;
        collidesWithTiles = true;
        holdPoint = centre;
        break;
    case DIVE:
        diveSurfaced = false;
        collidesWithTiles = false;
        for (const auto& segment : segments) {
            segment->detached = false;
            segment->collidesWithTiles = false;
        }
        break;
    case SCREAM:
        boss::playSound(*this, SCREAM_SOUND);
        screamTimer = 0;
        screamDamage = 0.f;
        holdPoint = centre;
        break;
    case LUNGE:
        boss::playSound(*this, SCREAM_SOUND);
        lunging = false;
        retreating = false;
        holdPoint = centre;
        break;
    default:
        break;
    }
}

// ---- The patrol loop ----

void BossWorm::buildPatrolPath()
{
    patrolPath.clear();
    if (level == nullptr)
        return;
    // In the credits the loop is a single point 1000 pixels to the right. It has to be stored
    // before setState, which looks up the nearest loop point and computes the offset the worm then
    // steers along.
    if (creditsMode) {
        patrolPath.emplace_back(x + 1000.f, y + height);
        setState(RETURN_TO_PATH);
        for (const auto& segment : segments)
            segment->collidesWithTiles = false;
        return;
    }
    const int w = level->width;
    const int h = level->height;
    auto centreOf = [](int column, int row) {
        return sf::Vector2f(static_cast<float>(column * 16 + 8), static_cast<float>(row * 16 + 8));
    };
    // The outermost walls that face the level's open space, seen from all four sides.
    std::vector<sf::Vector2f> walls;
    // Each column is scanned down and then up to its first open tile, and the tile just before
    // that one is kept. With rows 0 to 2 solid and row 3 open, the downward scan adds row 2, whose
    // centre is at y = 40. Starting one tile in from the edge keeps that neighbour inside the
    // grid. A column with no open tile adds nothing.
    for (int column = 0; column < w; ++column) {
        for (int row = 1; row < h; ++row) {
            if (!level->isTileSolid(column, row)) {
                walls.push_back(centreOf(column, row - 1));
                break;
            }
        }
        for (int row = h - 2; row >= 0; --row) {
            if (!level->isTileSolid(column, row)) {
                walls.push_back(centreOf(column, row + 1));
                break;
            }
        }
    }
    for (int row = 0; row < h; ++row) {
        for (int column = 1; column < w; ++column) {
            if (!level->isTileSolid(column, row)) {
                walls.push_back(centreOf(column - 1, row));
                break;
            }
        }
        for (int column = w - 2; column >= 0; --column) {
            if (!level->isTileSolid(column, row)) {
                walls.push_back(centreOf(column + 1, row));
                break;
            }
        }
    }
    // The loop stays empty here, so runAI tries to build it again on its next step, and
    // readyForPath keeps the worm from settling on a loop until there is one.
    if (walls.empty())
        return;

    const std::vector<sf::Vector2f> hull = wrapHull(walls);

    // Resampled every 16 pixels along each edge, closing back to the first corner.
    auto fill = [this](sf::Vector2f from, sf::Vector2f to) {
        sf::Vector2f d = to - from;
        const float length = normalize(d);
        // Both ends are left out because the caller adds the corners itself. An edge of 50 pixels
        // gets points at 16 and 32, which leaves a last gap of 18; an edge shorter than 32 gets
        // none.
        for (float s = PATROL_SPACING; s <= length - PATROL_SPACING; s += PATROL_SPACING)
            patrolPath.push_back(from + d * s);
    };
    patrolPath.push_back(hull.front());
    for (std::size_t i = 1; i < hull.size(); ++i) {
        // fill takes its ends by value, and that matters: it appends to patrolPath, which may
        // reallocate and would leave a reference to back() dangling.
        fill(patrolPath.back(), hull[i]);
        patrolPath.push_back(hull[i]);
    }
    if (hull.size() > 1)
        fill(patrolPath.back(), hull.front());
}

std::vector<sf::Vector2f> BossWorm::wrapHull(const std::vector<sf::Vector2f>& points)
{
    std::vector<sf::Vector2f> hull;
    if (points.empty())
        return hull;
    std::size_t start = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].x < points[start].x)
            start = i;
    // A hull has no more corners than there are points: the wrap is bounded by that, so that points in a line or
    // repeated cannot keep it from closing.
    sf::Vector2f current = points[start];
    const std::size_t most = points.size() + 1;
    while (hull.size() < most) {
        hull.push_back(current);
        sf::Vector2f candidate = points[0];
        for (std::size_t i = 1; i < points.size(); ++i) {
            const sf::Vector2f p = points[i];
            // The cross product of the steps from current to candidate and to p. Below zero, p
            // lies counterclockwise of the candidate on screen and replaces it. With current
            // (0,0), candidate (10,0) and p (5,-5) it is -50, so p wins. Once all points are
            // tried, none lies further to that side, which makes the edge part of the hull. A
            // candidate equal to current gives no direction and is replaced at once.
            const float side
                = (p.y - current.y) * (candidate.x - current.x) - (p.x - current.x) * (candidate.y - current.y);
            if (candidate == current || side < 0.f)
                candidate = p;
        }
        // Compared by position and not by index, so a repeated copy of the start point also closes
        // the hull. If all points coincide, the result is a single corner.
        if (candidate == points[start])
            return hull;
        current = candidate;
    }
    LOG(L_ERROR) << "BossWorm::wrapHull"
                 << ": the wrap round " << points.size() << " points did not close; the loop keeps " << hull.size()
                 << " corners";
    return hull;
}

// Gives 0 for an empty loop as well, so a caller must check that patrolPath has points before it
// uses the index. Of equally near points the first wins.
int BossWorm::nearestPatrolIndex(sf::Vector2f point) const
{
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < patrolPath.size(); ++i) {
        const float d = vectorLengthSquared(patrolPath[i] - point);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool BossWorm::isOutsideRooms() const
{
    if (level == nullptr || level->roomWidth <= 0 || level->roomHeight <= 0)
        return true;
    const int column = worldToTile(getCenterX());
    const int row = worldToTile(getCenterY());
    // Integer division rounds toward zero, so without this test a column just left of the level,
    // such as -3 with rooms 10 wide, would count as room 0.
    if (column < 0 || row < 0)
        return true;
    return !level->isRoomInUse(column / level->roomWidth, row / level->roomHeight);
}

bool BossWorm::readyForPath() const
{
    return !patrolPath.empty() && isOutsideRooms() && isFullyBuried();
}

// ---- Steering ----

void BossWorm::steerToward(sf::Vector2f v, float stepSize, float reversalFactor)
{
    // Only the side on which v lies counts, not its length or how far off it is. Heading (1,0)
    // with v pointing down the screen gives a positive step. This changes the turning rate alone
    // and leaves direction as it is.
    float s = direction.x * v.y - direction.y * v.x < 0.f ? -stepSize : stepSize;
    // A turn the other way is braked by the larger step: at -0.05 with a step of 0.01 and a factor
    // of 1.2, the rate becomes -0.038.
    if (angularSpeed * s < 0.f)
        s *= reversalFactor;
    angularSpeed = std::clamp(angularSpeed + s, -MAX_ANGULAR_SPEED, MAX_ANGULAR_SPEED);
}

void BossWorm::moveAt(float k)
{
    vx = k * speed * direction.x;
    vy = k * speed * direction.y;
}

void BossWorm::hover()
{
    sf::Vector2f u = holdPoint - getCenter();
    const float away = normalize(u);
    // Beyond 10 pixels, any speed leading further away is dropped before the pull is added. Inside
    // that radius the worm keeps its momentum and sways round the hold point.
    if (away > 10.f && dot(sf::Vector2f(vx, vy), u) < 0.f) {
        vx = 0.f;
        vy = 0.f;
    }
    vx += 0.1f * u.x;
    vy += 0.1f * u.y;
}

bool BossWorm::landFromFall()
{
    if (!collidesWithTiles)
        return false;
    // The step that lands still reports true, so the caller starts digging on the following step,
    // with tile collision already off.
    if (onGround || centreTileSolid())
        collidesWithTiles = false;
    return true;
}

// ---- The AI step ----

void BossWorm::runAI()
{
    if (!isHead || level == nullptr)
        return;
    if (patrolPath.empty())
        buildPatrolPath();
    shotCooldown = std::max(0, shotCooldown - 1);
    progressTimer = std::max(0, progressTimer - 1);

    requestRetarget(boss::RETARGET_RANGE, false, {});
    std::shared_ptr<Unit> seen = target;
    // Only the local copy is dropped; target itself stays set, which is why the states that read
    // target directly test it for dead again.
    if (seen && (seen->level == nullptr || seen->dead))
        seen.reset();
    const bool visible = seen && canSeeTarget(seen, 20);
    // Without a live target the worm steers downward, and the huge distance fails every "near
    // enough" test in the states.
    sf::Vector2f toTarget(0.f, 1.f);
    float dist = std::numeric_limits<float>::max();
    if (seen) {
        toTarget = seen->getCenter() - getCenter();
        dist = normalize(toTarget);
    }
    // Any 16 pixels gained restart the full count, so the timer runs out only when the worm stays
    // within that distance of its anchor for 180 steps.
    if (distance(sf::Vector2f(x, y), progressAnchor) >= PROGRESS_STRIDE) {
        progressAnchor = sf::Vector2f(x, y);
        progressTimer = PROGRESS_STEPS;
    }

    switch (state) {
    case SEEK_GROUND:
        stateSeekGround();
        break;
    case RETURN_TO_PATH:
        stateReturnToPath();
        break;
    case PATROL:
        statePatrol();
        break;
    case FOLLOW_PATH:
        stateFollowPath(dist);
        break;
    case MOVE_TO_TARGET:
        stateMoveToTarget(toTarget, dist, visible);
        break;
    case SPIT_ACID:
        stateSpitAcid(toTarget, dist);
        break;
    case DYING:
        stateDying(toTarget);
        break;
    case DIVE:
        stateDive(toTarget);
        break;
    case SCREAM:
        stateScream(toTarget);
        break;
    case LUNGE:
        stateLunge(toTarget);
        break;
    default:
        setState(SEEK_GROUND);
        break;
    }

    // This also runs after a state change made in the switch, so the new state sees stateSteps at
    // 1 on its first step.
    ++stateSteps;
    spriteDirection = direction;
    solveChain();
    // The trail has to grow at the end that leads. While a lunge retreats that is the tail, and
    // the head follows like a segment.
    BossWorm& leader = reversed && !segments.empty() ? *segments.back() : *this;
    leader.addTrailPoint(sf::Vector2f(leader.x + leader.vx, leader.y + leader.vy));
    orientSegments();
    revealBody();
}

void BossWorm::stateSeekGround()
{
    if (!landFromFall()) {
        // The turning rate grows toward the side the worm faces, which bends the heading downward
        // whether it looks left or right, and so into the ground.
        angularSpeed
            = std::clamp(angularSpeed + (direction.x < 0.f ? -0.01f : 0.01f), -MAX_ANGULAR_SPEED, MAX_ANGULAR_SPEED);
        moveAt(1.f);
        reattachLoose();
    }
    if (readyForPath())
        setState(activated ? MOVE_TO_TARGET : PATROL);
}

void BossWorm::stateReturnToPath()
{
    // A killed worm still in the rock digs on and starts dying only when its head is clear, so
    // that the death is seen in the open.
    if (hp <= 0.f && !touchesSolid()) {
        setState(DYING);
        return;
    }
    if (progressTimer > 0) {
        if (!landFromFall()) {
            steerToward(targetOffset, 0.01f, 1.f);
            moveAt(1.f);
            reattachLoose();
        }
    } else {
        setState(SEEK_GROUND);
    }
    if (readyForPath())
        setState(FOLLOW_PATH);
}

void BossWorm::statePatrol()
{
    if (progressTimer <= 0 || patrolPath.empty()) {
        setState(SEEK_GROUND);
        return;
    }
    const int count = static_cast<int>(patrolPath.size());
    nextPatrolPathIndex = std::clamp(nextPatrolPathIndex, 0, count - 1);
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f c = patrolPath[static_cast<std::size_t>(nextPatrolPathIndex)];
    const int following = (nextPatrolPathIndex + 1) % count;
    const sf::Vector2f n = patrolPath[static_cast<std::size_t>(following)];
    // The point is done when the worm is within 32 pixels or has already passed it. With the point
    // at (100,0), the next at (116,0) and the worm at (110,0), the product is 16 times -10, below
    // zero, so it goes on and does not circle back.
    if (dot(n - c, c - centre) < 0.f || distance(centre, c) < 32.f)
        nextPatrolPathIndex = following;
    steerToward(patrolPath[static_cast<std::size_t>(nextPatrolPathIndex)] - centre, 0.01f, 1.f);
    moveAt(1.f);
}

void BossWorm::stateFollowPath(float dist)
{
    if (progressTimer <= 0) {
        setState(SEEK_GROUND);
        return;
    }
    const int count = static_cast<int>(patrolPath.size());
    // An empty loop ends up here too, since count is then 0. That keeps the divisions by count and
    // the lookups below from running without points.
    if (nextPatrolPathIndex < 0 || nextPatrolPathIndex >= count) {
        if (creature::firstReport("BossWorm::runAI nextPatrolPathIndex", nextPatrolPathIndex)) {
            LOG(L_ERROR) << "BossWorm::runAI"
                         << "nextPatrolPathIndex=" << nextPatrolPathIndex << " >= patrolPath.size()=" << count;
        }
        moveAt(2.f);
        return;
    }
    const sf::Vector2f centre = getCenter();
    const int goal = nearestPatrolIndex(target && !target->dead ? target->getCenter() : centre);
    // The shorter way round the loop to the goal.
    auto edge = [this](int from, int to) {
        return distance(patrolPath[static_cast<std::size_t>(from)], patrolPath[static_cast<std::size_t>(to)]);
    };
    float forward = 0.f;
    for (int i = nextPatrolPathIndex; i != goal; i = (i + 1) % count)
        forward += edge(i, (i + 1) % count);
    float backward = 0.f;
    for (int i = nextPatrolPathIndex; i != goal; i = (i + count - 1) % count)
        backward += edge(i, (i + count - 1) % count);
    // With ten evenly spaced points, index 1 and goal 8, forward is seven edges and backward
    // three, so the next index is 0. At the goal both sums are 0 and the choice falls on the point
    // before it; a worm not yet ready to strike moves there and is then led back.
    const int next = backward > forward ? (nextPatrolPathIndex + 1) % count : (nextPatrolPathIndex + count - 1) % count;

    const sf::Vector2f point = patrolPath[static_cast<std::size_t>(nextPatrolPathIndex)];
    if (distance(centre, point) > 16.f) {
        steerToward(point - centre, 0.02f, 1.2f);
        moveAt(2.f);
        return;
    }
    bool keepGoing = (nextPatrolPathIndex != goal && dist > 100.f) || !centreTileSolid();
    if (!keepGoing) {
        // Strike only with most of the body still in the rock behind the head.
        std::size_t firstClear = segments.size();
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (!segments[i]->touchesSolid()) {
                firstClear = i;
                break;
            }
        }
        // At least the first 15 of the 20 segments must touch rock. If segment 14 is the first one
        // clear, the worm goes round further; if it is 15, or none is clear, it strikes.
        keepGoing = firstClear < segments.size() && static_cast<float>(firstClear) < 0.75f * SEGMENT_COUNT;
    }
    if (keepGoing) {
        nextPatrolPathIndex = next;
        steerToward(patrolPath[static_cast<std::size_t>(next)] - centre, 0.02f, 1.2f);
        moveAt(2.f);
    } else {
        setState(MOVE_TO_TARGET);
    }
}

void BossWorm::stateMoveToTarget(sf::Vector2f toTarget, float dist, bool visible)
{
    const sf::Vector2f centre = getCenter();
    const float levelRight = static_cast<float>(level->width + 1) * 16.f;
    const float levelBottom = static_cast<float>(level->height + 1) * 16.f;
    if (stateSteps > STRIKE_FAILSAFE_STEPS || centre.x < -16.f || centre.x > levelRight || centre.y < -16.f
        || centre.y > levelBottom) {
        if (level->isServerSide)
            LOG(L_SERVER) << "BossWorm::runAI"
                          << ": MOVE_TO_TARGET failsafe activated!";
        else if (level->isClientSide)
            LOG(L_CLIENT) << "BossWorm::runAI"
                          << ": MOVE_TO_TARGET failsafe activated!";
        else
            LOG(L_DEBUG1) << "BossWorm::runAI"
                          << ": MOVE_TO_TARGET failsafe activated!";
        setState(RETURN_TO_PATH);
    }
    const float clear = fractionClearOfRock();
    if (fractionSurfaced() >= 0.75f) {
        setState(hp <= 0.f ? DYING : RETURN_TO_PATH);
        return;
    }
    // Tested before the spit below, so in hard mode a head out of the rock and close to its target
    // lunges even when it could also spit.
    if (level->isHardMode() && !touchesSolid() && dist <= 50.f) {
        setState(LUNGE);
        return;
    }
    // The closer the target, the less of the body has to be out: a third at any range, 15 percent
    // within 100 pixels, and just the head within 16.
    if (visible && (clear >= 0.33f || (clear >= 0.15f && dist <= 100.f) || (!touchesSolid() && dist < 16.f))) {
        setState(hp <= 0.f ? DYING : SPIT_ACID);
        return;
    }
    // Out of the rock toward the open space nearest the loop point, then at the target.
    sf::Vector2f aim = toTarget;
    const sf::Vector2f pathPoint = patrolPath.empty()
        ? centre
        : patrolPath[static_cast<std::size_t>(
            std::clamp(nextPatrolPathIndex, 0, static_cast<int>(patrolPath.size()) - 1))];
    const auto open = [this](std::int32_t row, std::int32_t column) { return openTile(*level, row, column); };
    const TilePoint nearPath
        = level->findNearestTile(worldToTile(pathPoint.y), worldToTile(pathPoint.x), 15, nullptr, open);
    auto cornerOf = [](const TilePoint& tile) {
        return sf::Vector2f(static_cast<float>(tile.second * 16), static_cast<float>(tile.first * 16));
    };
    // Three stages: inside rock, the head makes for the open tile nearest to itself; newly out, it
    // keeps the outward direction from the loop point to the open space beside it; with 15 percent
    // surfaced it turns on the target. A search that finds nothing leaves the aim on the target.
    if (isInsideSolid()) {
        const TilePoint nearHead
            = level->findNearestTile(worldToTile(centre.y), worldToTile(centre.x), 25, nullptr, open);
        if (nearHead.first >= 0 && distance(cornerOf(nearHead), centre) > 1.f)
            aim = cornerOf(nearHead) - centre;
    } else if (fractionSurfaced() < 0.15f) {
        if (nearPath.first >= 0 && distance(cornerOf(nearPath), pathPoint) > 1.f)
            aim = cornerOf(nearPath) - pathPoint;
    }
    steerToward(aim, 0.01f, 1.2f);
    moveAt(1.f);
    detachInAir();
    reattachLoose();
    // The mark stays when a segment sinks back into rock, and the next strike clears it on entry.
    // It records that the segment has been out, not that it is out now.
    for (const auto& segment : segments)
        if (!segment->centreTileSolid())
            segment->segmentSurfaced = true;
}

void BossWorm::fireAcid(sf::Vector2f toTarget, float dist)
{
    sf::Vector2f aim = direction;
    if (target && !target->dead) {
        // Aims above the target's top edge by an amount that grows with distance, 16 pixels at 50
        // away and no more than 32 from 100 on.
        const sf::Vector2f goal(target->getCenterX(), target->y - std::clamp(dist * 0.01f, 0.f, 1.f) * 32.f);
        aim = goal - getCenter();
        normalize(aim);
    }
    (void)toTarget;
    aim = rotateVector(aim, randomFloatInRange(-PI / 128.f, PI / 128.f)) * ACID_SPEED;
    if (boss::isAuthority(*this)) {
        makeProjectile(
            *level, getCenter(), aim, Projectile::WORM_SHOT, team, ACID_DAMAGE, DamageType::POISON, shared_from_this());
        boss::playSound(*this, SPIT_SOUND);
        const int particles = randomInt() % 3 + 2;
        for (int i = 0; i < particles; ++i)
            level->addParticle(getCenterX(), getCenterY(), 1, 0, false);
        // Starts the mouth animation. stateSpitAcid waits for frame 0 to come round again before
        // it leaves, so the last shot is seen to the end.
        animFrame = 1;
        animTick = 0;
        animPaused = false;
        spitToggle = !spitToggle;
    }
}

void BossWorm::stateSpitAcid(sf::Vector2f toTarget, float dist)
{
    steerToward(toTarget, 0.01f, 1.2f);
    hover();
    const float health = maxHp > 0.f ? hp / maxHp : 1.f;
    int burst = 3;
    int period = 40;
    // Exactly half health still gives the middle burst: five shots, 28 steps apart. Below half it
    // is eight shots, 20 apart.
    if (health < 0.5f) {
        burst = 8;
        period = 20;
    } else if (health < 0.85f) {
        burst = 5;
        period = 28;
    }
    if (shotCooldown == 0 && !frozen && shotsFired < burst) {
        fireAcid(toTarget, dist);
        ++shotsFired;
        shotCooldown = period;
    }
    if (shotsFired >= burst && animFrame == 0 && !frozen)
        setState(SCREAM);
    if (hp <= 0.f && !frozen)
        setState(DYING);
}

void BossWorm::stateDying(sf::Vector2f toTarget)
{
    dustTimer = DUST_STEPS;
    steerToward(toTarget, 0.01f, 1.2f);
    hover();
    --deathCountdown;
    if (deathCountdown <= 0)
        finishDying();
}

void BossWorm::finishDying()
{
    // The loose segments get their tile collision back before the whole chain is marked dead
    // together with the head.
    for (const auto& segment : segments)
        if (segment->detached)
            segment->collidesWithTiles = true;
    boss::defeat(*this);
    dead = true;
    for (const auto& segment : segments)
        segment->dead = true;
}

void BossWorm::stateDive(sf::Vector2f toTarget)
{
    // Until the head has once been free of rock it steers at the target; after that it steers
    // straight down, so that the arc through the air ends in the ground.
    if (!diveSurfaced && !touchesSolid())
        diveSurfaced = true;
    const sf::Vector2f aim = diveSurfaced ? sf::Vector2f(0.f, 1.f) : toTarget;
    if (isInsideSolid()) {
        steerToward(aim, 0.02f, 1.5f);
        moveAt(2.f);
    } else {
        angularSpeed *= 0.9f;
        vy += 0.25f * getGravity();
        sf::Vector2f heading(vx, vy);
        // In the air the heading follows the fall. The test keeps the old direction when the speed
        // is almost zero and has no usable direction.
        if (normalize(heading) > 1e-6f)
            direction = heading;
    }
    if (readyForPath())
        setState(FOLLOW_PATH);
}

void BossWorm::stateScream(sf::Vector2f toTarget)
{
    if (screamTimer < SCREAM_STEPS)
        ++screamTimer;
    steerToward(toTarget, 0.01f, 1.2f);
    hover();
    if (stateSteps >= SCREAM_STEPS)
        setState(RETURN_TO_PATH);
    // Comes after the timeout on purpose: if both apply on the same step, DYING is the state that
    // remains.
    if (hp <= 0.f)
        setState(DYING);
}

void BossWorm::stateLunge(sf::Vector2f toTarget)
{
    // A lunge has three phases, told apart by two flags: aiming while hovering at the hold point,
    // the dash along a direction fixed when it starts, and the retreat. The dash ends 100 pixels
    // from the hold point or as soon as a player is held.
    if (!lunging && !retreating) {
        steerToward(toTarget, 0.01f, 1.2f);
        hover();
        if (stateSteps > LUNGE_AIM_STEPS) {
            direction = toTarget;
            lunging = true;
            for (const auto& segment : segments) {
                segment->detached = false;
                segment->collidesWithTiles = false;
            }
        }
    } else if (!retreating) {
        tryGrabPlayer();
        angularSpeed = 0.f;
        moveAt(3.f);
        if (distance(getCenter(), holdPoint) >= LUNGE_LENGTH || !grabbedPlayer.expired()) {
            // The tail leads the chain back down the tunnel.
            retreating = true;
            reversed = true;
            detached = false;
            for (const auto& segment : segments)
                segment->detached = false;
            layTrails();
        }
    } else if (!segments.empty()) {
        BossWorm& tail = *segments.back();
        tail.vx = -3.f * direction.x;
        tail.vy = -3.f * direction.y;
        vx = 0.f;
        vy = 0.f;
        const std::shared_ptr<Player> held = grabbedPlayer.lock();
        // A held player must be inside the rock as well, because setState lets go of him and he
        // would otherwise be dropped before he was dragged in.
        if ((isFullyBuried() && (!held || held->isInsideSolid())) || stateSteps > RETREAT_FAILSAFE_STEPS) {
            reversed = false;
            layTrails();
            setState(RETURN_TO_PATH);
        }
    }
    // The state is tested again because the retreat above may just have ended it. The chain is
    // turned back before the change, and a head still touching rock goes by way of RETURN_TO_PATH,
    // which begins the dying once it is clear.
    if (state == LUNGE && hp <= 0.f && !frozen) {
        if (reversed) {
            reversed = false;
            layTrails();
        }
        setState(touchesSolid() ? RETURN_TO_PATH : DYING);
    }
}

// ---- Damage ----

int BossWorm::hurt(DamageInfo& info)
{
    if (isHead)
        return hurtHead(info);
    const std::shared_ptr<BossWorm> h = head.lock();
    // A segment that named itself as its head would call hurt on itself without end.
    if (!h || h.get() == this)
        return 0;
    // The head takes the hit where the segment is, so that its number and sparks show there.
    const float headX = h->x;
    const float headY = h->y;
    h->x = x;
    h->y = y;
    DamageInfo forwarded = info;
    // A hundredth, rounded down but at least 1: 250 becomes 2, 40 becomes 1, and 0 stays 0. The
    // change is made on a copy, so the caller's record keeps its own damage.
    forwarded.damage = info.damage == 0 ? 0 : std::max(1, info.damage / 100);
    const int result = h->hurt(forwarded);
    h->x = headX;
    h->y = headY;
    return result;
}

int BossWorm::hurtHead(DamageInfo& info)
{
    // A worm with no hit points left may live on for a while until DYING ends; further hits in
    // that time do nothing, so it cannot be killed twice.
    if (hp <= 0.f)
        return 0;
    const float before = hp;
    // A killing hit counts the boss at once (Monster::hurt runs the death); the worm dies when DYING ends.
    const int result = Monster::hurt(info);
    if (result != 1) {
        dead = false;
        return result;
    }
    activate();
    if (hp > 0.f) {
        if (state == SCREAM) {
            screamDamage += before - hp;
            if (screamDamage >= SCREAM_DAMAGE_LIMIT && !patrolPath.empty())
                setState(RETURN_TO_PATH);
        }
        // Read after the scream's check on purpose: the hit that breaks off a scream has just set
        // RETURN_TO_PATH, and with the first segment in rock it turns into a dive at once.
        if (state == RETURN_TO_PATH && !segments.empty() && segments.front()->isInsideSolid())
            setState(DIVE);
    }
    boss::burst(*this, 0, hp <= 0.f ? 30 : 5);
    dead = false;
    return result;
}

// ---- The lunge's bite and swallow ----

void BossWorm::tryGrabPlayer()
{
    if (!isHead || level == nullptr || !level->players.count || !level->players.at)
        return;
    const std::size_t slots = level->players.count();
    for (std::size_t i = 0; i < slots && grabbedPlayer.expired(); ++i) {
        const std::shared_ptr<Player> player = std::dynamic_pointer_cast<Player>(level->players.at(i));
        if (!player || player->dead || !player->targetable || !Level::isPlayerInPlay(player))
            continue;
        if (distance(player->getCenter(), getCenter()) > GRAB_REACH || hitCooldowns.count(player) != 0)
            continue;
        // With a contact damage of 3 the bite deals 24, and only to a player with more than 24 hit
        // points; one with 24 or less is swallowed. A player at 30 is thus bitten first and may be
        // swallowed when the cooldown is over.
        if (player->hp > 8.f * static_cast<float>(contactDamage)) {
            if (!creature::dealsHitsTo(*this, *player))
                continue;
            DamageInfo bite(
                8 * contactDamage, static_cast<int>(DamageType::PHYSICAL), true, shared_from_this(), nullptr);
            creature::landHit(*this, *player, bite);
            hitCooldowns[player] = BITE_COOLDOWN;
        } else if (level->isClientSide) {
            // Only the player's own client reports the swallow; the server decides it.
            if (!player->locallyControlled)
                continue;
            RpcRecord call;
            call.kind = RpcRecord::GRAB_PLAYER_EVENT;
            call.values[0] = player->netId;
            call.values[1] = netId;
            level->remoteCalls.push_back(call);
            // The cooldown also keeps the client from sending the same report on every step while
            // it waits for the answer.
            hitCooldowns[player] = BITE_COOLDOWN;
        } else {
            grabPlayer(player);
        }
    }
}

void BossWorm::holdPlayer(const std::shared_ptr<Player>& player)
{
    grabbedPlayer = player;
    player->isGrabbed = true;
    player->isHoldingLedge = false;
}

void BossWorm::grabPlayer(const std::shared_ptr<Player>& player)
{
    // Covers a late or repeated report too: outside LUNGE, or with someone already in the mouth,
    // nothing changes and the stun is not given again.
    if (!isHead || state != LUNGE || !grabbedPlayer.expired() || !player || player->isGrabbed)
        return;
    holdPlayer(player);
    if (level != nullptr && level->isServerSide)
        player->inflictStatusEffectNetworked(true, STATUS_STUNNED, SWALLOW_STUN_STEPS, 1.f);
    else
        player->inflictStatusEffect(STATUS_STUNNED, SWALLOW_STUN_STEPS, 1.f, nullptr);
}

bool BossWorm::acceptReportedGrab(const std::shared_ptr<Player>& player)
{
    if (!player || !isHead || dead || hp <= 0.f)
        return false;
    const float reach = distance(player->getCenter(), getCenter());
    if (reach > REPORTED_GRAB_REACH) {
        LOG(L_SERVER) << "BossWorm::acceptReportedGrab"
                      << ": a swallow reported " << reach << " pixels from the worm's head, refused";
        return false;
    }
    grabPlayer(player);
    // Compares the holder's state and not whether this call did the grab, so a second report for
    // the same player is also answered with true.
    return grabbedPlayer.lock() == player;
}

void BossWorm::holdGrabbedPlayer()
{
    const std::shared_ptr<Player> held = grabbedPlayer.lock();
    if (!held)
        return;
    if (frozen) {
        releaseGrabbedPlayer();
        return;
    }
    // The marks are set anew on each call, so anything that cleared them in between does not free
    // the player while the worm still holds him.
    held->isGrabbed = true;
    held->isHoldingLedge = false;
    held->centerAt(getCenterX(), getCenterY() + HELD_BELOW);
    held->vx = 0.f;
    held->vy = 0.f;
}
