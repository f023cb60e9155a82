/*
 * Serves path requests one at a time from a ring queue with a best-first search over (moveType,
 * column, row) nodes. The step method sets up the front request, lets search expand nodes until
 * the per-step budget is gone, and on completion hands the path to the monster and starts its
 * cool-down. Open nodes live twice, in openSet for lookup by key and in openHeap for order, and
 * the two must be kept in agreement. Closed nodes are stored in the grid stamped with searchId,
 * and buildPath later follows their parent keys back to the start.
 */
#include "level/PathManager.h"

#include "base/Log.h"
#include "entity/Monster.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <type_traits>
#include <vector>

namespace {

using OpenSet = std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, PathManager::PathNode>;

// Entries taken out of an open set, kept for the next node opened on this thread: a search opens and closes
// nodes on every expansion, and reusing the entries saves the allocation of each. The list stops growing at
// SPARE_OPEN_ENTRIES; an entry past that is freed.
constexpr std::size_t SPARE_OPEN_ENTRIES = 4096;

// Being thread_local, the list needs no lock, and it is shared by every open set used on the
// thread.
std::vector<OpenSet::node_type>& spareOpenEntries()
{
    thread_local std::vector<OpenSet::node_type> spare;
    return spare;
}

// Extracting unlinks the map node without freeing it, and at is no longer usable as an iterator of
// set afterwards. When the spare list is full, the local handle frees the node on return.
void setAside(OpenSet& set, OpenSet::iterator at)
{
    OpenSet::node_type entry = set.extract(at);
    std::vector<OpenSet::node_type>& spare = spareOpenEntries();
    if (spare.size() < SPARE_OPEN_ENTRIES)
        spare.push_back(std::move(entry));
}

void setAsideAll(OpenSet& set)
{
    while (!set.empty())
        setAside(set, set.begin());
}

// Opens (or overwrites) the entry of key, in a spare entry where there is one.
void putOpen(OpenSet& set, const OpenSet::key_type& key, const PathManager::PathNode& node)
{
    const auto found = set.find(key);
    if (found != set.end()) {
        found->second = node;
        return;
    }
    std::vector<OpenSet::node_type>& spare = spareOpenEntries();
    if (spare.empty()) {
        set.emplace(key, node);
        return;
    }
    // A node handle allows its key to be changed, which an element still inside the map does not.
    // Key and value are both replaced because the entry still holds those of an earlier node. The
    // lookup above has shown the key to be absent, so the insert cannot be refused.
    OpenSet::node_type entry = std::move(spare.back());
    spare.pop_back();
    entry.key() = key;
    entry.mapped() = node;
    set.insert(std::move(entry));
}

// Heap order: the smallest f on top; among equal f the smaller estimate, then the key, so that the order of
// expansion never depends on the heap's history.
struct GreaterF {
    // The standard heap functions put the largest element on top, so answering "greater" here
    // brings the smallest f to the front.
    bool operator()(const PathManager::PathNode& a, const PathManager::PathNode& b) const
    {
        if (a.f != b.f)
            return a.f > b.f;
        if (a.h != b.h)
            return a.h > b.h;
        return std::tie(a.moveType, a.column, a.row) > std::tie(b.moveType, b.column, b.row);
    }
};

// Counts row steps plus column steps: from row 2, column 3 to row 5, column 1 gives 3 + 2 = 5.
float manhattan(std::int32_t r0, std::int32_t c0, std::int32_t r1, std::int32_t c1)
{
    // 64-bit: a goal far outside the grid must not overflow.
    const std::int64_t dr = static_cast<std::int64_t>(r0) - r1;
    const std::int64_t dc = static_cast<std::int64_t>(c0) - c1;
    return static_cast<float>(std::llabs(dr) + std::llabs(dc));
}

} // namespace

// A factor below 1 makes a move cheaper than its distance: climbing 4 cells costs 0.5 * 4 = 2,
// while the Manhattan estimate for them is 4. As the estimate can exceed the real cost, the first
// path to reach the goal is not guaranteed to be the cheapest.
float PathManager::getCostFactor(std::int32_t moveType)
{
    switch (moveType) {
    case WALK:
        return 1.0f;
    case JUMP:
        return 2.0f;
    case LEAP_OVER:
        return 2.5f;
    case LEAP_O_R:
    case LEAP_O_L:
        return 1.9f;
    case CLIMB:
        return 0.5f;
    case LEAP_UP:
        return 1.5f;
    default:
        return 1.0f;
    }
}

const char* PathManager::getMoveTypeName(std::int32_t moveType)
{
    switch (moveType) {
    case WALK:
        return "WALK";
    case JUMP:
        return "JUMP";
    case LEAP_OVER:
        return "LEAP_OVER";
    case LEAP_O_R:
        return "LEAP_O_R";
    case LEAP_O_L:
        return "LEAP_O_L";
    case CLIMB:
        return "CLIMB";
    case LEAP_UP:
        return "LEAP_UP";
    default:
        return "UNKNOWN";
    }
}

// A JUMP across 3 columns and 4 rows covers a distance of 5 and costs 2.0 * 5 = 10. The factor is
// that of this node's move type, not the one of from. Subtracting as doubles keeps extreme cell
// numbers from overflowing.
float PathManager::PathNode::cost(const PathNode& from) const
{
    const double dr = static_cast<double>(from.row) - row;
    const double dc = static_cast<double>(from.column) - column;
    return getCostFactor(moveType) * static_cast<float>(std::sqrt(dr * dr + dc * dc));
}

// Fresh records carry searchId 0, while a search runs under a number raised before use, so nothing
// in a new grid looks closed. Queued requests keep their place and start again from wherever the
// monster then stands; running cool-downs are not touched.
void PathManager::setGrid(Level* owner, int rowCount, int columnCount)
{
    level = owner;
    rows = std::max(0, rowCount);
    columns = std::max(0, columnCount);
    moveTypes = rows > 0 && columns > 0 ? MOVE_TYPE_COUNT : 0;
    grid.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * moveTypes, PathNode {});
    // A search under way belonged to the old grid: queued requests start afresh.
    for (std::size_t i = 0; i < queued; ++i)
        requests[(head + i) % requests.size()].started = false;
    setAsideAll(openSet);
    openHeap.clear();
}

// With an empty grid moveTypes is 0 and no key passes. Callers rely on this test before record,
// which does no bounds check of its own.
bool PathManager::inGrid(std::int32_t row, std::int32_t column, std::int32_t moveType) const
{
    return moveTypes != 0 && row >= 0 && column >= 0 && row < rows && column < columns && moveType >= 0
        && moveType < moveTypes;
}

// The move types of one cell lie next to each other. With 10 columns, row 2, column 3 and move
// type 1 give (2 * 10 + 3) * 7 + 1 = 162.
PathManager::PathNode& PathManager::record(std::int32_t row, std::int32_t column, std::int32_t moveType)
{
    return grid[(static_cast<std::size_t>(row) * columns + column) * moveTypes + moveType];
}

const PathManager::PathNode& PathManager::record(std::int32_t row, std::int32_t column, std::int32_t moveType) const
{
    return grid[(static_cast<std::size_t>(row) * columns + column) * moveTypes + moveType];
}

// Negating the distance lets the same smallest-first heap serve a flee search: a cell 8 away from
// the danger gets -8 and comes before one at -3 when their g is equal.
float PathManager::estimate(const PathNode& n, const PathNode& goal, bool flee)
{
    const float h = manhattan(n.row, n.column, goal.row, goal.column);
    return flee ? -h : h;
}

// The heap receives its own copy of the node, so a later change to the openSet entry does not
// reach it until rebuildHeap runs. The assertion holds the member map to the type whose entries
// the spare list can take.
void PathManager::pushOpen(const PathNode& n)
{
    static_assert(std::is_same_v<decltype(openSet), OpenSet>);
    putOpen(openSet, keyOf(n), n);
    openHeap.push_back(n);
    std::push_heap(openHeap.begin(), openHeap.end(), GreaterF {});
}

// Copies the nodes afresh from openSet, which holds the current costs and parents, and orders them
// in one pass.
void PathManager::rebuildHeap()
{
    openHeap.clear();
    openHeap.reserve(openSet.size());
    for (const auto& entry : openSet)
        openHeap.push_back(entry.second);
    std::make_heap(openHeap.begin(), openHeap.end(), GreaterF {});
}

// A call with no monster, no output vector or a request still pending is dropped silently, leaving
// out as it was.
void PathManager::requestPath(const std::shared_ptr<Monster>& monster, const PathNode& goal, std::vector<PathNode>* out,
    std::uint32_t maxDepth, bool smooth)
{
    if (!monster || out == nullptr || monster->pathRequestPending)
        return;
    monster->pathRequestPending = true;
    pushRequest(Request { monster, goal, maxDepth, false, smooth, out, false });
}

void PathManager::requestFleePath(
    const std::shared_ptr<Monster>& monster, const PathNode& from, std::vector<PathNode>* out)
{
    if (!monster || out == nullptr || monster->pathRequestPending)
        return;
    monster->pathRequestPending = true;
    pushRequest(Request { monster, from, FLEE_MAX_DEPTH, true, false, out, false });
}

// With 3 slots, all in use and head at 1, the queue order is slots 1, 2, 0; the rotation makes it
// 0, 1, 2 and the new request goes into slot 3. The first request takes the same branch, as 0
// equals 0, so the modulo below never divides by zero. Growing may move the slots, which
// invalidates references to them.
void PathManager::pushRequest(const Request& request)
{
    if (queued == requests.size()) {
        // A full ring grows by one slot at its end, with the queue turned to start at the first slot.
        std::rotate(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(head), requests.end());
        head = 0;
        requests.emplace_back();
    }
    requests[(head + queued) % requests.size()] = request;
    ++queued;
}

// Needs a non-empty queue. Any reference to the front slot shows a blank request afterwards.
void PathManager::popRequest()
{
    requests[head] = Request {};
    head = (head + 1) % requests.size();
    --queued;
}

void PathManager::step()
{
    expansions = 0;
    while (queued > 0 && expansions < EXPANSIONS_PER_STEP) {
        Request& r = requests[head];
        // Tested again whenever a request is resumed, since the monster may leave the level
        // between steps. A dropped request gets no path, no callback and no cool-down; open nodes
        // it left behind are cleared when the next request starts.
        if (r.monster->level == nullptr) {
            LOG(L_DEBUG) << "PathManager::step"
                         << ": nextRequest caller has already been removed from the game. caller="
                         << Entity::getEntityStringIdentifier(r.monster->type);
            popRequest();
            continue;
        }

        bool validStart = true;
        if (!r.started) {
            // Raising the number makes all closed records of earlier searches count as unvisited,
            // without clearing the grid.
            ++searchId;
            setAsideAll(openSet);
            openHeap.clear();
            fleeBest = PathNode {};
            const Monster& m = *r.monster;
            // Rounding down matters left of and above the level: a centre at -1 gives cell -1,
            // which is rejected, where a plain cast would give cell 0.
            const int column = static_cast<int>(std::floor((m.x + m.width * 0.5f) / 16.f));
            const int row = static_cast<int>(std::floor((m.y + m.height * 0.5f) / 16.f));
            validStart = moveTypes != 0 && row >= 0 && column >= 0 && row < rows && column < columns;
            if (!validStart) {
                // The request still counts as finished, so the monster gets its callback with an
                // empty path.
                r.out->clear();
            } else {
                PathNode start;
                start.row = row;
                start.column = column;
                start.moveType = WALK;
                start.h = estimate(start, r.goal, r.flee);
                start.f = start.h;
                pushOpen(start);
            }
            r.started = true;
        }
        // A search that resumes always had a valid start: an invalid one finishes in the step it was set up.
        if (validStart && !search(r, *r.out, r.goal, r.maxDepth, r.flee))
            break;

        if (r.smooth && r.out->size() > 2)
            smoothPath(*r.out);
        // The pointer is copied because popRequest blanks the slot r refers to. The request leaves
        // the queue before the callback, so onPathReady may queue others without disturbing it;
        // the pending flag is still set at that point.
        std::shared_ptr<Monster> monster = r.monster;
        popRequest();
        coolDowns.emplace_back(monster, COOL_DOWN_STEPS);
        monster->onPathReady();
    }

    // An entry added above is already counted in the same step: 20 becomes 19 now and reaches 0
    // nineteen steps later, and the step after that clears the flag.
    for (auto it = coolDowns.begin(); it != coolDowns.end();) {
        if (it->second > 0) {
            --it->second;
            ++it;
        } else {
            it->first->pathRequestPending = false;
            it = coolDowns.erase(it);
        }
    }
}

bool PathManager::search(
    Request& r, std::vector<PathNode>& out, const PathNode& goal, std::uint32_t maxDepth, bool flee)
{
    // A solid goal cell ends the search with an empty path, in flee searches too. The test is
    // repeated on each resume, so a tile that turns solid meanwhile also ends it.
    if (level == nullptr || level->isTileSolid(goal.column, goal.row)) {
        out.clear();
        return true;
    }

    PathNode current; // no parent
    for (;;) {
        if (openHeap.empty()) {
            // Everything reachable is explored. The last node closed is the worst place to flee to (the open
            // order favours distance from the danger, so it lies closest to it): go to the farthest instead.
            out.clear();
            if (flee)
                buildPath(fleeBest, out);
            return true;
        }
        // Checked before anything is taken off the heap, so a paused search resumes with the same
        // node on top.
        if (expansions >= EXPANSIONS_PER_STEP)
            return false;

        current = openHeap.front();
        // The goal is recognised when it comes to the top, not when it is first opened, which
        // leaves time for a cheaper parent to be found. Any move type that reaches the cell will
        // do.
        if (!flee && current.row == goal.row && current.column == goal.column) {
            buildPath(current, out);
            return true;
        }
        std::pop_heap(openHeap.begin(), openHeap.end(), GreaterF {});
        openHeap.pop_back();
        if (const auto open = openSet.find(keyOf(current)); open != openSet.end())
            setAside(openSet, open);
        // Closing stamps the node before it is copied into the grid; the stamp is what keeps
        // neighbours from opening it again and lets buildPath accept it.
        current.searchId = searchId;
        record(current.row, current.column, current.moveType) = current;
        // A negative row means nothing has been closed yet. The lower h is the farther cell, as h
        // is the negated distance here.
        if (flee && (fleeBest.row < 0 || current.h < fleeBest.h || (current.h == fleeBest.h && current.g < fleeBest.g)))
            fleeBest = current;

        // A node exactly at maxDepth is still expanded. With a limit of 50, a flee search ends at
        // the first node of depth 51, giving a path of 51 moves. Nodes skipped here in other
        // searches use up no budget.
        if (current.depth > maxDepth) {
            if (flee) {
                buildPath(current, out);
                return true;
            }
            continue;
        }

        bool reopened = false;
        thread_local std::vector<PathNode> moves;
        r.monster->findNeighbors(current, moves);
        for (PathNode n : moves) {
            if (!inGrid(n.row, n.column, n.moveType) || record(n.row, n.column, n.moveType).searchId == searchId)
                continue;
            const float g = current.g + n.cost(current);
            auto open = openSet.find(keyOf(n));
            if (open == openSet.end()) {
                n.h = estimate(n, goal, flee);
                n.g = g;
                n.f = g + n.h;
                n.parentRow = current.row;
                n.parentColumn = current.column;
                n.parentMoveType = current.moveType;
                n.depth = current.depth + 1;
                n.searchId = 0;
                pushOpen(n);
            } else {
                PathNode& m = open->second;
                // Since h is fixed for a cell, this asks whether the new route is cheaper. With g
                // 6 and h 4 stored, f is 10; a route with g 5 gives 9 and takes over parent, cost
                // and depth.
                if (g + m.h < m.f) {
                    m.parentRow = current.row;
                    m.parentColumn = current.column;
                    m.parentMoveType = current.moveType;
                    m.g = g;
                    m.f = g + m.h;
                    m.depth = current.depth + 1;
                    reopened = true;
                }
            }
        }
        // The heap still holds the old costs of improved nodes. One rebuild after the loop covers
        // all of them, however many neighbours changed.
        if (reopened)
            rebuildHeap();
        ++expansions;
    }
}

void PathManager::buildPath(const PathNode& end, std::vector<PathNode>& out) const
{
    out.clear();
    // An end without a parent is the start itself, so staying put yields an empty path.
    if (!end.hasParent())
        return;
    out.push_back(end);
    PathNode link = end;
    // Every closed node appears once, so a well-formed chain is never longer than the grid; the bound only
    // guards against a corrupt one.
    const std::size_t limit = grid.size();
    while (link.hasParent() && out.size() <= limit) {
        if (!inGrid(link.parentRow, link.parentColumn, link.parentMoveType))
            break;
        const PathNode& parent = record(link.parentRow, link.parentColumn, link.parentMoveType);
        // A record stamped by another search would lead into an unrelated path, so the walk stops
        // there as well.
        if (parent.searchId != searchId || !parent.hasParent())
            break; // the start, which is not part of the path
        out.push_back(parent);
        link = parent;
    }
    std::reverse(out.begin(), out.end());
}

// Four WALK nodes in one row at columns 3, 4, 5 and 6 shrink to the one at column 6. After an
// erase the index stays, so the node that moved into the slot is compared next.
void PathManager::smoothPath(std::vector<PathNode>& path)
{
    // A straight horizontal walking run keeps only its last node.
    std::size_t i = 0;
    bool directionKnown = false;
    bool rightward = false;
    while (i + 1 < path.size()) {
        bool removed = false;
        const PathNode& a = path[i];
        const PathNode& b = path[i + 1];
        const bool sameSide = !directionKnown || (rightward ? b.column > a.column : b.column < a.column);
        if (a.moveType == WALK && b.moveType == WALK && a.row == b.row && sameSide) {
            path.erase(path.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            // Erasing may leave a single node from i on, and the comparison below reads path[i +
            // 1].
            if (i + 1 >= path.size())
                break;
        }
        if (path[i].column != path[i + 1].column) {
            directionKnown = true;
            rightward = path[i].column < path[i + 1].column;
        }
        if (!removed)
            ++i;
    }
}

void PathManager::drawDebugPath(const std::vector<PathNode>& path, sf::RenderTarget& target, const Entity& entity)
{
    // Slightly smaller than the 16-unit tile, so that a thin gap separates neighbouring cells.
    sf::RectangleShape cell(sf::Vector2f(15.9f, 15.9f));
    cell.setPosition(std::floor((entity.x + entity.width * 0.5f) / 16.f) * 16.f,
        std::floor((entity.y + entity.height * 0.5f) / 16.f) * 16.f);
    cell.setFillColor(sf::Color(0, 50, 0, 30));
    target.draw(cell);

    sf::Font* font = ResourceManager::getDefaultFont();
    // Without a font the overlay ends with the entity's own tile; the path cells are not drawn
    // either.
    if (font == nullptr)
        return;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const PathNode& n = path[i];
        sf::Color colour(100, 100, 100, 40);
        switch (n.moveType) {
        case JUMP:
            colour = sf::Color(0, 255, 0, 40);
            break;
        case LEAP_OVER:
            colour = sf::Color(255, 0, 0, 40);
            break;
        case LEAP_O_R:
        case LEAP_O_L:
            colour = sf::Color(255, 100, 0, 40);
            break;
        case CLIMB:
            colour = sf::Color(50, 50, 255, 40);
            break;
        case LEAP_UP:
            colour = sf::Color(255, 10, 100, 40);
            break;
        default:
            break;
        }
        const float px = static_cast<float>(n.column) * 16.f;
        const float py = static_cast<float>(n.row) * 16.f;
        cell.setPosition(px, py);
        cell.setFillColor(colour);
        target.draw(cell);

        std::ostringstream label;
        label << std::fixed << getMoveTypeName(n.moveType) << "\n[" << i << "]"
              << "\ng:" << n.g << "\nh:" << n.h << "\nf:" << n.f;
        // Glyphs are made at size 32 and scaled down to 3.2 units, so the label stays sharp when
        // the view is zoomed in.
        sf::Text text(label.str(), *font, 32);
        text.setScale(0.1f, 0.1f);
        text.setPosition(px, py - 1.f);
        text.setFillColor(sf::Color::White);
        target.draw(text);
    }
}
