// The ruins branch floors: the ring and the walks on their own over many seeds, then whole floors from the
// built-in world.

#include "base/Log.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Layout = LevelGenerator::RoomLayout;
// The ring and side cells below are written as literal coordinates, so they do not follow a change
// of this size.
constexpr int N = LevelGenerator::RUINS_CELLS;
constexpr int L = Room::BIT_LEFT;
constexpr int U = Room::BIT_UP;
constexpr int R = Room::BIT_RIGHT;
constexpr int D = Room::BIT_DOWN;

// GoogleTest makes a fresh fixture object for each test, while the registrations in SetUpTestSuite
// run once and serve the whole suite.
class RuinsFloorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        // The old level must be read before it is overwritten, or TearDown would restore L_ERROR.
        // TearDown also runs when an ASSERT leaves the test body early, so the global level is put
        // back then too.
        previousLevel = Log::reportingLevel;
        Log::reportingLevel = L_ERROR;
    }
    void TearDown() override { Log::reportingLevel = previousLevel; }

    int previousLevel = 0;
};

// The ring's fixed exits, the walk from the left side of the ring to its right side, the boss candidates, the
// ruins flag on every cell left upwards, and exits that always pair up, over many seeds of the walks alone.
TEST_F(RuinsFloorTest, TheWalksCrossTheRuinsFromTheRingsLeftSideToItsRightSide)
{
    // Distinct first and last cells gather here over all seeds. Each may only be one of two cells,
    // so a final size of 2 means that both choices came up.
    std::set<std::pair<int, int>> starts;
    std::set<std::pair<int, int>> ends;
    for (uint32_t s = 1; s <= 500; ++s) {
        // A new generator for each seed keeps one seed's result from depending on the seed before
        // it.
        LevelGenerator generator;
        generator.seed(s);
        Layout layout(N, N);
        const LevelGenerator::RuinsWalk walk = generator.layRuinsWalks(layout);
        // This is fatal because front() and back() on an empty vector are undefined.
        ASSERT_GE(walk.mainWalk.size(), 2u);
        const sf::Vector2i first = walk.mainWalk.front();
        const sf::Vector2i last = walk.mainWalk.back();
        starts.emplace(first.x, first.y);
        ends.emplace(last.x, last.y);
        EXPECT_TRUE(first == sf::Vector2i(1, 4) || first == sf::Vector2i(0, 5)) << s;
        EXPECT_TRUE(last == sf::Vector2i(6, 3) || last == sf::Vector2i(6, 4)) << s;
        // Each cell is compared with the one before it. An equal x passes, so the walk may go
        // straight up or down, and only a step to the left fails.
        for (std::size_t i = 1; i < walk.mainWalk.size(); ++i)
            EXPECT_GE(walk.mainWalk[i].x, walk.mainWalk[i - 1].x) << "the walk went left, seed " << s;
        EXPECT_GE(walk.placed, 5) << s;
        EXPECT_EQ(walk.placed, static_cast<int>(walk.mainWalk.size())) << s;
        for (const sf::Vector2i cell : walk.bossCandidates)
            EXPECT_TRUE(cell.x == 5 || cell.x == 6) << s;

        // The ring keeps its fixed exits, whatever the walk added.
        for (int x = 0; x <= 6; ++x) {
            // The corners open inwards only: x = 0 wants D and R, x = 6 wants D and L, and the
            // cells between want D, L and R. Masking before comparing lets the walk add further
            // bits.
            const int wanted = D | (x > 0 ? L : 0) | (x < 6 ? R : 0);
            EXPECT_EQ(layout.type(x, 2) & wanted, wanted) << x << " seed " << s;
        }
        for (const auto& [x, y, wanted] :
            { std::tuple { 0, 3, R | U | D }, { 0, 4, R | U }, { 6, 3, L | U | D }, { 6, 4, L | U } })
            EXPECT_EQ(layout.type(x, y) & wanted, wanted) << x << "," << y << " seed " << s;
        // These ten inner cells must carry the flag whether or not the walk passed through them.
        for (int x = 1; x <= 5; ++x) {
            for (int y = 3; y <= 4; ++y)
                EXPECT_NE(layout.type(x, y) & Room::BIT_RUINS, 0) << x << "," << y << " seed " << s;
        }
        for (int x = 0; x < N; ++x) {
            for (int y = 0; y < N; ++y) {
                const int type = layout.type(x, y);
                // Only columns 0 to 6 of rows 2 to 5 may be touched. Elsewhere the whole value
                // must be 0, flags included.
                if (x == 7 || y < 2 || y > 5) {
                    EXPECT_EQ(type, 0) << "outside the walk region " << x << "," << y << " seed " << s;
                }
                // Every exit the walks opened has its partner (the ring's fixed doors may lead into unvisited
                // cells).
                const bool ring = y == 2 || ((x == 0 || x == 6) && (y == 3 || y == 4));
                if (ring)
                    continue;
                // Each open side needs the opposite bit in the neighbour: U at (3,3) needs D at
                // (3,2), which the ring's top row has. An exit leading out of the region fails
                // here, since D at (2,5) would need U at (2,6), where the type is 0.
                if ((type & R) != 0) {
                    EXPECT_NE(layout.type(x + 1, y) & L, 0) << x << "," << y << " seed " << s;
                }
                if ((type & D) != 0) {
                    EXPECT_NE(layout.type(x, y + 1) & U, 0) << x << "," << y << " seed " << s;
                }
                if ((type & L) != 0) {
                    EXPECT_NE(layout.type(x - 1, y) & R, 0) << x << "," << y << " seed " << s;
                }
                if ((type & U) != 0) {
                    EXPECT_NE(layout.type(x, y - 1) & D, 0) << x << "," << y << " seed " << s;
                }
            }
        }
        // A cell the walk leaves upwards is a ruin.
        for (std::size_t i = 1; i < walk.mainWalk.size(); ++i) {
            // y grows downwards, so a smaller y means a step up. The flag is wanted on the cell
            // left, not the one entered: a step from (3,5) to (3,4) checks (3,5).
            const sf::Vector2i from = walk.mainWalk[i - 1];
            if (walk.mainWalk[i].y < from.y) {
                EXPECT_NE(layout.type(from.x, from.y) & Room::BIT_RUINS, 0) << from.x << "," << from.y << " seed " << s;
            }
        }
    }
    // Both starts and both ends occur.
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(ends.size(), 2u);
}

// The treasure room joins an unlinked cell sideways to a linked one; with no such cell there is none.
TEST_F(RuinsFloorTest, TheTreasureRoomHangsOffTheCarvedCells)
{
    for (uint32_t s = 1; s <= 200; ++s) {
        LevelGenerator generator;
        generator.seed(s);
        Layout layout(N, N);
        generator.layRuinsWalks(layout);
        // The copy is taken after the walks and before the treasure room changes the layout in
        // place, so the checks can compare both states.
        const Layout before = layout;
        const sf::Vector2i cell = generator.addRuinsTreasureRoom(layout);
        // The result (-1, -1) means that no cell was found, so the test must stop before using it
        // as an index.
        ASSERT_TRUE(layout.inside(cell.x, cell.y)) << s;
        EXPECT_FALSE(before.linked(cell.x, cell.y)) << s;
        const int type = layout.type(cell.x, cell.y);
        EXPECT_NE(type & Room::BIT_TREASURE, 0);
        // Exact equality means that one side exit and the treasure flag were added and no earlier
        // bit was lost, such as a ruins flag on an unvisited inner cell.
        EXPECT_TRUE(type == (before.type(cell.x, cell.y) | Room::BIT_TREASURE | L)
            || type == (before.type(cell.x, cell.y) | Room::BIT_TREASURE | R))
            << type;
        // The one opened side tells where the neighbour lies. It is looked up in the earlier copy,
        // so it must have been linked before this room joined it.
        const int dx = (type & R) != 0 ? 1 : -1;
        EXPECT_TRUE(before.linked(cell.x + dx, cell.y)) << s;
    }
    LevelGenerator generator;
    Layout empty(N, N);
    EXPECT_EQ(generator.addRuinsTreasureRoom(empty), sf::Vector2i(-1, -1));
}

// Whole floors from the built-in world: every room asked for exists, start and exit lie in the ring's two sides
// and the level's own search joins them, the boss is on the right, the magic traps keep their rules, the rooms
// hold enough chests and guards, and a seed always gives the same floor.
TEST_F(RuinsFloorTest, BranchFloorsFromTheBuiltInWorldKeepTheirRules)
{
    ASSERT_GT(builtInWorld().countRoomsInAct(BRANCH_ONE), 0);
    for (int32_t floor = 0; floor <= 2; ++floor) {
        for (uint32_t s = 1; s <= 100; ++s) {
            const std::string where = "floor " + std::to_string(floor) + " seed " + std::to_string(s);
            LevelGenerator generator;
            generator.roomDatabase = &builtInWorld();
            generator.seed(s);
            LevelGenerator::EntityList entities;
            const std::unique_ptr<Level> level = generator.generateBranchLevel(entities, floor);
            ASSERT_NE(level, nullptr) << where;
            EXPECT_TRUE(level->isBranch);
            EXPECT_EQ(level->levelType, BRANCH_ONE);
            EXPECT_EQ(level->floor, floor);
            ASSERT_EQ(level->roomsX, N);
            ASSERT_EQ(level->roomsY, N);

            // One room may be returned for several cells. The set lets its locations count once,
            // so a chest in a room that spans two cells is not counted twice.
            std::set<const Room*> rooms;
            int chests = 0;
            int guards = 0;
            for (int x = 0; x < N; ++x) {
                for (int y = 0; y < N; ++y) {
                    const Room* room = level->getRoom(x, y);
                    ASSERT_NE(room, nullptr) << where;
                    EXPECT_FALSE(room->uid.empty()) << "no stored room of type " << room->roomType << ", " << where;
                    if (!rooms.insert(room).second)
                        continue;
                    for (const EntityLocation& location : room->entityLocations) {
                        chests += location.type == "Chest" ? 1 : 0;
                        guards += location.type == "DemonArmor" || location.type == "DemonDog" ? 1 : 0;
                    }
                }
            }
            EXPECT_GE(chests, 3) << where;
            EXPECT_GE(guards, 1) << where;

            ASSERT_FALSE(level->entrances.empty()) << where;
            const sf::Vector2i start = level->entrances.front();
            // Dividing a tile position by the room size gives its cell: row 4 covers tiles 4 *
            // roomHeight to 5 * roomHeight - 1.
            EXPECT_EQ(sf::Vector2i(start.x / level->roomWidth, start.y / level->roomHeight), sf::Vector2i(0, 4));
            EXPECT_EQ(
                sf::Vector2i(level->exitX / level->roomWidth, level->exitY / level->roomHeight), sf::Vector2i(6, 4));
            EXPECT_TRUE(level->isExitReachable()) << where << "\n" << drawFloor(*level);

            const sf::Vector2i boss(level->bossRoomX, level->bossRoomY);
            EXPECT_TRUE(boss == sf::Vector2i(6, 4) || boss.x == 5 || boss.x == 6) << where;
            // The exit's cell is accepted by itself. Any other cell, such as (5,3), must be among
            // the candidates kept from this generator's walk.
            bool candidate = boss == sf::Vector2i(6, 4);
            for (const sf::Vector2i cell : generator.lastRuinsWalk.bossCandidates)
                candidate = candidate || cell == boss;
            EXPECT_TRUE(candidate) << where;

            int traps = 0;
            int shrines = 0;
            for (const LevelGenerator::Placement& placement : generator.placements) {
                if (placement.type == EntityType::SHRINE)
                    ++shrines;
                if (placement.type != EntityType::MAGIC_TRAP)
                    continue;
                ++traps;
                // Positions are in pixels and tiles are 16 wide. An x of 96 gives tile 6 and
                // passes the check below, while 100 also gives tile 6 but differs from 96 and
                // fails.
                const int tx = static_cast<int>(placement.x) / 16;
                const int ty = static_cast<int>(placement.y) / 16;
                EXPECT_EQ(placement.x, static_cast<float>(tx * 16));
                // The trap's own tile is open and the one beneath it is solid, so it stands on a
                // floor.
                EXPECT_FALSE(level->isTileSolid(tx, ty)) << where;
                EXPECT_TRUE(level->isTileSolid(tx, ty + 1)) << where;
                const Tile* tile = level->getTile(tx, ty);
                EXPECT_TRUE(tile->type != Tile::ENTRANCE && tile->type != Tile::EXIT) << where;
                const Room* room = level->getRoom(tx / level->roomWidth, ty / level->roomHeight);
                EXPECT_FALSE(room->isShopRoom || room->isTreasureRoom || room->isBookPedestalRoom) << where;
                EXPECT_TRUE(placement.argument >= 0 && placement.argument <= 2) << where;
            }
            EXPECT_EQ(traps, 5) << where;
            EXPECT_LE(shrines, 4) << where;
            EXPECT_GE(shrines, 3) << where;

            // The same state gives the same floor.
            if (s % 10 == 0) {
                // The twin shares only the database, seed and floor number with the first run. It
                // has its own generator and entity list, so a matching hash shows that nothing
                // else steers the result.
                LevelGenerator again;
                again.roomDatabase = &builtInWorld();
                again.seed(s);
                LevelGenerator::EntityList otherEntities;
                const std::unique_ptr<Level> twin = again.generateBranchLevel(otherEntities, floor);
                ASSERT_NE(twin, nullptr);
                EXPECT_EQ(hashFloor(*twin), hashFloor(*level)) << where;
                releaseEntities(otherEntities);
            }
            // The level is still alive here, as it is destroyed only when this pass of the loop
            // ends.
            releaseEntities(entities);
        }
    }
}

} // namespace
