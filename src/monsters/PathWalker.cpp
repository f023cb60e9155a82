/*
 * Turns the front node of a tile path into steering and jump wishes, in two separate ways. follow
 * handles a whole step: it writes the intents, decides whether the node is reached and erases it
 * from the path. In the other way settleGoal first drops a goal to a floor, replanTo requests a
 * path there, and steerToNode passes the front node to the helper for its move; it never shortens
 * the path, so advancing is left to its caller. Rows grow downwards throughout, so a larger row
 * lies lower.
 */
#include "monsters/PathWalker.h"

#include "base/Log.h"
#include "base/TileOf.h"
#include "entity/Monster.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "player/Player.h"

#include <cmath>

namespace pathwalk {

namespace {

using tiles::tileOf;

constexpr int TILE = 16;

// The range test comes first because shifting by a negative count or by 32 and more is undefined;
// a move type outside 0 to 31 simply belongs to no set.
bool isIn(std::uint32_t set, std::int32_t move)
{
    return move >= 0 && move < 32 && (set & (1u << move)) != 0;
}

} // namespace

// The intents struct is const, yet its members are references, so the writes reach the creature.
// jumpRequested and wantsClimb are only ever turned on here; clearing them between steps is left
// to the caller.
bool follow(Unit& walker, std::vector<PathManager::PathNode>& path, const Intents& intents, const Rules& rules)
{
    const PathManager::PathNode node = path.front();
    // For the last node, next falls back to the node itself. The tests for reaching it rely on
    // that: a final JUMP counts as followed by a jump and so has to land first.
    const std::int32_t nextMove = path.size() > 1 ? path[1].moveType : node.moveType;
    const std::int32_t nextRow = path.size() > 1 ? path[1].row : node.row;
    const float cx = walker.getCenterX();
    const float nodeX = static_cast<float>(node.column) * 16.f + 8.f;
    const int column = tileOf(cx);
    const int row = tileOf(walker.getCenterY());
    const bool onGround = walker.onGround;

    // In the air the direction is kept from the take-off and corrected only within 3 px of the
    // node's middle. With nodeX 88, a walker at 80 flies on as it was, while one at 90 is turned
    // left.
    auto airRule = [&] {
        intents.moving = true;
        if (std::abs(nodeX - cx) < 3.f)
            intents.moveRight = nodeX > cx;
    };
    auto walk = [&] {
        if (intents.climbing)
            intents.jumpRequested = true;
        intents.moveRight = nodeX > cx;
        intents.moving = true;
        // The drop compares the row of the walker's top edge, not that of its centre as the rest
        // of the function does.
        if (node.row > tileOf(walker.y) && walker.onPlatform)
            walker.y += 2.f;
    };
    // A leap over an edge from the ground: past a wall on the node's side, or a jump from the take-off point.
    auto leapFromGround = [&](bool right, float takeOff, float reach) {
        const int side = right ? 1 : -1;
        const bool nodeBeyond = right ? node.column > column : node.column < column;
        // Without a level the wall cannot be tested, and the walker falls through to the take-off
        // point.
        if (rules.leapsPastWalls && nodeBeyond && walker.level != nullptr
            && walker.level->isTileSolid(column + side, row)) {
            intents.moveRight = right;
            if (right ? walker.hitWallRight : walker.hitWallLeft)
                intents.jumpRequested = true;
            intents.moving = true;
            return;
        }
        const float d = takeOff - cx;
        intents.moveRight = d > 0.f;
        // A standing walker passes the speed test in both directions; only one moving away from
        // the edge is refused the jump.
        if (std::abs(d) < reach && (right ? walker.vx >= 0.f : walker.vx <= 0.f))
            intents.jumpRequested = true;
        intents.moving = true;
    };

    switch (node.moveType) {
    case WALK:
        walk();
        break;
    case JUMP: {
        bool atEdge = !onGround;
        // On the ground the jump waits until the walker's box touches or crosses a tile border on
        // the node's side. For a node to the right, a box 12 px wide at x 36 ends at 48, the
        // border of tile 2, and jumps; at x 34 it ends at 46 and keeps walking.
        if (!atEdge)
            atEdge = nodeX < cx ? walker.x <= static_cast<float>(tileOf(walker.x + walker.width) * 16)
                                : walker.x + walker.width >= static_cast<float>((tileOf(walker.x) + 1) * 16);
        if (atEdge)
            intents.jumpRequested = true;
        walk();
        break;
    }
    case LEAP_O_R:
        if (!onGround)
            airRule();
        else
            leapFromGround(true, (static_cast<float>(node.column) - 0.5f) * 16.f, 4.f);
        break;
    case LEAP_O_L:
        if (!onGround)
            airRule();
        else
            leapFromGround(false, static_cast<float>(node.column) * 16.f + 24.f, rules.leapLeftReach);
        break;
    case CLIMB:
        intents.climbUp = rules.climbsTowardsNode ? node.row < row : true;
        intents.wantsClimb = true;
        intents.moving = true;
        intents.moveRight = nodeX > cx;
        break;
    case LEAP_OVER:
    case LEAP_UP:
        if (rules.leapsSteerInAir) {
            intents.jumpRequested = true;
            intents.moving = !onGround && node.column != column;
            intents.moveRight = column < node.column;
            break;
        }
        if (node.moveType == LEAP_UP) {
            if (node.column != column) {
                intents.moving = true;
                intents.moveRight = column < node.column;
            }
            intents.jumpRequested = true;
            break;
        }
        // Only LEAP_OVER gets this far, so without leapsSteerInAir it is reported like an unknown
        // move. The reach test below still runs and can take such a node off the path.
        [[fallthrough]];
    default:
        if (creature::firstReport(rules.unknownMove, node.moveType)) {
            LOG(L_ERROR) << rules.unknownMove << node.moveType;
        }
        break;
    }

    bool reached = false;
    const bool onNode = column == node.column && row == node.row;
    if (rules.reachOnTile && onNode) {
        reached = true;
    } else if (onNode) {
        const std::uint32_t jumps = moves({ JUMP, LEAP_OVER, LEAP_UP });
        if (isIn(jumps, node.moveType)) {
            // A jump node followed by another kind of move is done as soon as the centre enters
            // its tile, even in flight. Followed by another jump it needs ground, since the next
            // jump has to start from there.
            reached = isIn(jumps, nextMove) ? onGround : true;
        } else if (node.moveType == CLIMB) {
            const float intoRow = walker.getCenterY() - static_cast<float>(row * 16);
            // If the path continues upwards, the centre must get into the top 3.2 px of the row,
            // or the head meet the ceiling, before the node is dropped. With row 4 starting at y
            // 64, a centre at 67 passes and one at 70 climbs on. A next node level with this one
            // or lower needs no such height.
            if (nextRow >= node.row || intoRow <= 3.2f || walker.hitCeiling) {
                reached = true;
                if (nextMove != CLIMB)
                    intents.jumpRequested = true;
            }
        } else if (isIn(moves({ WALK, LEAP_O_R, LEAP_O_L }), node.moveType)) {
            reached = onGround;
        }
    }
    // The column is not compared here: being above the node's row is enough when both moves are in
    // the rule's sets.
    if (!reached && row < node.row && isIn(rules.passedFrom, node.moveType) && isIn(rules.passedTo, nextMove))
        reached = true;
    if (reached)
        path.erase(path.begin());
    return reached;
}

void walkToNode(
    Unit& walker, const PathManager::PathNode& node, const PathManager::PathNode& next, int row, bool& moveRight)
{
    moveRight = walker.getCenterX() < static_cast<float>(node.column * TILE + 8);
    // A final node is passed as its own next, and being a WALK it does not enter this branch.
    if (next.moveType == JUMP) {
        // Line up at the far side of the take-off tile.
        if (next.column > node.column)
            moveRight = walker.x < static_cast<float>(node.column * TILE);
        else
            moveRight = walker.x + walker.width < static_cast<float>((node.column + 1) * TILE);
    }
    if (node.row > row && walker.onPlatform)
        walker.y += 2.f;
}

// A node in the walker's own column takes the left-hand branch. The jump looks one step ahead by
// adding vx: in column 4, a centre at 79 with vx 1.2 would reach 80.2, past the border at 80, so
// it jumps now while still over its tile.
bool runUpToJump(const Unit& walker, const PathManager::PathNode& node, int column, bool& moveRight)
{
    const float cx = walker.getCenterX();
    const float vx = walker.vx;
    const float middle = static_cast<float>(column * TILE + 8);
    if (node.column > column) {
        moveRight = !(vx < 0.f && cx > middle);
        return walker.hitWallRight || (vx >= 0.f && cx + vx >= static_cast<float>((column + 1) * TILE));
    }
    moveRight = vx > 0.f && cx < middle;
    return walker.hitWallLeft || (vx <= 0.f && static_cast<float>(column * TILE) >= cx + vx);
}

bool leapOffEdge(const Unit& walker, const PathManager::PathNode& node, int column, int row, bool& moveRight)
{
    const bool right = node.moveType == LEAP_O_R;
    const int side = right ? 1 : -1;
    if ((right ? node.column > column : node.column < column) && walker.level->isTileSolid(column + side, row)) {
        moveRight = right;
        return right ? walker.hitWallRight : walker.hitWallLeft;
    }
    const float point = static_cast<float>(right ? node.column * TILE - 8 : node.column * TILE + 24);
    const float cx = walker.getCenterX();
    moveRight = point > cx;
    return std::fabs(point - cx) < 4.f && (right ? walker.vx >= 0.f : walker.vx <= 0.f);
}

// moveRight is left untouched when the answer is true, so the walker goes up with the direction it
// already had.
bool leapUpTo(const Unit& walker, const PathManager::PathNode& node, bool& moveRight)
{
    const float d = static_cast<float>(node.column * TILE + 8) - walker.getCenterX();
    if (std::fabs(d) < 4.f)
        return true;
    moveRight = d > 0.f;
    return false;
}

bool solidOrPlatform(const Level& level, int column, int row)
{
    if (level.isTileSolid(column, row))
        return true;
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr && tile->type == Tile::PLATFORM;
}

void settleGoal(const Level& level, const Entity& target, bool followsLedgeGrab, int& column, int& row)
{
    const auto* player = followsLedgeGrab && target.type == EntityType::PLAYER
        ? dynamic_cast<const Player*>(&target)
        : nullptr;
    // Starting from row + 1 >= 0 lets a goal just above the grid fall into it. An airborne target
    // in row 3 over a floor in row 7 ends with the goal in row 6; over a column without floor the
    // goal stops at the grid's last row.
    while (row + 1 >= 0 && row + 1 < level.height && column >= 0 && column < level.width
        && !solidOrPlatform(level, column, row + 1)) {
        // A target on the ground with nothing under its centre tile is standing on a rim, so the
        // goal moves to the neighbouring column that carries it. With floors on both sides, a
        // centre at x 76 lies 12 px into its tile and picks the right; one at 72 lies exactly 8 in
        // and picks the left.
        if (target.onGround) {
            if (solidOrPlatform(level, column - 1, row + 1)) {
                const bool rightHalf = static_cast<int>(target.getCenterX()) % TILE > 8;
                column += solidOrPlatform(level, column + 1, row + 1) && rightHalf ? 1 : -1;
                return;
            }
            if (solidOrPlatform(level, column + 1, row + 1)) {
                ++column;
                return;
            }
        } else if (player != nullptr && player->ledgeGrab) {
            --row;
            column += player->facingLeft ? -1 : 1;
            return;
        }
        ++row;
    }
}

void replanTo(Monster& walker, std::vector<PathManager::PathNode>& path, int column, int row,
    std::int32_t replanCountdown, std::int32_t searchLimit)
{
    // A countdown of 0 forces a new request even for an unchanged goal. The request takes a shared
    // pointer, so the walker must already be owned by one.
    if (!path.empty() && path.back().row == row && path.back().column == column && replanCountdown != 0)
        return;
    PathManager::PathNode goal;
    goal.row = row;
    goal.column = column;
    walker.level->getPathManager().requestPath(
        std::static_pointer_cast<Monster>(walker.shared_from_this()), goal, &path, searchLimit, false);
}

void steerToNode(Unit& walker, const PathManager::PathNode& node, const PathManager::PathNode& next, int column,
    int row, const Steering& steering, const FootRules& rules)
{
    switch (node.moveType) {
    case WALK:
        steering.pathSteering = true;
        walkToNode(walker, node, next, row, steering.moveRight);
        break;
    case JUMP:
        // On the node's own tile no wish is written at all, so the walker neither drives nor jumps
        // again.
        if (column == node.column && row == node.row)
            break;
        steering.pathSteering = true;
        if (runUpToJump(walker, node, column, steering.moveRight))
            steering.jumpWish = true;
        break;
    case LEAP_O_R:
    case LEAP_O_L: {
        if (!walker.onGround) {
            // The leap keeps its speed in the air; only over the landing tile does the walker steer onto it.
            const float d = static_cast<float>(node.column * TILE + 8) - walker.getCenterX();
            const bool over = rules.landingReachInclusive ? std::fabs(d) <= 3.f : std::fabs(d) < 3.f;
            if (over)
                steering.moveRight = d > 0.f;
            if (over || rules.drivesThroughLeap)
                steering.pathSteering = true;
            break;
        }
        steering.pathSteering = true;
        if (leapOffEdge(walker, node, column, row, steering.moveRight))
            steering.jumpWish = true;
        break;
    }
    case LEAP_UP:
        if (leapUpTo(walker, node, steering.moveRight))
            steering.jumpWish = true;
        else
            steering.pathSteering = true;
        break;
    default:
        if (creature::firstReport(rules.unknownMove, node.moveType)) {
            LOG(rules.unknownLevel) << rules.unknownMove << node.moveType;
        }
        break;
    }
}

} // namespace pathwalk
