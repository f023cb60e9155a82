// The abomination's step on the authority: the wake, the fight on foot (summon, charge, throw), the travel on a
// path floating on its tendrils, and the floor stretches that tell it when its target is within walking reach.

#include "bosses/BossAbomination.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "level/Level.h"
#include "level/Tile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// The fastest it falls.
constexpr float MAX_FALL = 1.7f;
// A left-facing charge runs on within this distance of its target.
constexpr float CHARGE_NEAR = 40.f;
// The distance walked between two clicks of its feet.
constexpr float STEP_LENGTH = 16.f;
// Steps before a path is asked for again once a node is reached.
constexpr std::int32_t REPATH_STEPS = 29;
// A path search's depth.
constexpr std::uint32_t PATH_DEPTH = 400;
// An anchor further round from the way ahead than this is let go.
constexpr float ANCHOR_BEHIND = 0.6f * PI;

using tiles::tileOf;

float lengthOf(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The angle between two vectors, 0 when either has no length.
float angleBetween(sf::Vector2f a, sf::Vector2f b)
{
    const float la = lengthOf(a);
    const float lb = lengthOf(b);
    if (la < 1e-9f || lb < 1e-9f)
        return 0.f;
    return std::acos(std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.f, 1.f));
}

} // namespace

void BossAbomination::step()
{
    // A client's copy never fights on its own: it follows its authority's states.
    if (isReplicaFromServer()) {
        interpolate();
        return;
    }
    // 1. The fight, or the death animation.
    if (dead) {
        stepDeath();
    } else {
        boss::revealAround(*this);
        runAI();
        updateTendrils();
    }
    // 2. Friction.
    if (onGround)
        vx *= charging ? 0.95f : 0.9f;
    else
        vx *= 0.92f;
    // 3. On a path and held by a tendril it floats, through one-way platforms.
    if (!dead && !path.empty() && countAnchoredTendrils() > 0) {
        dropThroughPlatforms = true;
    } else {
        dropThroughPlatforms = false;
        vy = std::min(vy + getGravity(), MAX_FALL);
    }
    // 4. The credits parade.
    if (creditsMode)
        boss::walkInParade(*this);
    // 5.
    x += vx;
    y += vy;
    // 6. The trail the balls follow while it travels.
    if (!dead && (std::fabs(vx) > 0.25f || std::fabs(vy) > 0.25f)) {
        const sf::Vector2f centre = getCenter();
        if (trail.size() < TRAIL_LENGTH) {
            trail.push_back(centre);
            trailHead = static_cast<std::int32_t>(trail.size()) - 1;
        } else {
            trailHead = (trailHead + 1) % static_cast<std::int32_t>(TRAIL_LENGTH);
            trail[static_cast<std::size_t>(trailHead)] = centre;
        }
    }
    // 7.
    updateSprite();
    Monster::step();
}

void BossAbomination::runAI()
{
    // 1-2. A target, and the wake of a dormant boss: the steps a target spends near it add up.
    requestRetarget(boss::RETARGET_RANGE, false, {});
    if (!activated) {
        if (target && distanceTo(target) <= WAKE_DISTANCE)
            --wakeCountdown;
        if (wakeCountdown > 0)
            return;
        activate();
    }
    // 3. The target kept in sight, or the nearest player.
    if ((!target || !canSeeTarget(target, SIGHT_TILES)) && level != nullptr)
        target = level->getNearestPlayer(x, y, true);
    // 4.
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f targetCentre = target ? target->getCenter() : centre;
    const sf::Vector2f d = targetCentre - centre;
    const float distance = lengthOf(d);
    const float dirX = distance < 1e-9f ? d.x : d.x / distance;
    const bool sees = target && canSeeTarget(target, SIGHT_TILES);
    // 5-6.
    if (path.empty())
        runOnFoot(centre, distance, dirX, sees);
    else
        runOnPath(centre, targetCentre);
    // 7.
    updateBalls();
}

void BossAbomination::runOnFoot(sf::Vector2f centre, float distance, float dirX, bool sees)
{
    if (summonTimer > 0) {
        // The chant: the new balls hurt nobody until it ends.
        --summonTimer;
        if (summonTimer == 0)
            for (const std::shared_ptr<Projectile>& ball : collectSpawnsOfKind())
                ball->collidesWithEntities = true;
        return;
    }
    dropThroughPlatforms = false;
    if (throwing || ballsOut) {
        roaming = false;
        return;
    }
    const int balls = static_cast<int>(collectSpawnsOfKind().size());
    if (balls < ballCount && level != nullptr) {
        roaming = false;
        summonBalls();
    } else if (charging) {
        roaming = false;
        // Off a one-way platform toward a target below.
        if (onPlatform && !isOnGround() && target && y + height < target->y) {
            vy = previousVy;
            y += 2.f;
        }
        const float f = facingLeft ? -1.f : 1.f;
        if ((vx * f < 0.f || std::fabs(vx) < speed) && !frozen)
            vx += PULL * f;
        if (onGround) {
            stepDistance += std::fabs(vx) * ((randomInt() & 1) != 0 ? 1.2f : 1.f);
            while (stepDistance > STEP_LENGTH) {
                stepDistance -= STEP_LENGTH;
                boss::playSound(*this, WALK_SOUND);
            }
        }
        if (hitWallLeft || hitWallRight || (!facingLeft && dirX < 0.f)
            || (facingLeft && distance > CHARGE_NEAR && dirX > 0.f))
            charging = false;
    } else if (sees) {
        roaming = false;
        for (Tendril& tendril : tendrils)
            if (tendril.state == Tendril::THROWN)
                letGo(tendril);
        if (balls > 0 && randomFloat() < 0.75f) {
            charging = true;
            facingLeft = dirX < 0.f;
        } else if (throwCooldown == 0) {
            throwCooldown = THROW_COOLDOWN_STEPS;
            throwing = true;
            ballsOut = false;
            throwIndex = 0;
            throwDelay = FIRST_THROW_DELAY;
            facingLeft = dirX < 0.f;
            trail.clear();
            trailHead = 0;
        }
    } else {
        roaming = true;
        requestPathTo(target ? target->getCenter() : centre);
    }
}

void BossAbomination::runOnPath(sf::Vector2f centre, sf::Vector2f targetCentre)
{
    const PathManager::PathNode& node = path.front();
    const sf::Vector2f nodeCentre(
        static_cast<float>(node.column) * 16.f + 8.f, static_cast<float>(node.row) * 16.f + 8.f);
    const sf::Vector2f way = normalized(nodeCentre - centre);
    // Slack tendrils are thrown; an anchor that has fallen behind the way ahead is let go.
    for (Tendril& tendril : tendrils) {
        const TendrilSegment& tip = tendril.segments.front();
        const sf::Vector2f towardBody = normalized(centre - sf::Vector2f(tip.x, tip.y));
        if (tendril.state == Tendril::SLACK)
            throwTendril(tendril);
        else if (tendril.state == Tendril::THROWN && tendril.anchored && angleBetween(-towardBody, way) > ANCHOR_BEHIND)
            letGo(tendril);
    }
    dropThroughPlatforms = target && target->y > y + height;
    if (countAnchoredTendrils() > 0) {
        // Pulled along the way: always while it heads elsewhere, up to its top speed along it otherwise.
        const sf::Vector2f velocity(vx, vy);
        const bool headsElsewhere
            = lengthOf(velocity) > 1e-9f && lengthOf(way) > 1e-9f && angleBetween(velocity, way) >= PI / 2.f;
        if (headsElsewhere || std::fabs(velocity.x * way.x + velocity.y * way.y) < speed) {
            vx += PULL * way.x;
            vy += PULL * way.y;
        }
    }
    // The front node is reached when its tile touches the hit box.
    const float left = x + collisionBox.offsetX;
    const float top = y + collisionBox.offsetY;
    const float tileLeft = static_cast<float>(node.column) * 16.f;
    const float tileTop = static_cast<float>(node.row) * 16.f;
    if (tileLeft <= left + collisionBox.width && left <= tileLeft + 16.f && tileTop <= top + collisionBox.height
        && top <= tileTop + 16.f) {
        path.erase(path.begin());
        repathTimer = REPATH_STEPS;
    } else if (repathTimer == 0) {
        requestPathTo(targetCentre);
    } else {
        --repathTimer;
    }
    if (vx < -0.2f)
        facingLeft = true;
    else if (vx > 0.2f)
        facingLeft = false;
    // A target on the same stretch of floor is walked to: the path is dropped.
    FloorStretch mine;
    FloorStretch theirs;
    if (findFloorStretch(centre, mine) && findFloorStretch(targetCentre, theirs) && mine.row == theirs.row
        && mine.first <= theirs.last && theirs.first <= mine.last)
        path.clear();
    roaming = true;
}

void BossAbomination::requestPathTo(sf::Vector2f point)
{
    if (level == nullptr)
        return;
    const int column = tileOf(point.x);
    const int row = tileOf(point.y);
    // The goal lies under the first ceiling within three rows above the point, else three rows up.
    int goalRow = row - 3;
    for (int k = row; k >= row - 3; --k) {
        if (k > 0 && level->isTileSolid(column, k - 1)) {
            goalRow = k;
            break;
        }
    }
    PathManager::PathNode goal;
    goal.column = std::clamp(column, 0, std::max(level->width - 1, 0));
    goal.row = std::clamp(goalRow, 0, std::max(level->height - 1, 0));
    const std::shared_ptr<Entity> self = shared_from_this();
    level->getPathManager().requestPath(std::static_pointer_cast<Monster>(self), goal, &path, PATH_DEPTH, false);
}

bool BossAbomination::findFloorStretch(sf::Vector2f point, FloorStretch& out) const
{
    if (level == nullptr)
        return false;
    const int columns = level->width;
    const int rows = level->height;
    const int column = tileOf(point.x);
    const int row = tileOf(point.y);
    // Beyond an open side there is no floor to walk, and a search there would never meet one.
    if (column < 0 || column >= columns || row >= rows)
        return false;
    auto floorAt = [this](int c, int r) {
        if (level->isTileSolid(c, r))
            return true;
        const Tile* tile = level->getTile(c, r);
        return tile != nullptr && tile->platform;
    };
    // The first floor at or below the point; below the grid all is solid.
    int floorRow = rows;
    for (int r = std::max(row, 0); r < rows; ++r) {
        if (floorAt(column, r)) {
            floorRow = r;
            break;
        }
    }
    // The stretch of that floor: open tiles over floor, sideways from the point's column, within the grid.
    const int standRow = floorRow - 1;
    auto walkable = [&](int c) { return !level->isTileSolid(c, standRow) && floorAt(c, floorRow); };
    int first = column;
    while (first > 0 && walkable(first - 1))
        --first;
    int last = column;
    while (last < columns - 1 && walkable(last + 1))
        ++last;
    out.row = floorRow;
    out.first = first;
    out.last = last;
    return true;
}
