#pragma once

#include "base/Log.h"
#include "level/PathManager.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class Entity;
class Level;
class Monster;
class Unit;

// Following a tile path on foot, node by node, by the move that reaches each node (walking, jumping, leaping over
// an edge, climbing a ladder): the shopkeeper's way, which the thief shares with the differences of its rules.
// The follower only decides what its creature wants (the intents); the creature's own move turns them into
// motion.
namespace pathwalk {

// The move types of a set, as bits.
constexpr std::uint32_t moves(std::initializer_list<std::int32_t> types)
{
    std::uint32_t set = 0;
    for (const std::int32_t type : types)
        set |= 1u << type;
    return set;
}

// Where the follower writes the creature's intents for the step; `climbing` is read only.
struct Intents {
    bool& moveRight;
    bool& moving;
    bool& jumpRequested;
    bool& wantsClimb;
    bool& climbUp;
    bool climbing;
};

// The rules a creature follows a path by.
struct Rules {
    // Logged, followed by the number, for a move type the rules do not know.
    const char* unknownMove = "";
    // A leap over an edge (LEAP_O_R, LEAP_O_L) taken on the ground with a solid tile beside the creature, on the
    // node's side: walk into it and jump when touching the wall. Otherwise the creature walks to its take-off point.
    bool leapsPastWalls = false;
    // How near the take-off point of a leap to the left must be, in pixels, for the jump.
    float leapLeftReach = 2.f;
    // A ladder node is climbed up only when it lies above the creature's row (else always up).
    bool climbsTowardsNode = false;
    // LEAP_OVER is a jump as LEAP_UP is, and both steer only while airborne; otherwise LEAP_OVER is not a move of
    // the rules and LEAP_UP steers whenever the creature is outside the node's column.
    bool leapsSteerInAir = false;
    // A node is reached as soon as the creature's centre tile is the node's (a creature in flight).
    bool reachOnTile = false;
    // A node of a move in passedFrom is also reached while the creature is above the node's row, when the next
    // node's move is in passedTo.
    std::uint32_t passedFrom = 0;
    std::uint32_t passedTo = 0;
};

// One step towards the path's front node: sets the intents (and lets the creature 2 px down through the platform
// it walks down from); true when the node was reached and taken off the path. The path must not be empty.
bool follow(Unit& walker, std::vector<PathManager::PathNode>& path, const Intents& intents, const Rules& rules);

// The walk to a WALK node that the goblin and the spriggan share: towards the node's tile middle; when the next node
// is a JUMP, to the far side of the take-off tile instead (its left edge for a jump to the right, its right edge for
// one to the left). A node below the walker's row, from a one-way platform, lets it 2 px down through the platform.
void walkToNode(
    Unit& walker, const PathManager::PathNode& node, const PathManager::PathNode& next, int row, bool& moveRight);
// Their run-up to a JUMP node from the walker's tile column, once it has left the node's tile: the steering towards
// the node's side, holding back while it still moves the other way past its tile's middle. True when it should jump:
// against the wall on that side, or about to leave its tile that way.
bool runUpToJump(const Unit& walker, const PathManager::PathNode& node, int column, bool& moveRight);
// Their leap over an edge (LEAP_O_R, LEAP_O_L) from the ground at the walker's tile (column, row): with a solid tile
// beside it on the node's side, into that wall and up when touching it; otherwise to the take-off point (8 px short
// of the node's tile for a leap to the right, 8 px past its right edge for one to the left), jumping within 4 px of
// it while not moving back. True when it should jump. The walker needs a level.
bool leapOffEdge(
    const Unit& walker, const PathManager::PathNode& node, int column, int row, bool& moveRight);
// Their leap up to a LEAP_UP node: true (jump) within 4 px of the middle of the node's column; otherwise false, and
// the steering towards that middle.
bool leapUpTo(const Unit& walker, const PathManager::PathNode& node, bool& moveRight);

// ---- The goblin's way ----
// What the goblin and the spriggan share of chasing a goal along tile paths.

// Whether the tile is solid or a one-way platform (outside the grid, as the level's solidity has it).
bool solidOrPlatform(const Level& level, int column, int row);
// The goal (column, row) drops to the ground under it: while the tile below is inside the grid and neither solid nor
// a platform it moves down a row, unless the target stands on the ground and a floor lies beside that tile below
// (then the goal moves onto the side that has one: the right when both have, and the target stands past the middle of
// its tile; it stays on its row). With `followsLedgeGrab`, a player target hanging from a ledge puts the goal a row up
// and a column ahead of the way it faces instead.
void settleGoal(const Level& level, const Entity& target, bool followsLedgeGrab, int& column, int& row);
// A new path to the goal (column, row) from the path service, unless the path already ends there and
// `replanCountdown` still runs. The walker needs a level.
void replanTo(Monster& walker, std::vector<PathManager::PathNode>& path, int column, int row,
    std::int32_t replanCountdown, std::int32_t searchLimit);

// Where the steering towards a node writes its wishes.
struct Steering {
    bool& moveRight;
    bool& jumpWish;
    // Whether the walker drives towards moveRight this step (else it slows to a stop).
    bool& pathSteering;
};

// How a walker of the goblin's way differs in its steering.
struct FootRules {
    // Logged at `unknownLevel`, followed by the number, for a move type it does not know (once per type).
    const char* unknownMove = "";
    LogLevel unknownLevel = L_ERROR;
    // In the air over a leap over an edge: it keeps driving all the way (else only once over the landing tile), and
    // whether 3 px from the tile's middle still counts as over it.
    bool drivesThroughLeap = false;
    bool landingReachInclusive = false;
};

// One step of steering towards the path's front `node` (`next` the node after it, or the node itself) from the
// walker's tile (column, row): a WALK by walkToNode, a JUMP by runUpToJump once off the node's tile, a leap over an
// edge by leapOffEdge from the ground and, in the air, onto the middle of the landing tile when within 3 px of it, a
// LEAP_UP by leapUpTo. Only sets wishes: jumpWish turns on, never off.
void steerToNode(Unit& walker, const PathManager::PathNode& node, const PathManager::PathNode& next, int column,
    int row, const Steering& steering, const FootRules& rules);

} // namespace pathwalk
