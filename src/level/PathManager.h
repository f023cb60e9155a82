#pragma once

#include <SFML/Graphics/RenderTarget.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class Entity;
class Level;
class Monster;

// The kind of move that reaches a path cell. Each has a cost factor; the search never expands a node whose move
// type lies outside 0..MOVE_TYPE_COUNT - 1.
enum MoveType : std::int32_t {
    WALK = 0,
    JUMP = 1,
    LEAP_OVER = 2,
    LEAP_O_R = 3,
    LEAP_O_L = 4,
    CLIMB = 5,
    LEAP_UP = 6,
};

// Tile paths for monsters. A monster queues a request (a goal cell, or a cell to flee from); step serves the
// queue in order and spends at most EXPANSIONS_PER_STEP node expansions per call across all requests, so a long
// search carries on over several steps. Which moves exist from a cell is the requesting monster's
// Monster::findNeighbors. A finished request writes its path into the caller's vector, calls
// Monster::onPathReady and keeps the monster from asking again for COOL_DOWN_STEPS steps. Runs on the engine's
// thread only.
class PathManager {
public:
    static constexpr int MOVE_TYPE_COUNT = 7;
    static constexpr int EXPANSIONS_PER_STEP = 20;
    static constexpr std::int32_t COOL_DOWN_STEPS = 20;
    static constexpr std::uint32_t FLEE_MAX_DEPTH = 50;

    // One search node and one path step. A node's key is (moveType, column, row): the same cell reached by two
    // kinds of move gives two nodes.
    struct PathNode {
        std::int32_t row = -1;
        std::int32_t column = -1;
        std::int32_t moveType = WALK;
        float f = 0.f; // g + h, the search order
        float g = 0.f; // cost from the start
        float h = 0.f; // Manhattan distance in cells to the goal; negated in a flee search
        std::int32_t parentRow = -1;
        std::int32_t parentColumn = -1;
        std::int32_t parentMoveType = -1;
        std::uint32_t depth = 0; // moves from the start
        std::int32_t searchId = 0; // the search that closed this node (in the grid only)

        bool hasParent() const { return parentRow >= 0 && parentColumn >= 0; }
        // The cost of reaching this node from `from`: the move type's factor times the straight distance. A move
        // type outside the table costs as a walk (such nodes are never expanded).
        float cost(const PathNode& from) const;
    };

    struct Request {
        std::shared_ptr<Monster> monster;
        PathNode goal; // the goal cell, or the cell to flee from
        std::uint32_t maxDepth = 0; // nodes deeper than this are not expanded
        bool flee = false;
        bool smooth = false; // thin out straight walking runs of the result
        std::vector<PathNode>* out = nullptr; // owned by the caller; must outlive the request
        bool started = false;
    };

    // The cost factor of a move type (1.0 for one outside the table) and the name the debug drawing shows
    // ("UNKNOWN" outside the table).
    static float getCostFactor(std::int32_t moveType);
    static const char* getMoveTypeName(std::int32_t moveType);

    // Lays out the closed-node grid, rows x columns cells of MOVE_TYPE_COUNT records, and remembers the level.
    // Called by the level at its first step. Negative sizes give an empty grid (every start is then invalid).
    void setGrid(Level* owner, int rowCount, int columnCount);
    Level* getLevel() const { return level; }
    bool hasGrid() const { return moveTypes != 0; }

    // Queues a path to goal for monster, unless monster already has a request queued or cooling down (then
    // nothing). The pending flag is set until the cool-down ends. out receives the path (first move after the
    // start up to the goal, empty when there is none) and must stay valid until Monster::onPathReady.
    void requestPath(const std::shared_ptr<Monster>& monster, const PathNode& goal, std::vector<PathNode>* out,
        std::uint32_t maxDepth, bool smooth);
    // The same for a path away from the cell `from`: maxDepth FLEE_MAX_DEPTH, no smoothing.
    void requestFleePath(const std::shared_ptr<Monster>& monster, const PathNode& from, std::vector<PathNode>* out);

    // Serves the queue from the front within this step's expansion budget, then counts the cool-downs down.
    void step();

    // Runs the search of the front request r on the open nodes; true when it has finished (out holds the path
    // or is empty), false when this step's budget ran out first. A flee search finishes at the first node
    // deeper than maxDepth, or, once every reachable cell is closed, at the one farthest from the danger.
    bool search(Request& r, std::vector<PathNode>& out, const PathNode& goal, std::uint32_t maxDepth, bool flee);
    // Writes the path that ends at `end` into out, from the first move after the start to end, by following
    // the parent keys through the closed grid of the current search.
    void buildPath(const PathNode& end, std::vector<PathNode>& out) const;

    // Thins a path: a straight horizontal run of WALK nodes keeps only its last node (the run ends where the
    // row, the move type or the direction changes).
    static void smoothPath(std::vector<PathNode>& path);

    // Debug overlay: the entity's centre tile and every path step with its move name and costs.
    static void drawDebugPath(const std::vector<PathNode>& path, sf::RenderTarget& target, const Entity& entity);

    // For tests and tools.
    std::size_t getQueueLength() const { return queued; }
    std::size_t getCoolDownCount() const { return coolDowns.size(); }
    std::int32_t getSearchId() const { return searchId; }
    int getExpansions() const { return expansions; }

private:
    using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>; // moveType, column, row

    static Key keyOf(const PathNode& n) { return Key(n.moveType, n.column, n.row); }
    bool inGrid(std::int32_t row, std::int32_t column, std::int32_t moveType) const;
    // The grid record of a key; the key must lie in the grid.
    PathNode& record(std::int32_t row, std::int32_t column, std::int32_t moveType);
    const PathNode& record(std::int32_t row, std::int32_t column, std::int32_t moveType) const;
    static float estimate(const PathNode& n, const PathNode& goal, bool flee);
    void pushOpen(const PathNode& n);
    void rebuildHeap();
    // Queues a request at the back of the ring; takes the front one off (its slot let go of the monster).
    void pushRequest(const Request& request);
    void popRequest();

    std::vector<PathNode> grid;
    int rows = 0;
    int columns = 0;
    int moveTypes = 0;
    Level* level = nullptr;
    // The queue, in a ring of slots that are used again: `queued` requests from the slot `head` on, wrapping
    // round, so that queuing makes no allocation once the ring is as long as the longest queue was.
    std::vector<Request> requests;
    std::size_t head = 0;
    std::size_t queued = 0;
    std::vector<std::pair<std::shared_ptr<Monster>, std::int32_t>> coolDowns;
    std::int32_t searchId = 0;
    int expansions = 0;
    // Flee searches: the closed node farthest from the danger so far (the cheapest among equals).
    PathNode fleeBest;
    std::map<Key, PathNode> openSet;
    // Holds the same nodes as openSet, the smallest f on top.
    std::vector<PathNode> openHeap;
};
