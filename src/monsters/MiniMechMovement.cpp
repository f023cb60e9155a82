// How the mini mech gets about: patrolling the floor, turning at walls and ledges, climbing a wall and onto the
// ceiling, walking upside down, reaching the top of a wall, and burrowing through solid rock to come out beside
// its target.
#include "monsters/MiniMech.h"

#include "base/Random.h"
#include "level/Level.h"

#include <cmath>

namespace {

constexpr float TWO_PI = 6.2831853f;
constexpr float PI = 3.1415927f;

} // namespace

void MiniMech::turnAbout()
{
    setState(TURN_ABOUT);
    if (passive)
        restTimer = 160;
}

void MiniMech::stepIdle()
{
    if (countDown())
        setState(WALK);
}

void MiniMech::stepTurnAbout()
{
    if (stateTimer > 0) {
        --stateTimer;
        vx *= 0.75f;
        return;
    }
    facingLeft = !facingLeft;
    setState(previousState);
}

void MiniMech::stepWalk(bool seen)
{
    if (stateTimer > 0)
        --stateTimer;
    if (restTimer > 0)
        --restTimer;
    else
        accelerate();
    if (!onGround)
        return;
    if (seen && attackCooldown == 0) {
        setState(STALK);
        return;
    }
    if (touchingWallAhead()) {
        if (!passive && isSolidAhead(0.f))
            setState(MOUNT_WALL);
        else
            turnAbout();
        return;
    }
    // The floor ahead of the leading foot.
    const bool floorGoesOn = solidAtPixel(facingLeft ? x + vx : x + width + vx, y + height + 1.f);
    if (floorGoesOn) {
        if (passive || stateTimer > 0 || attackCooldown > 0)
            return;
        pounce = randomInt() % 2 != 0;
        setState(CHARGE_FLOOR);
        return;
    }
    // A ledge.
    if (passive || attackCooldown > 0) {
        turnAbout();
        return;
    }
    if (randomFloat() < 0.17f) {
        pounce = randomFloat() < 0.65f;
        setState(CHARGE_FLOOR);
    } else {
        turnAbout();
    }
}

void MiniMech::stepStalk(bool seen)
{
    if (!seen) {
        setState(WALK);
        return;
    }
    if (attackCooldown > 0)
        setState(WALK);
    const bool behind = facingLeft ? target->x > x + width : x > target->x + width;
    if (behind) {
        setState(TURN_ABOUT);
        return;
    }
    if (!onGround)
        return;
    if (attackCooldown == 0 && std::fabs(target->getCenterX() - getCenterX()) < 40.f) {
        pounce = randomFloat() < 0.67f;
        setState(CHARGE_FLOOR);
        return;
    }
    accelerate();
    // Now and then a shot from afar.
    if (attackCooldown == 0 && randomInt() % 30 == 0) {
        pounce = false;
        setState(CHARGE_FLOOR);
    }
}

void MiniMech::stepCeilingWalk()
{
    if (stateTimer <= 0) {
        setState(CHARGE_CEILING);
        return;
    }
    --stateTimer;
    accelerate();
    const float ceilingY = y - 1.f;
    const bool ceiling = solidAtPixel(x + width / 2.f, ceilingY);
    if (ceiling && touchingWallAhead()) {
        facingLeft = !facingLeft;
        return;
    }
    // Off the ceiling it drifts on without gravity.
    if (!ceiling)
        return;
    if (solidAtPixel(facingLeft ? x + vx : x + width + vx, ceilingY))
        return;
    // The ceiling ends: it drops, or pounces from the edge.
    if (attackCooldown > 0)
        setState(WALK);
    else
        setState(CHARGE_CEILING);
}

void MiniMech::stepWallClimb(bool seen)
{
    if (stateTimer > 0)
        --stateTimer;
    if (!isSolidAhead(0.f)) {
        setState(WALL_TOP);
        return;
    }
    if (solidAtPixel(x + width / 2.f, y - 1.f)) {
        setState(MOUNT_CEILING);
        return;
    }
    if (!seen) {
        if (target && stateTimer == 0 && randomInt() % 7 == 0) {
            const float distance
                = std::fabs(target->getCenterX() - getCenterX()) + std::fabs(target->getCenterY() - getCenterY());
            if (distance > 140.f && distance < 400.f)
                setState(SEEK_PATH);
            // Out of that range it holds still for this step.
            return;
        }
    } else if (target->y > y && attackCooldown == 0) {
        setState(CHARGE_WALL);
        return;
    }
    vy = std::max(vy - 0.1f, -1.9f);
}

void MiniMech::stepWallTop()
{
    if (isSolidAhead(height / 2.f)) {
        // Steps onto the top of the wall.
        vx = facingLeft ? -WALK_SPEED : WALK_SPEED;
    } else {
        facingLeft = !facingLeft;
    }
    setState(WALK);
}

// ---- Burrowing ----

void MiniMech::stepSeekPath()
{
    // The path manager answers at the end of a step: a way asked for in this state's first step arrives before
    // its second, so a delivered path is taken before the timer may end the search.
    if (!path.empty()) {
        setState(DIVE_IN);
        return;
    }
    if (stateTimer > 0)
        --stateTimer;
    if (!target || stateTimer == 0) {
        setState(WALL_CLIMB);
        return;
    }
    vy *= 0.5f;
    if (level != nullptr) {
        const int row = static_cast<int>(std::floor(target->getCenterY())) / 16 - 1;
        const int column = static_cast<int>(std::floor(target->getCenterX())) / 16;
        // The way out must end beside the target inside the grid: beyond an open side there is no rock to find.
        const bool inGrid = row >= 0 && row < level->height && column >= 0 && column < level->width;
        if (inGrid && !level->isTileSolid(column, row)) {
            for (int k = 1; k <= BURROW_SEARCH_COLUMNS; ++k) {
                int side = 0;
                if (column - k >= 0 && level->isTileSolid(column - k, row))
                    side = -1;
                else if (column + k < level->width && level->isTileSolid(column + k, row))
                    side = 1;
                if (side == 0)
                    continue;
                PathManager::PathNode goal;
                goal.row = row;
                goal.column = column + side * (k - 1);
                level->getPathManager().requestPath(
                    std::static_pointer_cast<Monster>(shared_from_this()), goal, &path, 50, false);
                break;
            }
        }
    }
}

void MiniMech::stepDiveIn()
{
    vy = 0.f;
    if (!countDown())
        return;
    y -= 2.f;
    x += facingLeft ? -11.f : 11.f;
    heading = facingLeft ? PI : 0.f;
    setState(BURROW);
}

void MiniMech::stepBurrow()
{
    if (path.empty()) {
        setState(EMERGE);
        return;
    }
    const auto centreOf = [](const PathManager::PathNode& node) {
        return sf::Vector2f(static_cast<float>(node.column) * 16.f + 8.f, static_cast<float>(node.row) * 16.f + 8.f);
    };
    sf::Vector2f aim = centreOf(path.front());
    if (path.size() >= 2)
        aim = 0.75f * aim + 0.25f * centreOf(path[1]);
    const sf::Vector2f d = aim - getCenter();
    float turn = std::atan2(d.y, d.x) - heading;
    heading += std::atan2(std::sin(turn), std::cos(turn)) / 7.f;
    heading = std::fmod(heading, TWO_PI);
    if (heading < 0.f)
        heading += TWO_PI;
    // It will come out with the wall on the side it travels towards.
    facingLeft = d.x > 0.f;
    const float length = std::hypot(d.x, d.y);
    if (length < 2.4f || path.size() == 1) {
        path.erase(path.begin());
        return;
    }
    vx = vy = 0.f;
    x += 0.8f * d.x / length;
    y += 0.8f * d.y / length;
}

void MiniMech::stepEmerge()
{
    vy = 0.f;
    if (countDown())
        setState(WALL_CLIMB);
}

void MiniMech::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    // The path's move kinds (the state WALK of this class shadows the move WALK).
    moves.clear();
    if (level == nullptr || cell.moveType == ::JUMP)
        return;
    const bool ownSolid = level->isTileSolid(cell.column, cell.row);
    static const int OFFSETS[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
    for (const auto& offset : OFFSETS) {
        const int dx = offset[0];
        const int dy = offset[1];
        const int column = cell.column + dx;
        const int row = cell.row + dy;
        const bool solid = level->isTileSolid(column, row);
        if (solid && !ownSolid && cell.moveType != ::WALK)
            continue;
        // Out of the rock only sideways, and only from inside it.
        if (!solid && !(ownSolid && dy == 0))
            continue;
        // From the start only forwards into the wall.
        if (cell.moveType == ::WALK && dx != (facingLeft ? -1 : 1))
            continue;
        PathManager::PathNode node;
        node.row = row;
        node.column = column;
        node.moveType = solid ? ::CLIMB : ::JUMP;
        moves.push_back(node);
    }
}
