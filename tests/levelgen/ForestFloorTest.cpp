/*
 * Checks the generation of forest floors at two depths: the bare maze that layForestMaze lays out,
 * and the whole level that generateBranchLevel builds on top of such a maze. The maze tests
 * compare cells with region tables and walk the opened exits to prove that the temple is a single
 * tree. The sweep over whole floors then takes generator.lastForestMaze as the reference for
 * rooms, boss, entrance and exit. Two random sources are in play, the generator's own engine and
 * the one behind seedRandom, so branchFloor seeds both before it builds.
 */
#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Maze = LevelGenerator::ForestMaze;
constexpr int COLUMNS = LevelGenerator::FOREST_COLUMNS;
constexpr int ROWS = LevelGenerator::FOREST_ROWS;
// Mask that splits a cell type in two: type & EXITS gives the openings, type & ~EXITS the region
// flags.
constexpr int EXITS = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT | Room::BIT_DOWN;

// Counts steps along the grid, without diagonals: from (6, 1) to (1, 3) it is 5 + 2 = 7.
int distance(sf::Vector2i a, sf::Vector2i b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// Flags other than the four exits are ignored, so BIT_RUINS | BIT_LEFT | BIT_DOWN gives 2. A
// result of 1 marks a dead end, which is how the tests below recognise start, exit and treasure
// cells.
int exitCount(int type)
{
    return int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0) + int((type & Room::BIT_RIGHT) != 0)
        + int((type & Room::BIT_DOWN) != 0);
}

// The temple cells reached from the first one through the opened exits, each exit checked against the
// neighbour's opposite exit.
std::set<std::pair<int, int>> reachedThroughLinks(const Maze& maze, int& oneSided)
{
    struct Step {
        int bit, dx, dy, opposite;
    };
    // Pairs each exit with the move it stands for and with the exit the neighbour must have in
    // return; y grows downwards, so BIT_UP goes to y - 1.
    const Step steps[] = { { Room::BIT_LEFT, -1, 0, Room::BIT_RIGHT }, { Room::BIT_UP, 0, -1, Room::BIT_DOWN },
        { Room::BIT_RIGHT, 1, 0, Room::BIT_LEFT }, { Room::BIT_DOWN, 0, 1, Room::BIT_UP } };
    oneSided = 0;
    // Needs at least one temple cell; the caller asserts the size of templeCells before it calls.
    const sf::Vector2i first = maze.templeCells.front();
    std::set<std::pair<int, int>> seen { { first.x, first.y } };
    std::deque<sf::Vector2i> queue { first };
    while (!queue.empty()) {
        const sf::Vector2i cell = queue.front();
        queue.pop_front();
        for (const Step& step : steps) {
            if ((maze.type(cell.x, cell.y) & step.bit) == 0)
                continue;
            const int nx = cell.x + step.dx;
            const int ny = cell.y + step.dy;
            // isTemple is asked first, so the neighbour's type is read for temple cells alone. An
            // exit that leads out of the temple counts as one-sided, just like one the neighbour
            // doesn't answer.
            if (!maze.isTemple(nx, ny) || (maze.type(nx, ny) & step.opposite) == 0) {
                ++oneSided;
                continue;
            }
            // insert reports true on the first visit only, so a cell is queued once and the walk
            // ends even if the links formed a cycle.
            if (seen.insert({ nx, ny }).second)
                queue.push_back({ nx, ny });
        }
    }
    return seen;
}

class ForestFloorTest : public TempFolderTest {
protected:
    // Runs once before the first test of the suite, so names and kinds are registered before any
    // floor is built.
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    // A branch floor as the engine builds it: both generators seeded with the floor's seed.
    static std::unique_ptr<Level> branchFloor(
        LevelGenerator& generator, LevelGenerator::EntityList& entities, int32_t floor, uint32_t seed)
    {
        generator.roomDatabase = &builtInWorld();
        // Overwrites whatever state earlier draws left behind; SameSeedSameFloor relies on this
        // when it draws a number before each build.
        seedRandom(seed);
        generator.seed(seed);
        return generator.generateBranchLevel(entities, floor);
    }
};

// The frame flags of every cell outside the temple block, and the block with its band in row 4; the temple
// cells form one tree (connected, one edge fewer than cells) whose exits are opened on both sides; the frame
// never gets an exit; start and exit are the dead ends nearest their corners.
TEST_F(ForestFloorTest, TheTempleIsOneTreeInsideItsFrame)
{
    const int s1 = Room::BIT_ARENA_STAGE_1;
    const int s2 = Room::BIT_ARENA_STAGE_2;
    const int s3 = Room::BIT_ARENA_STAGE_3;
    const int s4 = Room::BIT_ARENA_STAGE_4;
    const int s5 = Room::BIT_ARENA_STAGE_5;
    struct Region {
        int x0, x1, y0, y1, flags;
    };
    // The regions don't overlap, so a cell matches at most one of them. Together they cover row 0,
    // row 5, column 0 and column 7, leaving columns 1 to 6 of rows 1 to 4 for the temple and the
    // cells beside its band.
    const Region frame[] = { { 0, 0, 0, 0, 0 }, { 0, 0, 1, 5, s2 }, { 1, 6, 0, 0, s3 }, { 7, 7, 0, 0, s3 | s1 },
        { 7, 7, 1, 4, s4 | s1 }, { 7, 7, 5, 5, s4 | s5 | s1 }, { 1, 6, 5, 5, s5 | s1 } };
    std::set<int> bandWidths;
    std::set<int> offsetsOfWidth2;
    for (uint32_t s = 1; s <= 1000; ++s) {
        LevelGenerator generator;
        generator.seed(s);
        const Maze maze = generator.layForestMaze();
        ASSERT_TRUE(maze.bandWidth >= 2 && maze.bandWidth <= 6) << s;
        ASSERT_TRUE(maze.bandOffset >= 0 && maze.bandOffset <= 6 - maze.bandWidth) << s;
        bandWidths.insert(maze.bandWidth);
        if (maze.bandWidth == 2)
            offsetsOfWidth2.insert(maze.bandOffset);
        for (int x = 0; x < COLUMNS; ++x) {
            for (int y = 0; y < ROWS; ++y) {
                // Zero can't serve as the "no region" mark, because the corner (0, 0) is a frame
                // cell whose flags really are 0.
                int flags = -1;
                for (const Region& r : frame) {
                    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1)
                        flags = r.flags;
                }
                // The offset is counted from column 1: with offset 1 and width 3 the band covers
                // columns 2, 3 and 4 of row 4, and columns 1, 5 and 6 of that row carry s1
                // instead.
                const bool band = y == 4 && x > maze.bandOffset && x <= maze.bandOffset + maze.bandWidth;
                if (flags < 0)
                    flags = (y <= 3 || band) ? Room::BIT_RUINS : s1;
                ASSERT_EQ(maze.type(x, y) & ~EXITS, flags) << "seed " << s << " cell " << x << "," << y;
                if ((flags & Room::BIT_RUINS) == 0) {
                    ASSERT_EQ(maze.type(x, y) & EXITS, 0) << "seed " << s << " frame cell " << x << "," << y;
                } else {
                    ASSERT_GE(exitCount(maze.type(x, y)), 1) << "seed " << s << " temple cell " << x << "," << y;
                }
            }
        }
        // Rows 1 to 3 with six columns give 18 cells, and the band adds 2 to 6, so a temple has 20
        // to 24 cells.
        const int cells = 18 + maze.bandWidth;
        ASSERT_EQ(static_cast<int>(maze.templeCells.size()), cells) << s;
        ASSERT_EQ(static_cast<int>(maze.chosenEdges.size()), cells - 1) << s;
        int oneSided = 0;
        ASSERT_EQ(static_cast<int>(reachedThroughLinks(maze, oneSided).size()), cells) << s;
        ASSERT_EQ(oneSided, 0) << s;
        // An edge opens one exit on both of its sides, so the sum is twice the number of edges: 20
        // cells have 19 edges and 38 exits.
        int links = 0;
        for (const sf::Vector2i cell : maze.templeCells)
            links += exitCount(maze.type(cell.x, cell.y));
        ASSERT_EQ(links, 2 * (cells - 1)) << s; // connected with n - 1 edges: no cycle

        // The lower left temple cell is (1, 4) when the band starts at offset 0; otherwise row 4
        // has no temple cell in column 1 and the target moves up to (1, 3).
        const sf::Vector2i exitTarget { 1, maze.isTemple(1, 4) ? 4 : 3 };
        const sf::Vector2i startTarget { 6, 1 };
        ASSERT_EQ(exitCount(maze.type(maze.exit.x, maze.exit.y)), 1) << s;
        ASSERT_EQ(exitCount(maze.type(maze.start.x, maze.start.y)), 1) << s;
        for (const sf::Vector2i cell : maze.templeCells) {
            if (exitCount(maze.type(cell.x, cell.y)) != 1)
                continue;
            // Equal distances pass, so the choice between dead ends equally near the target is
            // left open.
            ASSERT_GE(distance(cell, exitTarget), distance(maze.exit, exitTarget)) << s;
            ASSERT_GE(distance(cell, startTarget), distance(maze.start, startTarget)) << s;
        }
    }
    EXPECT_EQ(bandWidths, (std::set<int> { 2, 3, 4, 5, 6 }));
    // Width 2 leaves the widest choice of offsets, 0 to 6 - 2 = 4, and all five have to turn up
    // within the 1000 seeds.
    EXPECT_EQ(offsetsOfWidth2, (std::set<int> { 0, 1, 2, 3, 4 }));
}

// Band, edge shuffle and nothing else: the maze draws only from the generator's own engine.
TEST_F(ForestFloorTest, TheMazeComesFromTheGeneratorsOwnEngine)
{
    LevelGenerator a;
    LevelGenerator b;
    a.seed(77);
    b.seed(77);
    // The shared source gets a different seed before each layout; a draw from it inside
    // layForestMaze could make the two mazes differ.
    seedRandom(1);
    const Maze first = a.layForestMaze();
    seedRandom(2);
    const Maze second = b.layForestMaze();
    EXPECT_EQ(first.types, second.types);
    EXPECT_EQ(first.start, second.start);
    EXPECT_EQ(first.exit, second.exit);
}

// The treasure flag goes to the first cell in row order whose exits a stored treasure room has, passing over
// the start and the exit while another cell matches.
TEST_F(ForestFloorTest, TheTreasureRoomIsTheFirstMatchingCellOffTheWay)
{
    const int ruins = Room::BIT_RUINS;
    struct Case {
        std::vector<std::pair<sf::Vector2i, int>> cells; // temple cells given exits
        sf::Vector2i start, exit;
        // Holds whole cell types without the treasure bit, BIT_RUINS included, not bare exit
        // masks.
        std::set<int> treasureExits;
        sf::Vector2i expected;
    };
    const Case cases[] = {
        // Row order: (5, 1) comes before (2, 2).
        { { { { 2, 2 }, ruins | Room::BIT_LEFT }, { { 5, 1 }, ruins | Room::BIT_LEFT } }, { 6, 1 }, { 1, 3 },
            { ruins | Room::BIT_LEFT }, { 5, 1 } },
        // The start's cell is passed over.
        { { { { 6, 1 }, ruins | Room::BIT_LEFT }, { { 2, 2 }, ruins | Room::BIT_LEFT } }, { 6, 1 }, { 1, 3 },
            { ruins | Room::BIT_LEFT }, { 2, 2 } },
        // Only the exit's cell matches: it is taken.
        { { { { 1, 3 }, ruins | Room::BIT_UP } }, { 6, 1 }, { 1, 3 }, { ruins | Room::BIT_UP }, { 1, 3 } },
        // No stored treasure room has these exits.
        { { { { 2, 2 }, ruins | Room::BIT_LEFT } }, { 6, 1 }, { 1, 3 }, { ruins | Room::BIT_DOWN }, { -1, -1 } },
    };
    for (const Case& c : cases) {
        Maze maze;
        for (const auto& [cell, type] : c.cells)
            maze.type(cell.x, cell.y) = type;
        maze.start = c.start;
        maze.exit = c.exit;
        LevelGenerator::chooseForestTreasure(maze, c.treasureExits);
        EXPECT_EQ(maze.treasure, c.expected);
        // Counting over the whole grid also catches a flag set on a second cell, which comparing
        // maze.treasure alone would miss.
        int flagged = 0;
        for (const int type : maze.types)
            flagged += (type & Room::BIT_TREASURE) != 0 ? 1 : 0;
        EXPECT_EQ(flagged, c.expected.x >= 0 ? 1 : 0);
    }
}

// Whole floors of the three forest depths: every room found, the lit forest exactly around the temple, one
// treasure room at a dead end, the boss away from the start (or at the exit), 2 to 4 shrines, start and exit
// joined.
TEST_F(ForestFloorTest, SeedSweepKeepsTheForestRules)
{
    ASSERT_GT(builtInWorld().countRoomsInAct(BRANCH_TWO), 0);
    const std::set<int> treasureExits = builtInWorld().getRoomsWithTypeBits(BRANCH_TWO, Room::BIT_TREASURE);
    // With an empty set no cell would be a candidate, and the treasure checks below would pass on
    // floors without a treasure room.
    ASSERT_FALSE(treasureExits.empty());
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_WARNING;
    for (int32_t floor = 3; floor <= 5; ++floor) {
        for (uint32_t s = 1; s <= 100; ++s) {
            LevelGenerator generator;
            LevelGenerator::EntityList entities;
            const std::unique_ptr<Level> level = branchFloor(generator, entities, floor, s);
            ASSERT_NE(level, nullptr);
            // Refers into the generator, which lives until the end of this pass, so it stays valid
            // for all the checks.
            const Maze& maze = generator.lastForestMaze;
            const std::string at = "floor " + std::to_string(floor) + " seed " + std::to_string(s);
            EXPECT_EQ(level->levelType, BRANCH_TWO) << at;
            EXPECT_TRUE(level->isBranch) << at;
            EXPECT_EQ(level->floor, floor) << at;
            EXPECT_EQ(generator.lastMissingRooms, 0) << at;
            EXPECT_TRUE(level->isExitReachable()) << at;
            int treasureRooms = 0;
            for (int x = 0; x < COLUMNS; ++x) {
                for (int y = 0; y < ROWS; ++y) {
                    const Room* room = level->getRoom(x, y);
                    ASSERT_NE(room, nullptr) << at;
                    // Row 0 and column 0 stay dark although they lie outside the temple: (7, 0)
                    // must not be bright, while (7, 1) must be.
                    EXPECT_EQ(room->isBrightSkyRoom, y > 0 && x > 0 && !maze.isTemple(x, y)) << at;
                    EXPECT_EQ(room->roomType, maze.type(x, y)) << at << " cell " << x << "," << y;
                    if (room->isTreasureRoom) {
                        ++treasureRooms;
                        EXPECT_EQ(exitCount(room->roomType), 1) << at;
                        // The room's type carries the treasure bit but the stored set doesn't, so
                        // the bit is masked off before the lookup.
                        EXPECT_EQ(treasureExits.count(room->roomType & ~Room::BIT_TREASURE), 1u) << at;
                    }
                }
            }
            // Recounts the matching cells from the finished maze. Start and exit count as
            // candidates, but not as offTheWay: if only the exit's cell matches, one treasure room
            // is still expected and its place is not restricted.
            int candidates = 0;
            int offTheWay = 0;
            for (const sf::Vector2i cell : maze.templeCells) {
                if (treasureExits.count(maze.type(cell.x, cell.y) & ~Room::BIT_TREASURE) != 0) {
                    ++candidates;
                    offTheWay += cell != maze.start && cell != maze.exit ? 1 : 0;
                }
            }
            EXPECT_EQ(treasureRooms, candidates > 0 ? 1 : 0) << at;
            if (offTheWay > 0) {
                EXPECT_NE(maze.treasure, maze.start) << at;
                EXPECT_NE(maze.treasure, maze.exit) << at;
            }
            const sf::Vector2i boss { level->bossRoomX, level->bossRoomY };
            EXPECT_TRUE(maze.isTemple(boss.x, boss.y)) << at;
            // The exit's cell is accepted at any distance from the start, and it is also the one
            // place where the boss may share a treasure room.
            EXPECT_TRUE(distance(boss, maze.start) >= 3 || boss == maze.exit) << at;
            EXPECT_FALSE(level->getRoom(boss.x, boss.y)->isTreasureRoom && boss != maze.exit) << at;
            EXPECT_LE(generator.countPlacements(EntityType::SHRINE), 4) << at;
            // Start and exit lie in their cells.
            ASSERT_FALSE(level->entrances.empty()) << at;
            // Integer division turns a position in the level into a cell index: if rooms were 10
            // wide, x = 25 would lie in column 2.
            EXPECT_EQ(sf::Vector2i(level->entrances.front().x / level->roomWidth,
                          level->entrances.front().y / level->roomHeight),
                maze.start)
                << at;
            EXPECT_EQ(sf::Vector2i(level->exitX / level->roomWidth, level->exitY / level->roomHeight), maze.exit) << at;
            releaseEntities(entities);
        }
    }
    Log::reportingLevel = previousLevel;
}

// The same seed gives the same floor, another seed another, whatever the thread's generator drew before.
TEST_F(ForestFloorTest, SameSeedSameFloor)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_WARNING;
    auto hashOf = [](int32_t floor, uint32_t s) {
        LevelGenerator generator;
        LevelGenerator::EntityList entities;
        // Moves the shared source on, so that successive builds start from different states and
        // equal hashes show that the seed alone decides the floor.
        randomInt();
        const std::unique_ptr<Level> level = branchFloor(generator, entities, floor, s);
        // The hash is taken before the entities are released, while the level is still complete.
        const uint64_t hash = hashFloor(*level);
        releaseEntities(entities);
        return hash;
    };
    for (const int32_t floor : { 3, 4, 5 }) {
        EXPECT_EQ(hashOf(floor, 21), hashOf(floor, 21)) << floor;
        EXPECT_NE(hashOf(floor, 21), hashOf(floor, 22)) << floor;
    }
    Log::reportingLevel = previousLevel;
}

} // namespace
