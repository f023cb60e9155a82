// The moves of a walker that jumps about two tiles high: what the goblin (and every creature that walks its
// way) offers the path service from one cell.
#include "monsters/Goblin.h"

#include "entity/SweptCollision.h"
#include "level/Level.h"
#include "level/Tile.h"

#include <cstddef>
#include <vector>

namespace {

using PathNode = PathManager::PathNode;

// More than the moves a cell usually offers (walks, drops with their platform stops, leaps and jump landings); a
// cell that offers more grows the list.
constexpr std::size_t NEIGHBOUR_ROOM = 32;

bool inside(const Level& level, int row, int column)
{
    return row >= 0 && row < level.height && column >= 0 && column < level.width;
}

// A one-way platform tile (by its type; tiles outside the level are none).
bool platformTile(const Level& level, int column, int row)
{
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr && tile->type == Tile::PLATFORM;
}

// A tile that carries a walker's feet from above, by its platform flag or type.
bool platformFlag(const Level& level, int column, int row)
{
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr && (tile->platform || tile->type == Tile::PLATFORM);
}

PathNode makeNode(int row, int column, std::int32_t moveType)
{
    PathNode node;
    node.row = row;
    node.column = column;
    node.moveType = moveType;
    return node;
}

// Falling from a tile: every platform passed is somewhere to stop, and the first solid tile ends the fall. A fall
// out of the bottom of the level leads nowhere.
void dropFrom(const Level& level, int row, int column, std::vector<PathNode>& out)
{
    for (int r = row + 1; r < level.height; ++r) {
        if (platformTile(level, column, r))
            out.push_back(makeNode(r - 1, column, WALK));
        if (level.isTileSolid(column, r)) {
            out.push_back(makeNode(r - 1, column, WALK));
            return;
        }
    }
}

} // namespace

void Goblin::addLandingNeighbors(
    const Level& level, std::int32_t moveType, const std::vector<sf::Vector2i>& line, std::vector<PathNode>& out)
{
    for (std::size_t i = 1; i < line.size(); ++i) {
        const int column = line[i].x;
        const int row = line[i].y;
        if (!inside(level, row, column))
            continue;
        if (level.isTileSolid(column, row))
            return;
        int r = row;
        while (r < level.height && !level.isTileSolid(column, r) && !platformFlag(level, column, r))
            ++r;
        out.push_back(makeNode(r < level.height ? r - 1 : level.height - 1, column, moveType));
    }
}

void Goblin::findLandNeighbors(const Level& level, const PathNode& cell, std::vector<PathNode>& out)
{
    out.clear();
    // Room for every move a cell can offer, so that a new list is made once rather than grown.
    out.reserve(NEIGHBOUR_ROOM);
    // The cells of each jump's line, kept for the thread: the path search asks for neighbours many times a step.
    thread_local std::vector<sf::Vector2i> line;
    const int r = cell.row;
    const int c = cell.column;
    const bool hasRowBelow = r + 1 < level.height;

    // Walking and dropping.
    for (int cc = c - 1; cc <= c + 1; ++cc) {
        if (!inside(level, r, cc) || !hasRowBelow)
            continue;
        if (cc == c) {
            if (!level.isTileSolid(c, r + 1))
                dropFrom(level, r, c, out);
            continue;
        }
        if (level.isTileSolid(cc, r))
            continue;
        if (!level.isTileSolid(cc, r + 1) && !platformTile(level, cc, r + 1))
            dropFrom(level, r, cc, out);
        else
            out.push_back(makeNode(r, cc, WALK));
    }

    // Jumps, from firm footing only.
    if (!hasRowBelow || !(level.isTileSolid(c, r + 1) || platformTile(level, c, r + 1)))
        return;
    int headroom = 0;
    if (!level.isTileSolid(c, r - 1)) {
        headroom = 1;
        if (!level.isTileSolid(c, r - 2))
            headroom = 2;
    }
    if (headroom == 0)
        return;

    bresenhamLine(c, r, c, r - headroom, false, line);
    addLandingNeighbors(level, LEAP_UP, line, out);
    for (int l = 1; l <= headroom; ++l) {
        for (const int side : { 1, -1 }) {
            const int tc = c + side;
            const int tr = r - l;
            if (level.isTileSolid(tc, tr) || !inside(level, tr + 1, tc))
                continue;
            if (level.isTileSolid(tc, tr + 1) || platformFlag(level, tc, tr + 1))
                out.push_back(makeNode(tr, tc, side > 0 ? LEAP_O_R : LEAP_O_L));
        }
        bresenhamLine(c, r, c - 2, r - l, false, line);
        addLandingNeighbors(level, JUMP, line, out);
        bresenhamLine(c, r, c + 2, r - l, false, line);
        addLandingNeighbors(level, JUMP, line, out);
    }
}
