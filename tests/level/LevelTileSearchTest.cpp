/*
 * Draws small rooms as text and checks which tiles the level's searches find in them and in what
 * order. In the maps '#' is solid, '-' a platform, 'E' an entrance marker and '.' free. The
 * searches that spread out from a start take and return row before column, while the rectangle
 * query works with x before y, so the same tile is written both ways here. A result of (-1, -1)
 * means that nothing was found.
 */
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class LevelTileSearchTest : public TempFolderTest { };

// 10 x 8 tiles: a floor on rows 6 and 7, a pillar in column 5 and a platform ledge.
const std::vector<std::string> roomMap = {
    "..........",
    "..........",
    ".....#....",
    ".....#.---",
    ".....#....",
    "..........",
    "##########",
    "##########",
};

struct NearestCase {
    const char* name;
    int row;
    int column;
    // Counts steps along rows and columns, not straight-line distance; 0 looks at the start alone.
    int maxDistance;
    TileExclusions exclusions;
    // Row first, then column.
    TilePoint expected;
};

TEST_F(LevelTileSearchTest, FindNearestTileSearchesOutwardFromTheClampedStart)
{
    auto level = makeTileLevel(roomMap);
    // The searches go up, left, down, right, and that order settles ties: from (5, 5) both the
    // pillar at (4, 5) and the floor at (6, 5) are one step away, and the upper one wins. From (0,
    // 0) the nearest solid tile is the floor six steps down, beyond the limit of 4.
    const NearestCase solidCases[] = {
        { "the start itself", 6, 2, 5, {}, { 6, 2 } },
        { "maxDistance 0 tests only the start", 5, 2, 0, {}, { -1, -1 } },
        { "one step down", 5, 2, 1, {}, { 6, 2 } },
        { "up comes before down", 5, 5, 1, {}, { 4, 5 } },
        { "the nearest of the neighbours", 3, 4, 1, {}, { 3, 5 } },
        { "too far away", 0, 0, 4, {}, { -1, -1 } },
        { "a start below the grid is clamped onto the bottom row", 50, 3, 0, {}, { 7, 3 } },
        { "a start left of the grid is clamped onto column 0", 6, -20, 0, {}, { 6, 0 } },
        { "an excluded nearest tile is skipped", 5, 2, 3, { { 6, 2 } }, { 6, 1 } },
        { "exclusions keep the search going", 5, 2, 1, { { 6, 2 } }, { -1, -1 } },
    };
    for (const NearestCase& c : solidCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(level->findNearestTile(c.row, c.column, c.maxDistance, &c.exclusions, level->solidTilePredicate()),
            c.expected);
    }
    // A null exclusion list is allowed and excludes nothing.
    EXPECT_EQ(level->findNearestTile(6, 6, 3, nullptr, level->freeTilePredicate()), TilePoint(5, 6));
    // The floor is two rows thick, so from the bottom row the first free tile is two steps up: one
    // step finds nothing, two steps reach (5, 0).
    EXPECT_EQ(level->findNearestFreeTile(7, 0, 1), TilePoint(-1, -1));
    EXPECT_EQ(level->findNearestFreeTile(7, 0, 2), TilePoint(5, 0));
}

TEST_F(LevelTileSearchTest, FindNearestTileCallsThePredicateWithRowThenColumn)
{
    auto level = makeTileLevel(roomMap);
    std::vector<TilePoint> asked;
    // Always refuses, so the search cannot stop early and has to ask about each tile in reach,
    // which lays its order bare.
    const TilePredicate record = [&](std::int32_t row, std::int32_t column) {
        asked.emplace_back(row, column);
        return false;
    };
    EXPECT_EQ(level->findNearestTile(3, 9, 1, nullptr, record), TilePoint(-1, -1));
    // Start, then up, left and down (right leaves the grid).
    EXPECT_EQ(asked, (std::vector<TilePoint> { { 3, 9 }, { 2, 9 }, { 3, 8 }, { 4, 9 } }));

    // An empty predicate ends in a logged error and the not-found result, even though the start
    // and the distance are fine.
    EXPECT_EQ(level->findNearestTile(3, 3, 5, nullptr, TilePredicate()), TilePoint(-1, -1));
    EXPECT_TRUE(logContains("Level::findNearestTile: no predicate given"));
}

TEST_F(LevelTileSearchTest, FindTilesWithinReachesTenStepsWhateverTheMaxDistance)
{
    // Large enough that ten steps from (20, 20) stay inside, between 10 and 30, so no border cuts
    // the result down.
    Level level(1, 1, 40, 40, 0);
    const TilePredicate any = [](std::int32_t, std::int32_t) { return true; };
    // The argument has no effect on the reach: 0 and 50 must return the same number of tiles as
    // 10.
    for (const int maxDistance : { 0, 3, 10, 50 }) {
        SCOPED_TRACE(maxDistance);
        const std::vector<TilePoint> tiles = level.findTilesWithin(20, 20, maxDistance, nullptr, any);
        // Every tile within 10 steps of an inner start: 2 x 10 x 11 + 1.
        EXPECT_EQ(tiles.size(), 221u);
        // Compares step distances from the start. The ring at distance d has 4 * d tiles, so 1 + 4
        // * (1 + ... + 10) = 221 matches a full diamond.
        const auto farthest = std::max_element(tiles.begin(), tiles.end(), [](const TilePoint& a, const TilePoint& b) {
            return std::abs(a.first - 20) + std::abs(a.second - 20) < std::abs(b.first - 20) + std::abs(b.second - 20);
        });
        EXPECT_EQ(std::abs(farthest->first - 20) + std::abs(farthest->second - 20), 10);
        EXPECT_EQ(tiles.front(), TilePoint(20, 20));
    }
}

TEST_F(LevelTileSearchTest, FindTilesWithinKeepsTheSearchOrderAndSkipsExclusions)
{
    auto level = makeTileLevel(roomMap);
    const TileExclusions exclusions = { { 6, 1 } };
    // A distance of 3 is passed, yet the ledge tile (3, 9) is found at 2 + 8 = 10 steps, right at
    // the fixed reach.
    const std::vector<TilePoint> tiles = level->findTilesWithin(5, 1, 3, &exclusions, level->standableTilePredicate());
    // Nearest first: the floor tiles beside the excluded one come before the pillar top and the ledge.
    ASSERT_EQ(tiles.size(), 13u); // floor columns 0 and 2 to 9, the pillar top, three ledge tiles
    // Columns 0 and 2 of the floor are both two steps from the start; left is tried before right,
    // so column 0 comes first.
    EXPECT_EQ(tiles[0], TilePoint(6, 0));
    EXPECT_EQ(tiles[1], TilePoint(6, 2));
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), TilePoint(6, 1)), 0);
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), TilePoint(2, 5)), 1);
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), TilePoint(3, 9)), 1);
    // The lower floor row is in reach but has solid rock above it, so nobody could stand there.
    EXPECT_TRUE(std::none_of(tiles.begin(), tiles.end(), [](const TilePoint& t) { return t.first == 7; }));
}

TEST_F(LevelTileSearchTest, StandardPredicates)
{
    auto level = makeTileLevel(roomMap);
    struct Case {
        int row;
        int column;
        bool free;
        bool solid;
        bool standable;
    };
    // The platform is the one case that is both free and standable: it can be passed through but
    // also stood on. Tiles outside this closed level count as solid, but never as a place to
    // stand.
    const Case cases[] = {
        { 0, 0, true, false, false }, // open air
        { 6, 0, false, true, true }, // floor top
        { 7, 0, false, true, false }, // rock under rock
        { 2, 5, false, true, true }, // pillar top
        { 3, 5, false, true, false }, // pillar under its top
        { 3, 8, true, false, true }, // platform
        { -1, 3, false, true, false }, // above a closed grid
        { 8, 3, false, true, false }, // below the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.column));
        EXPECT_EQ(level->freeTilePredicate()(c.row, c.column), c.free);
        EXPECT_EQ(level->solidTilePredicate()(c.row, c.column), c.solid);
        EXPECT_EQ(level->standableTilePredicate()(c.row, c.column), c.standable);
    }
}

TEST_F(LevelTileSearchTest, IsNearEntranceMarkerFindsMarkersUpToThreeSteps)
{
    struct Case {
        int row;
        int column;
        bool near;
    };
    std::vector<std::string> map(8, std::string(10, '.'));
    map[4][4] = 'E';
    auto level = makeTileLevel(map);
    // From the marker at (4, 4), (2, 3) is 2 + 1 = 3 steps away and (1, 3) is 4. Starts outside
    // are clamped first: row -5 becomes 0, four steps off, while row 40 becomes 7, three steps off
    // and therefore near.
    const Case cases[] = { { 4, 4, true }, { 4, 7, true }, { 2, 3, true }, { 4, 8, false }, { 1, 3, false },
        { -5, 4, false }, { 40, 4, true } };
    for (const Case& c : cases)
        EXPECT_EQ(level->isNearEntranceMarker(c.row, c.column), c.near) << c.row << ", " << c.column;
}

TEST_F(LevelTileSearchTest, GetTilesInRectListsTheFacesFacingTheDirection)
{
    // The rectangle is given as left, top, right, bottom with both ends included. A face is a
    // tile's x and y followed by the direction it looks in. For the left direction the ledge adds
    // nothing, since a platform has no side faces.
    auto level = makeTileLevel(roomMap);
    using Faces = std::vector<ExposedFace>;
    // The pillar (column 5, rows 2 to 4) and the platform ledge (row 3, columns 7 to 9).
    EXPECT_EQ(level->getTilesInRect(4, 1, 9, 4, { -1, 0 }, true),
        (Faces { { 5, 2, -1, 0 }, { 5, 3, -1, 0 }, { 5, 4, -1, 0 } }));
    // Only the pillar's top tile appears, because the tiles under it are covered by the one above.
    EXPECT_EQ(level->getTilesInRect(4, 1, 9, 4, { 0, -1 }, true),
        (Faces { { 5, 2, 0, -1 }, { 7, 3, 0, -1 }, { 8, 3, 0, -1 }, { 9, 3, 0, -1 } }));
    // The last argument decides whether platforms count; without them the ledge disappears.
    EXPECT_EQ(level->getTilesInRect(4, 1, 9, 4, { 0, -1 }, false), (Faces { { 5, 2, 0, -1 } }));
    // The underside of the pillar is open because row 5 is free. The ledge has no underside, so it
    // stays out although platforms are allowed.
    EXPECT_EQ(level->getTilesInRect(4, 1, 9, 4, { 0, 1 }, true), (Faces { { 5, 4, 0, 1 } }));
    // Both axes at once: per tile the horizontal face first.
    EXPECT_EQ(level->getTilesInRect(5, 2, 5, 2, { 1, -1 }, true), (Faces { { 5, 2, 1, 0 }, { 5, 2, 0, -1 } }));
    // Without a direction there is no face to look for.
    EXPECT_TRUE(level->getTilesInRect(4, 1, 9, 4, { 0, 0 }, true).empty());
    // The rectangle is clamped to the grid.
    EXPECT_EQ(level->getTilesInRect(-100, -100, 100, 100, { 0, -1 }, false).size(), 11u);
    // The 11 faces just counted are the ten floor tops of row 6 and the pillar top. A rectangle
    // wholly beyond the grid gives an empty list.
    EXPECT_TRUE(level->getTilesInRect(20, 20, 30, 30, { 0, -1 }, true).empty());
}

} // namespace
