/*
 * Searches the tile grid to tell where something can stand and whether places are joined. Three
 * different searches are used: a flood that asks if a tile leads out of its room, a walk, fall and
 * jump search within one room cell, and an A* path test between two tiles that ignores gravity.
 * The ground tile list and the random open location both lean on the flood, while the exit test
 * leans on the path search. Tile lists are shuffled before they are returned, so callers can take
 * them from the front. Mind the argument order: the flood takes row before column, the other
 * helpers x before y.
 */
#include "base/Log.h"
#include "base/Random.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Bounds the work of hasTilePath. A goal not reached after this many closed tiles is reported as
// having no path.
constexpr int PATH_CLOSED_LIMIT = 5000;
constexpr int OPEN_LOCATION_TRIES = 200;

// Tile points as (x, y) pairs: ordered by x, then y.
using GridPoint = std::pair<int, int>;

// The set hands its points over sorted by x, then y, so the list needs a shuffle before its order
// can pass for random.
std::vector<sf::Vector2i> toVectors(const std::set<GridPoint>& points)
{
    std::vector<sf::Vector2i> result;
    result.reserve(points.size());
    for (const GridPoint& p : points)
        result.emplace_back(p.first, p.second);
    return result;
}

// Something to stand on: a tile inside the grid that is solid or a one-way platform.
bool isGround(const Level& level, int x, int y)
{
    const Tile* tile = level.getTile(x, y);
    return tile != nullptr && (tile->solid || tile->platform);
}

bool isPlatform(const Level& level, int x, int y)
{
    const Tile* tile = level.getTile(x, y);
    return tile != nullptr && tile->platform;
}

bool isTileType(const Level& level, int x, int y, std::uint8_t type)
{
    const Tile* tile = level.getTile(x, y);
    return tile != nullptr && tile->type == type;
}

} // namespace

// Swaps each element with a random one at or before its own position, itself included. Lists of
// zero or one element are untouched and draw no random number; a list of n takes n - 1 draws.
void Level::shuffleTiles(std::vector<sf::Vector2i>& points)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        std::swap(points[i], points[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(i) + 1))]);
}

// Open tiles of one cell with solid ground beneath and a way out of the room, in random order. A
// cell outside the grid gives an empty list.
std::vector<sf::Vector2i> Level::getRoomGroundTiles(int gridX, int gridY) const
{
    std::vector<sf::Vector2i> dry;
    std::vector<sf::Vector2i> wet;
    if (gridX < 0 || gridY < 0 || gridX >= roomsX || gridY >= roomsY)
        return dry;
    const int x0 = gridX * roomWidth;
    const int y0 = gridY * roomHeight;
    for (int x = x0; x < x0 + roomWidth; ++x) {
        for (int y = y0; y < y0 + roomHeight; ++y) {
            // The tile below must be solid, so a one-way platform that is not solid does not count
            // as ground here, unlike in isGround. The connection test is last because it floods
            // the room.
            if (isTileSolid(x, y) || !isTileSolid(x, y + 1) || !isTileConnectedToRoomExit(y, x))
                continue;
            // A tile counts as wet if it, or its neighbour to the left or right, is water.
            const bool nearWater = isTileType(*this, x, y, Tile::WATER) || isTileType(*this, x - 1, y, Tile::WATER)
                || isTileType(*this, x + 1, y, Tile::WATER);
            (nearWater ? wet : dry).emplace_back(x, y);
        }
    }
    // Wet tiles are a fallback for a cell with no dry one; the two kinds are not mixed.
    std::vector<sf::Vector2i>& chosen = dry.empty() ? wet : dry;
    shuffleTiles(chosen);
    return chosen;
}

// Standing tiles that can be reached by walking, falling and jumping from one start tile, without
// leaving the cell. Empty when the cell has no standing tile to start from.
std::vector<sf::Vector2i> Level::findRandomReachableAboveGroundTiles(int gridX, int gridY) const
{
    if (gridX < 0 || gridY < 0 || gridX >= roomsX || gridY >= roomsY)
        return {};
    const int x0 = gridX * roomWidth;
    const int y0 = gridY * roomHeight;
    const int x1 = x0 + roomWidth - 1;
    const int y1 = y0 + roomHeight - 1;

    std::set<GridPoint> open;
    std::set<GridPoint> visited;
    std::set<GridPoint> candidates;

    // The lowest standing tile of the cell, leftmost first, starts the search.
    bool seeded = false;
    for (int y = y1; y >= y0 && !seeded; --y) {
        for (int x = x0; x <= x1; ++x) {
            if (!isTileSolid(x, y) && isGround(*this, x, y + 1)) {
                open.insert({ x, y });
                seeded = true;
                break;
            }
        }
    }

    // Keeps the search inside the cell and takes each tile up once, which is what makes the loop
    // end.
    const auto offer = [&](int x, int y) {
        if (x < x0 || x > x1 || y < y0 || y > y1)
            return;
        const GridPoint p { x, y };
        if (visited.count(p) == 0)
            open.insert(p);
    };

    // Tiles are taken in set order, smallest x first. What a tile offers depends on the map alone,
    // so this order does not change the tiles found.
    while (!open.empty()) {
        const GridPoint current = *open.begin();
        open.erase(open.begin());
        visited.insert(current);
        const int x = current.first;
        const int y = current.second;

        const bool standing = isGround(*this, x, y + 1);
        if (standing && !isTileSolid(x, y))
            candidates.insert(current);
        // Falling: a platform that is not solid lets the search drop through it.
        if (!isTileSolid(x, y + 1))
            offer(x, y + 1);
        const bool onLadder = isTileType(*this, x, y + 1, Tile::LADDER);
        // In mid-air with no ladder below, falling is the one move.
        if (!standing && !onLadder)
            continue;

        // Walk sideways, and jump: two rows up with a free column (three from solid ground), and at the top of
        // the jump only sideways onto something that is not a platform.
        const int s = standing ? 1 : 0;
        const int top = s + 2;
        const int limit = s + 3;
        // Standing at row 10, the loop offers both sides on rows 10, 9 and 8 and the column itself
        // on 9 and 8, then just the sides on row 7. From a ladder it is rows 10 and 9, then the
        // sides on row 8.
        for (int j = 0;; ++j) {
            const int row = y - j;
            if (j < top) {
                if (!isTileSolid(x - 1, row))
                    offer(x - 1, row);
                if (!isTileSolid(x + 1, row))
                    offer(x + 1, row);
                if (j > 0)
                    offer(x, row);
            } else if (j == top) {
                if (!isTileSolid(x - 1, row) && !isPlatform(*this, x - 1, row + 1))
                    offer(x - 1, row);
                if (!isTileSolid(x + 1, row) && !isPlatform(*this, x + 1, row + 1))
                    offer(x + 1, row);
            }
            // A solid tile overhead ends the jump, but after the sides of the present row have
            // been offered.
            if (isTileSolid(x, row - 1) || j + 1 >= limit)
                break;
        }
    }

    LOG(L_DEBUG) << "Level::findRandomReachableAboveGroundTiles"
                 << " Candidates.size(): " << candidates.size();
    // Draws the cell for debugging: # solid, - platform, $ standing tile found, . visited. The
    // first match wins, so a found tile that is a platform itself shows as -.
    if (L_DEBUG <= Log::reportingLevel) {
        for (int y = y0; y <= y1; ++y) {
            std::string line;
            line.reserve(static_cast<std::size_t>(roomWidth));
            for (int x = x0; x <= x1; ++x) {
                const GridPoint p { x, y };
                if (isTileSolid(x, y))
                    line += '#';
                else if (isPlatform(*this, x, y))
                    line += '-';
                else if (candidates.count(p) != 0)
                    line += '$';
                else if (visited.count(p) != 0)
                    line += '.';
                else
                    line += ' ';
            }
            LOG(L_DEBUG) << line;
        }
    }

    std::vector<sf::Vector2i> result = toVectors(candidates);
    shuffleTiles(result);
    return result;
}

// Floods outwards from the tile through open tiles until it steps over a side of the room that the
// room type marks as open. Solid tiles, the outermost tiles of the level and every tile of a
// tutorial level give false.
bool Level::isTileConnectedToRoomExit(int row, int column) const
{
    if (isTutorial || isTileSolid(column, row))
        return false;
    if (row < 1 || column < 1 || row >= height - 1 || column >= width - 1)
        return false;
    // Without a room there is nothing to hold the tile in.
    const Room* room = getRoom(column / roomWidth, row / roomHeight);
    if (room == nullptr || room->gridX < 0 || room->gridY < 0 || room->gridX >= roomsX || room->gridY >= roomsY)
        return true;

    // Tile bounds of the whole room, both ends included: with gridX 2, a room width of 10 and one
    // cell, columns 20 to 29.
    const int rx0 = room->gridX * roomWidth;
    const int ry0 = room->gridY * roomHeight;
    const int rx1 = rx0 + room->getCellsWide() * roomWidth - 1;
    const int ry1 = ry0 + room->getCellsHigh() * roomHeight - 1;
    if (column < rx0 || column > rx1 || row < ry0 || row > ry1)
        return false;
    const std::uint32_t bits = room->roomType;
    // Two separate bits can open each side, and either is enough.
    const bool opensUp = (bits & (Room::BIT_UP | Room::BIT_UP_2)) != 0;
    const bool opensDown = (bits & (Room::BIT_DOWN | Room::BIT_DOWN_2)) != 0;
    const bool opensLeft = (bits & (Room::BIT_LEFT | Room::BIT_LEFT_2)) != 0;
    const bool opensRight = (bits & (Room::BIT_RIGHT | Room::BIT_RIGHT_2)) != 0;

    // The flood stays inside the room and its one-tile ring, so the seen marks cover just that.
    const int ringWidth = rx1 - rx0 + 3;
    // The span plus the ring: rows 20 to 29 give 29 - 20 + 3 = 12 marks, the first for row 19 and
    // the last for row 30.
    const int ringHeight = ry1 - ry0 + 3;
    std::vector<char> seen(static_cast<std::size_t>(ringWidth) * static_cast<std::size_t>(ringHeight), 0);
    const auto seenAt = [&](int x, int y) -> char& {
        return seen[static_cast<std::size_t>(y - ry0 + 1) * static_cast<std::size_t>(ringWidth)
            + static_cast<std::size_t>(x - rx0 + 1)];
    };

    std::deque<GridPoint> queue;
    queue.emplace_back(column, row);
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        // Tiles are marked when taken out, not when queued, so one may be queued twice and is
        // dropped here the second time. A tile outside the level is dropped before it can count as
        // an exit.
        if (seenAt(x, y) != 0 || getTile(x, y) == nullptr)
            continue;
        if ((y == ry0 - 1 && opensUp) || (y == ry1 + 1 && opensDown) || (x == rx0 - 1 && opensLeft)
            || (x == rx1 + 1 && opensRight))
            return true;
        seenAt(x, y) = 1;
        const auto push = [&](int nx, int ny) {
            if (!isTileSolid(nx, ny) && seenAt(nx, ny) == 0)
                queue.emplace_back(nx, ny);
        };
        // These bounds stop the flood from stepping past the ring. Without them seenAt would index
        // outside its vector.
        if (y >= ry0)
            push(x, y - 1);
        if (y <= ry1)
            push(x, y + 1);
        if (x >= rx0)
            push(x - 1, y);
        if (x <= rx1)
            push(x + 1, y);
    }
    return false;
}

// Tests the path from the first entrance; further entrances are not tried.
bool Level::isExitReachable() const
{
    if (entrances.empty())
        return false;
    // An exit that was never placed (-1) cannot be reached, even though clamping would put it on tile (0, 0).
    if (getTile(exitX, exitY) == nullptr)
        return false;
    return hasTilePath(entrances.front(), sf::Vector2i(exitX, exitY));
}

// A* over the four neighbours with a cost of 1 per step. Both ends are clamped into the grid, so a
// point outside is tested as the nearest edge tile.
bool Level::hasTilePath(sf::Vector2i from, sf::Vector2i to) const
{
    const GridPoint start { std::clamp(from.x, 0, width - 1), std::clamp(from.y, 0, height - 1) };
    const GridPoint goal { std::clamp(to.x, 0, width - 1), std::clamp(to.y, 0, height - 1) };
    // Steps to the goal if no wall were in the way: from (2, 3) to (5, 7) it is 3 + 4 = 7. It does
    // not overestimate, as each step changes one coordinate by 1.
    const auto estimate
        = [&](const GridPoint& p) { return std::abs(goal.first - p.first) + std::abs(goal.second - p.second); };

    // Open tiles by position with their g, and the same tiles ordered by g + h, then by position.
    std::map<GridPoint, int> openCost;
    std::set<std::tuple<int, int, int>> openOrder;
    std::set<GridPoint> closed;
    // The cost starts at 1, not 0; this shifts every total alike and leaves the order unchanged.
    openCost[start] = 1;
    openOrder.emplace(1 + estimate(start), start.first, start.second);

    while (!openOrder.empty() && closed.size() < static_cast<std::size_t>(PATH_CLOSED_LIMIT)) {
        const auto [f, x, y] = *openOrder.begin();
        openOrder.erase(openOrder.begin());
        const GridPoint current { x, y };
        // Read the cost before the erase below; openCost and openOrder must hold the same tiles at
        // all times.
        const int g = openCost[current];
        openCost.erase(current);
        closed.insert(current);
        if (current == goal)
            return true;

        const GridPoint neighbours[4] = { { x - 1, y }, { x, y - 1 }, { x + 1, y }, { x, y + 1 } };
        for (const GridPoint& next : neighbours) {
            if (closed.count(next) != 0)
                continue;
            const int nextCost = g + 1;
            const auto known = openCost.find(next);
            if (known != openCost.end()) {
                if (known->second <= nextCost)
                    continue;
                // The ordered set finds an entry by its full key, so the old total has to be
                // rebuilt from the old cost before that cost is erased.
                openOrder.erase({ known->second + estimate(next), next.first, next.second });
                openCost.erase(known);
            }
            if (!isTileSolid(next.first, next.second)) {
                openCost[next] = nextCost;
                openOrder.emplace(nextCost + estimate(next), next.first, next.second);
            }
        }
    }
    return false;
}

// Makes up to 200 random tries and returns a pixel position. (0, 0) means that none was found or
// that the level has no tiles.
sf::Vector2f Level::getRandomOpenLocation(bool needsFloor) const
{
    if (width < 1 || height < 1)
        return { 0.f, 0.f };
    for (int attempt = 0; attempt < OPEN_LOCATION_TRIES; ++attempt) {
        const int x = randomInt() % width;
        const int y = randomInt() % height;
        if (isTileSolid(x, y))
            continue;
        // A floor spot needs a solid tile below and an open one above, so two tiles of headroom.
        if (needsFloor && (!isTileSolid(x, y + 1) || isTileSolid(x, y - 1)))
            continue;
        // Custom worlds want solid ground even without needsFloor, and refuse the bottom row.
        // Other levels, intermissions apart, want a way out of the room instead.
        if (isCustomWorld) {
            if (!isTileSolid(x, y + 1) || y == height - 1)
                continue;
        } else if (levelType != INTERMISSION && !isTileConnectedToRoomExit(y, x)) {
            continue;
        }
        // The position sits a little inside the tile: tile (4, 5) gives (66, 83).
        return { 16.f * static_cast<float>(x) + 2.f, 16.f * static_cast<float>(y) + 3.f };
    }
    return { 0.f, 0.f };
}
