#include "base/Random.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;

// A level drawn as rows of characters (the legend of makeTileLevel); '$' also marks an empty tile as one the test
// expects to be found. The picture is split evenly into roomsX x roomsY room cells.
struct Picture {
    std::unique_ptr<Level> level;
    Points marked;
};

Picture draw(const std::vector<std::string>& rows, int roomsX = 1, int roomsY = 1, int levelType = ACT_ONE)
{
    Picture picture;
    picture.level = makeTileLevel(rows, levelType, roomsX, roomsY);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            if (rows[y][x] == '$')
                picture.marked.insert({ x, y });
        }
    }
    return picture;
}

Points asSet(const std::vector<sf::Vector2i>& tiles)
{
    Points result;
    for (const sf::Vector2i& t : tiles)
        result.insert({ t.x, t.y });
    return result;
}

class LevelReachabilityTest : public TempFolderTest { };

// ---- Ground tiles and room exits ------------------------------------------------------------------------------

// Two 6 x 5 rooms side by side. Left room: a sealed pocket (column 1, water at its floor), a platform at (4, 2)
// that is no ground, and floor tiles (3..5, 3) of which only (5, 3) is away from water; the right room opens
// into it through column 5.
const std::vector<std::string> MIXED_ROOMS = {
    "############",
    "#.#........#",
    "#.#.-......#",
    "#~#~.......#",
    "############",
};
// Water at (4, 3) and (5, 3): every floor tile of the left room lies in or beside water, and so does (6, 3).
const std::vector<std::string> WET_ROOMS = {
    "############",
    "#.#........#",
    "#.#.-......#",
    "#~#.~~.....#",
    "############",
};

// A room of the type sized to the level's cells (two cells across or down for wide or tall types).
std::unique_ptr<Room> roomFor(const Level& level, int type)
{
    return std::make_unique<Room>(0, type, (type & Room::BIT_WIDE) != 0 ? 2 : 1, (type & Room::BIT_TALL) != 0 ? 2 : 1,
        level.roomWidth, level.roomHeight);
}

struct GroundCase {
    const char* name;
    const std::vector<std::string>* rows;
    int gridX;
    Points expected;
};

class GroundTilesTest : public LevelReachabilityTest, public ::testing::WithParamInterface<GroundCase> { };

TEST_P(GroundTilesTest, ConnectedFloorTilesPreferDryOnes)
{
    const GroundCase& c = GetParam();
    Picture p = draw(*c.rows, 2, 1);
    p.level->setRoom(0, 0, roomFor(*p.level, Room::BIT_RIGHT));
    p.level->setRoom(1, 0, roomFor(*p.level, Room::BIT_LEFT));
    EXPECT_EQ(asSet(p.level->getRoomGroundTiles(c.gridX, 0)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Level, GroundTilesTest,
    ::testing::Values(GroundCase { "DryTilesFirst", &MIXED_ROOMS, 0, { { 5, 3 } } },
        GroundCase { "OnlyWetFloorGivesTheWetTiles", &WET_ROOMS, 0, { { 3, 3 }, { 4, 3 }, { 5, 3 } } },
        GroundCase { "WaterInTheNextRoomWetsTheEdge", &WET_ROOMS, 1, { { 7, 3 }, { 8, 3 }, { 9, 3 }, { 10, 3 } } },
        GroundCase { "CellOutsideTheGrid", &MIXED_ROOMS, 2, {} }),
    [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
    const char* name;
    bool placeRoom;
    std::uint32_t leftRoomBits;
    bool tutorial;
    int row;
    int column;
    bool expected;
};

class RoomExitTest : public LevelReachabilityTest, public ::testing::WithParamInterface<ExitCase> { };

TEST_P(RoomExitTest, FloodReachesAnOpenSideOfTheRoom)
{
    const ExitCase& c = GetParam();
    Picture p = draw(MIXED_ROOMS, 2, 1);
    p.level->isTutorial = c.tutorial;
    if (c.placeRoom)
        p.level->setRoom(0, 0, roomFor(*p.level, static_cast<int>(c.leftRoomBits)));
    EXPECT_EQ(p.level->isTileConnectedToRoomExit(c.row, c.column), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Level, RoomExitTest,
    ::testing::Values(ExitCase { "OpenRight", true, Room::BIT_RIGHT, false, 3, 5, true },
        ExitCase { "SecondRightBit", true, Room::BIT_RIGHT_2, false, 1, 3, true },
        ExitCase { "NoExitBits", true, 0, false, 3, 5, false },
        ExitCase {
            "ExitsOnlyTowardsTheLevelEdge", true, Room::BIT_LEFT | Room::BIT_UP | Room::BIT_DOWN, false, 3, 5, false },
        ExitCase { "SealedPocket", true, Room::BIT_RIGHT, false, 2, 1, false },
        ExitCase { "SolidTile", true, Room::BIT_RIGHT, false, 3, 2, false },
        ExitCase { "Tutorial", true, Room::BIT_RIGHT, true, 3, 5, false },
        // A two-cell room is held whole: its right side is the level's edge.
        ExitCase { "WideRoomCountsWhole", true, Room::BIT_RIGHT | Room::BIT_WIDE, false, 3, 5, false },
        ExitCase { "NoRoomHoldsTheTile", false, 0, false, 3, 5, true }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Paths -----------------------------------------------------------------------------------------------------

// (3, 3) is walled in on all sides.
const std::vector<std::string> PATH_ROOM = {
    "#######",
    "#.....#",
    "#.###.#",
    "#.#.#.#",
    "#.###.#",
    "#######",
};

struct PathCase {
    const char* name;
    sf::Vector2i from;
    sf::Vector2i to;
    bool expected;
};

class TilePathTest : public LevelReachabilityTest, public ::testing::WithParamInterface<PathCase> { };

TEST_P(TilePathTest, FindsPathsOverFreeTiles)
{
    const PathCase& c = GetParam();
    Picture p = draw(PATH_ROOM);
    EXPECT_EQ(p.level->hasTilePath(c.from, c.to), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Level, TilePathTest,
    ::testing::Values(PathCase { "AroundTheWall", { 1, 4 }, { 5, 4 }, true },
        PathCase { "SolidTileToItself", { 0, 0 }, { 0, 0 }, true },
        PathCase { "WalledOffGoal", { 1, 1 }, { 3, 3 }, false },
        PathCase { "WalledOffStart", { 3, 3 }, { 1, 1 }, false },
        PathCase { "StartClampedIntoTheGrid", { -9, 1 }, { 5, 1 }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelReachabilityTest, PathSearchGivesUpAfterFiveThousandTiles)
{
    // One straight corridor: the search closes one tile per step along it.
    Level level(1, 1, 6002, 3, ACT_ONE);
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y)
            level.getTile(x, y)->solid = y != 1;
    }
    EXPECT_TRUE(level.hasTilePath({ 0, 1 }, { 4999, 1 }));
    EXPECT_FALSE(level.hasTilePath({ 0, 1 }, { 5000, 1 }));
}

TEST_F(LevelReachabilityTest, ExitIsReachableOnlyFromAnEntranceToAPlacedExit)
{
    Picture p = draw(PATH_ROOM);
    Level& level = *p.level;
    level.exitX = 5;
    level.exitY = 4;
    EXPECT_FALSE(level.isExitReachable()) << "no entrance";

    level.entrances.emplace_back(1, 4);
    EXPECT_TRUE(level.isExitReachable());

    level.exitX = 3;
    level.exitY = 3;
    EXPECT_FALSE(level.isExitReachable()) << "exit walled in";

    // Clamping an unplaced exit would give (0, 0), which the entrance may well reach.
    level.entrances.front() = { 0, 0 };
    level.exitX = level.exitY = -1;
    EXPECT_FALSE(level.isExitReachable());
}

// ---- Reachable standing tiles ----------------------------------------------------------------------------------

// From the floor (row 6) a jump reaches the ledge at (1..2, 3) three rows up, but not the tiles on (6..7, 3) four
// rows up, and not (4, 3) on the platform: at the top of a jump only landings on something else count.
const std::vector<std::string> JUMP_ROOM = {
    "##########",
    "#........#",
    "#........#",
    "#$$...##.#",
    "###.-....#",
    "#........#",
    "#$$$$$$$$#",
    "##########",
};

struct ReachCase {
    const char* name;
    std::vector<std::string> rows;
};

class ReachableTilesTest : public LevelReachabilityTest, public ::testing::WithParamInterface<ReachCase> { };

TEST_P(ReachableTilesTest, StandingTilesReachedByWalkingJumpingAndClimbing)
{
    Picture p = draw(GetParam().rows);
    EXPECT_EQ(asSet(p.level->findRandomReachableAboveGroundTiles(0, 0)), p.marked);
}

INSTANTIATE_TEST_SUITE_P(Level, ReachableTilesTest,
    ::testing::Values(ReachCase { "Jumps", JUMP_ROOM },
        // The ledge on row 2 is five rows above the floor: only the ladder in column 1 leads up to it.
        ReachCase { "LadderClimbsPastJumpHeight",
            { "#######", "#.$$$.#", "#H###.#", "#H....#", "#H....#", "#H....#", "#$$$$$#", "#######" } },
        // Nothing to stand on: the tile below the bottom row lies outside the grid.
        ReachCase { "NothingToStandOn", { "#...#", "#...#", "#...#" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelReachabilityTest, ReachableTileSearchIsPicturedInTheLog)
{
    Picture p = draw(JUMP_ROOM);
    p.level->findRandomReachableAboveGroundTiles(0, 0);
    EXPECT_TRUE(logContains("Level::findRandomReachableAboveGroundTiles Candidates.size(): 10"));
    EXPECT_TRUE(logContains("#$$$$$$$$#"));
    // Candidates, visited tiles and a never-visited one ((4, 3)) on the ledge row.
    EXPECT_TRUE(logContains("#$$. .## #"));
}

// ---- Random open location and shuffling -----------------------------------------------------------------------

struct OpenLocationCase {
    const char* name;
    int openTry; // the try (1-based) whose tile is the only free one
    bool expectFound;
};

class OpenLocationTest : public LevelReachabilityTest, public ::testing::WithParamInterface<OpenLocationCase> { };

TEST_P(OpenLocationTest, GivesUpOnlyAfterTwoHundredTries)
{
    const OpenLocationCase& c = GetParam();
    Level level(1, 1, 100, 100, INTERMISSION);
    constexpr std::uint32_t seed = 2024;

    // Replay the draws to learn which tile the given try picks.
    seedRandom(seed);
    std::vector<std::pair<int, int>> tries;
    for (int i = 0; i < c.openTry; ++i) {
        const int x = randomInt() % level.width;
        const int y = randomInt() % level.height;
        tries.emplace_back(x, y);
    }
    const std::pair<int, int> open = tries.back();
    for (int i = 0; i + 1 < c.openTry; ++i)
        ASSERT_NE(tries[i], open) << "the seed hits the free tile early; choose another";

    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y)
            level.getTile(x, y)->solid = !(x == open.first && y == open.second);
    }
    seedRandom(seed);
    const sf::Vector2f found = level.getRandomOpenLocation(false);
    const sf::Vector2f expected
        = c.expectFound ? sf::Vector2f(16.f * open.first + 2.f, 16.f * open.second + 3.f) : sf::Vector2f(0.f, 0.f);
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Level, OpenLocationTest,
    ::testing::Values(
        OpenLocationCase { "FoundOnTheLastTry", 200, true }, OpenLocationCase { "OutOfReach", 201, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelReachabilityTest, ShuffleMovesEveryElementEverywhereEvenly)
{
    seedRandom(99);
    constexpr int runs = 5000;
    int firstEndsAt[4] = {};
    for (int run = 0; run < runs; ++run) {
        std::vector<sf::Vector2i> points = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } };
        Level::shuffleTiles(points);
        ASSERT_EQ(asSet(points), (Points { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }));
        for (int i = 0; i < 4; ++i) {
            if (points[i].x == 0)
                ++firstEndsAt[i];
        }
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(firstEndsAt[i], runs / 4, runs / 20) << "position " << i;
}

} // namespace
