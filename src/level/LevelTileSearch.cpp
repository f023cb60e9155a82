/*
 * Answers questions about a level's tiles: the nearest tile or the nearby tiles that pass a test,
 * an entrance marker close by, and the exposed faces inside a rectangle. The searches hand a
 * visitor to one breadth-first walk, which offers tiles in order of distance, so the first match
 * is a nearest one. Solid tiles do not block the walk; distance counts horizontal and vertical
 * steps, not a walkable path. Searches take row before column, while tile access takes column
 * first. Face queries read the collision flags, which must be up to date by then.
 */
#include "level/Level.h"

#include "base/Log.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace {

// One queued tile of a breadth-first search with its step count from the start.
struct SearchNode {
    std::int32_t row;
    std::int32_t column;
    int steps;
};

// The breadth-first walk the searches share. Clamps the start into the grid; visit is called for every popped
// tile and returns true to stop the walk; a tile is expanded (up, left, right, down, each inside the grid and
// not yet seen) while its step count is below expandBelow.
template <typename Visit> void breadthFirst(const Level& level, int row, int column, int expandBelow, Visit visit)
{
    if (level.width < 1 || level.height < 1)
        return;
    row = std::clamp(row, 0, level.height - 1);
    column = std::clamp(column, 0, level.width - 1);

    // Numbers tiles column by column: with height 10, row 3 of column 2 is 23. This is unique only
    // inside the grid, as row -1 of column 1 would share 9 with row 9 of column 0, so neighbours
    // are bounds-tested before their key is made.
    const auto key
        = [&level](std::int32_t r, std::int32_t c) { return static_cast<std::int64_t>(c) * level.height + r; };
    std::unordered_set<std::int64_t> seen;
    std::deque<SearchNode> queue;
    queue.push_back({ row, column, 0 });
    seen.insert(key(row, column));

    while (!queue.empty()) {
        const SearchNode node = queue.front();
        queue.pop_front();
        if (visit(node.row, node.column))
            return;
        // The tile has already been visited, so the limit is inclusive: with 2, tiles two steps
        // away are offered but not expanded. Zero or less visits only the start.
        if (node.steps >= expandBelow)
            continue;
        const std::int32_t neighbours[4][2] = { { node.row - 1, node.column }, { node.row, node.column - 1 },
            { node.row, node.column + 1 }, { node.row + 1, node.column } };
        for (const auto& n : neighbours) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= level.height || n[1] >= level.width)
                continue;
            // Marking tiles when queued, not when popped, keeps one reachable from two sides from
            // being queued twice.
            if (seen.insert(key(n[0], n[1])).second)
                queue.push_back({ n[0], n[1], node.steps + 1 });
        }
    }
}

bool excluded(const TileExclusions* exclusions, std::int32_t row, std::int32_t column)
{
    return exclusions != nullptr && exclusions->count(TilePoint(row, column)) != 0;
}

} // namespace

TilePoint Level::findNearestTile(
    int row, int column, int maxDistance, const TileExclusions* exclusions, const TilePredicate& predicate) const
{
    // Stays (-1, -1), which no grid tile has, when nothing matches.
    TilePoint found(-1, -1);
    if (!predicate) {
        LOG(L_WARNING) << "Level::findNearestTile"
                       << ": no predicate given";
        return found;
    }
    breadthFirst(*this, row, column, maxDistance, [&](std::int32_t r, std::int32_t c) {
        if (predicate(r, c) && !excluded(exclusions, r, c)) {
            found = TilePoint(r, c);
            return true;
        }
        return false;
    });
    return found;
}

TilePoint Level::findNearestFreeTile(int row, int column, int maxDistance) const
{
    return findNearestTile(row, column, maxDistance, nullptr, freeTilePredicate());
}

std::vector<TilePoint> Level::findTilesWithin(
    int row, int column, int maxDistance, const TileExclusions* exclusions, const TilePredicate& predicate) const
{
    // The radius is fixed at 10 steps; callers rely on it whatever they pass.
    static_cast<void>(maxDistance);
    constexpr int searchRadius = 10;
    std::vector<TilePoint> result;
    if (!predicate) {
        LOG(L_WARNING) << "Level::findTilesWithin"
                       << ": no predicate given";
        return result;
    }
    breadthFirst(*this, row, column, searchRadius, [&](std::int32_t r, std::int32_t c) {
        if (predicate(r, c) && !excluded(exclusions, r, c))
            result.emplace_back(r, c);
        return false;
    });
    return result;
}

bool Level::isNearEntranceMarker(int row, int column) const
{
    bool near = false;
    // Tiles up to 2 steps away are expanded, so markers up to 3 steps away are found.
    breadthFirst(*this, row, column, 3, [&](std::int32_t r, std::int32_t c) {
        const Tile* tile = getTile(c, r);
        // Overwritten on each visit, but the walk stops at the first true, so the last value is
        // the answer.
        near = tile != nullptr && tile->type == Tile::ENTRANCE;
        return near;
    });
    return near;
}

std::vector<ExposedFace> Level::getTilesInRect(
    int x0, int y0, int x1, int y1, sf::Vector2i direction, bool includePlatforms) const
{
    std::vector<ExposedFace> faces;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    for (int tx = x0; tx <= x1; ++tx) {
        for (int ty = y0; ty <= y1; ++ty) {
            const Tile& tile = tiles[tx][ty];
            // The axes are tested separately, so a diagonal direction can list one tile twice,
            // once per face, and a zero direction lists nothing.
            if (direction.x < 0 && tile.openLeft)
                faces.push_back({ tx, ty, -1, 0 });
            else if (direction.x > 0 && tile.openRight)
                faces.push_back({ tx, ty, 1, 0 });
            if (direction.y < 0 && tile.openTop && (includePlatforms || !tile.platform))
                faces.push_back({ tx, ty, 0, -1 });
            else if (direction.y > 0 && tile.openBottom)
                faces.push_back({ tx, ty, 0, 1 });
        }
    }
    return faces;
}

TilePredicate Level::freeTilePredicate() const
{
    // Holds a pointer to this level, so the predicate must not outlive it.
    return [this](std::int32_t row, std::int32_t column) { return !isTileSolid(column, row); };
}

TilePredicate Level::solidTilePredicate() const
{
    return [this](std::int32_t row, std::int32_t column) { return isTileSolid(column, row); };
}

TilePredicate Level::standableTilePredicate() const
{
    return [this](std::int32_t row, std::int32_t column) {
        const Tile* tile = getTile(column, row);
        // Matches the tile that is stood on, not the space above it, which must not be solid.
        return tile != nullptr && (tile->solid || tile->platform) && !isTileSolid(column, row - 1);
    };
}
