#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>

// A tile point: two int32. The level's breadth-first searches take and return (row, column); the other tile
// operations take (x, y). Ordered by the first, then the second value.
using TilePoint = std::pair<std::int32_t, std::int32_t>;

// A tile predicate, called with (row, column).
using TilePredicate = std::function<bool(std::int32_t row, std::int32_t column)>;

// Points, (row, column), that a breadth-first search must not return.
using TileExclusions = std::set<TilePoint>;

// One exposed face of a solid tile (or the top of a platform): the tile (x, y) and the face's outward normal,
// one of (-1, 0), (1, 0), (0, -1), (0, 1).
struct ExposedFace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t nx = 0;
    std::int32_t ny = 0;

    bool operator==(const ExposedFace&) const = default;
};
