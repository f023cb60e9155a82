// The island floors (9 to 11) over many seeds of the built-in world, and the pedestal islands of a world that
// also holds pedestal rooms with fewer exits.

#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/EntityType.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Origin = LevelGenerator::IslandOrigin;

class IslandFloorTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        previousLevel = Log::reportingLevel;
        Log::reportingLevel = L_ERROR;
    }
    void TearDown() override
    {
        Log::reportingLevel = previousLevel;
        TempFolderTest::TearDown();
    }
    int previousLevel = 0;
};

bool insideIsland(const Level& level, const Origin& origin, int cells, sf::Vector2i tile)
{
    const int x0 = origin.second * level.roomWidth;
    const int y0 = origin.first * level.roomHeight;
    return tile.x >= x0 && tile.x < x0 + cells * level.roomWidth && tile.y >= y0 && tile.y < y0 + level.roomHeight;
}

// Every rule of the island floors over a few hundred seeds of each floor.
TEST_F(IslandFloorTest, SeedSweepKeepsTheRulesOfEveryIslandFloor)
{
    ASSERT_GT(builtInWorld().countRoomsInAct(ACT_FOUR), 0);
    int bridges = 0;
    int wideIslands = 0;
    for (const int32_t floor : { 9, 10, 11 }) {
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE("floor " + std::to_string(floor) + " seed " + std::to_string(seed));
            LevelGenerator generator;
            generator.roomDatabase = &builtInWorld();
            LevelGenerator::EntityList entities;
            const std::unique_ptr<Level> level = generator.generateRandomIslands(entities, floor, seed);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(generator.lastIslandsPlaced, 2 * floor - 12);
            EXPECT_EQ(generator.lastMissingRooms, 0);
            const std::vector<Origin>& origins = generator.lastIslandOrigins;
            const std::vector<int>& cells = generator.lastIslandCells;
            const std::vector<int>& tour = generator.lastIslandTour;
            const int n = static_cast<int>(origins.size());
            ASSERT_GE(n, 3);
            for (const Origin& origin : origins)
                EXPECT_LE(origin.first, 5) << "an island in the bottom row";
            // No room-grid link joins two rooms: every room with exits is an island.
            for (int x = 0; x < 7; ++x) {
                for (int y = 0; y < 7; ++y) {
                    const Room* room = level->getRoom(x, y);
                    ASSERT_NE(room, nullptr);
                    const int exits = room->getRoomType() & 15;
                    EXPECT_TRUE(exits == 0 || exits == 7) << x << "," << y;
                }
            }

            // The ring: one teleporter per island, leaving from its island, leading onto ground of the next one;
            // from the start island it visits every island once and comes back.
            ASSERT_EQ(static_cast<int>(generator.lastTeleporters.size()), n);
            EXPECT_EQ(generator.countPlacements(EntityType::TELEPORTAL), n);
            std::vector<int> leadsTo(static_cast<std::size_t>(n), -1);
            for (const auto& teleporter : generator.lastTeleporters) {
                ASSERT_EQ(leadsTo[static_cast<std::size_t>(teleporter.fromIsland)], -1)
                    << "two teleporters on one island";
                leadsTo[static_cast<std::size_t>(teleporter.fromIsland)] = teleporter.toIsland;
                const auto from = static_cast<std::size_t>(teleporter.fromIsland);
                const auto to = static_cast<std::size_t>(teleporter.toIsland);
                const sf::Vector2i foot { static_cast<int>(teleporter.position.x) / 16,
                    static_cast<int>(teleporter.position.y + 32.f) / 16 };
                EXPECT_TRUE(insideIsland(*level, origins[from], cells[from], foot));
                EXPECT_TRUE(level->isTileSolid(foot.x, foot.y)) << "a teleporter on thin air";
                const sf::Vector2i landing { static_cast<int>(teleporter.destination.x) / 16,
                    static_cast<int>(teleporter.destination.y + 32.f) / 16 };
                EXPECT_TRUE(insideIsland(*level, origins[to], cells[to], landing));
                EXPECT_TRUE(level->isTileSolid(landing.x, landing.y)) << "a landing on thin air";
                EXPECT_FALSE(level->isTileSolid(landing.x, landing.y - 1)) << "a landing inside rock";
                EXPECT_FALSE(level->isTileSolid(landing.x, landing.y - 2)) << "a landing inside rock";
            }
            std::set<int> visited;
            int at = tour.front();
            for (int step = 0; step < n; ++step) {
                EXPECT_TRUE(visited.insert(at).second) << "island " << at << " visited twice";
                at = leadsTo[static_cast<std::size_t>(at)];
                ASSERT_GE(at, 0);
            }
            EXPECT_EQ(at, tour.front());
            EXPECT_EQ(static_cast<int>(visited.size()), n);

            // Start and exit on the tour's ends; the shop a one-cell island inside the tour; the boss neither on
            // the start nor in the shop.
            const Origin& start = origins[static_cast<std::size_t>(tour.front())];
            const Origin& exit = origins[static_cast<std::size_t>(tour.back())];
            ASSERT_FALSE(level->entrances.empty());
            EXPECT_TRUE(
                insideIsland(*level, start, cells[static_cast<std::size_t>(tour.front())], level->entrances.front()));
            EXPECT_TRUE(insideIsland(
                *level, exit, cells[static_cast<std::size_t>(tour.back())], { level->exitX, level->exitY }));
            const Origin shop { level->shopRoomY, level->shopRoomX };
            if (level->shopRoomX >= 0) {
                EXPECT_NE(shop, start);
                EXPECT_NE(shop, exit);
                const Room* room = level->getRoom(shop.second, shop.first);
                EXPECT_TRUE(room->isShopRoom);
                EXPECT_EQ(room->getCellsWide(), 1);
            }
            const Origin boss { level->bossRoomY, level->bossRoomX };
            EXPECT_NE(boss, start);
            EXPECT_NE(boss, shop);

            // At most two bridges, between islands at most one row apart, of blocks 1 to 3 wide where a wider
            // block is always followed by a narrow one.
            EXPECT_LE(generator.lastBridges.size(), 2u);
            bridges += static_cast<int>(generator.lastBridges.size());
            wideIslands += static_cast<int>(std::count(cells.begin(), cells.end(), 2));
            for (const auto& bridge : generator.lastBridges) {
                EXPECT_LE(std::abs(bridge.from.first - bridge.to.first), 1);
                for (std::size_t b = 0; b < bridge.blockWidths.size(); ++b) {
                    EXPECT_GE(bridge.blockWidths[b], 1);
                    EXPECT_LE(bridge.blockWidths[b], 3);
                    if (b > 0 && bridge.blockWidths[b - 1] > 1) {
                        EXPECT_EQ(bridge.blockWidths[b], 1);
                    }
                }
            }

            EXPECT_EQ(level->branchExitX >= 0, floor == 10);
            const int shrines = generator.countPlacements(EntityType::SHRINE);
            EXPECT_GE(shrines, 1);
            EXPECT_LE(shrines, 3);

            // Enough chests before thinning, none of them counted in the start island.
            int chests = 0;
            for (std::size_t i = 0; i < origins.size(); ++i) {
                if (static_cast<int>(i) == tour.front())
                    continue;
                for (const EntityLocation& location :
                    level->getRoom(origins[i].second, origins[i].first)->entityLocations) {
                    const EntityVariable* chestType = location.findVariable("chestType");
                    chests += location.type == "Chest" && (chestType == nullptr || chestType->getInt() == 0) ? 1 : 0;
                }
            }
            EXPECT_GE(chests, 3);
            releaseEntities(entities);
        }
    }
    // The sweep meets bridges and wide islands, not only floors without them.
    EXPECT_GT(bridges, 0);
    EXPECT_GT(wideIslands, 0);
}

// From the start, by walking and the teleporter ring, the exit of every island floor is reached, over more seeds
// than the rules' sweep (the tool's longer sweep is a test of its own, run on request). Seed 878 of floor 9 once put
// the exit on a bridge's stepping stone under another stone, below the island and cut off from it; seed 818 of
// floor 11 landed a teleporter inside a bridge's stone that passed just over the island's surface.
TEST_F(IslandFloorTest, TheExitIsReachedFromTheStartOverManySeeds)
{
    const FloorKind* islands = findFloorKind("islands");
    ASSERT_NE(islands, nullptr);
    // (floor, first seed, seeds)
    const std::tuple<int, int, int> runs[] = { { 9, 1, 900 }, { 10, 1, 200 }, { 11, 1, 200 }, { 11, 818, 1 } };
    for (const auto& [floor, first, seeds] : runs) {
        LevelGenerator generator;
        generator.roomDatabase = &builtInWorld();
        const FloorSweep sweep = sweepFloorKind(generator, *islands, floor, first, seeds);
        EXPECT_EQ(sweep.seeds, seeds);
        EXPECT_EQ(sweep.failures, 0) << sweep.json();
    }
}

// The main line's floors 9 to 11 are island floors of their own act.
TEST_F(IslandFloorTest, FloorsNineToElevenAreIslandFloors)
{
    for (const int32_t floor : { 9, 10, 11 }) {
        LevelGenerator generator;
        generator.roomDatabase = &builtInWorld();
        LevelGenerator::EntityList entities;
        const std::unique_ptr<Level> level = generator.generateNextLevel(entities, floor);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->levelType, ACT_FOUR);
        EXPECT_EQ(level->floor, floor);
        EXPECT_EQ(generator.lastIslandsPlaced, 2 * floor - 12);
        releaseEntities(entities);
    }
}

// A floor is its seed's: the same seed gives the same floor, another seed another one.
TEST_F(IslandFloorTest, SameSeedSameFloor)
{
    const auto hashOf = [](int32_t floor, uint32_t seed) {
        LevelGenerator generator;
        generator.roomDatabase = &builtInWorld();
        LevelGenerator::EntityList entities;
        const std::unique_ptr<Level> level = generator.generateRandomIslands(entities, floor, seed);
        const uint64_t hash = hashFloor(*level);
        releaseEntities(entities);
        return hash;
    };
    for (const int32_t floor : { 9, 10, 11 }) {
        EXPECT_EQ(hashOf(floor, 7), hashOf(floor, 7)) << floor;
        EXPECT_NE(hashOf(floor, 7), hashOf(floor, 8)) << floor;
    }
}

// A world whose island act also holds pedestal rooms with one exit: the pedestal still only goes to an island
// of the island pedestal keys, never to a sky cell joined onto an island.
TEST_F(IslandFloorTest, PedestalsGoOnlyToIslands)
{
    const std::filesystem::path path = folder / "world" / "rooms.json";
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(std::string(TARNVEL_RUN_DIR) + "/rooms.json", path);
    RoomDatabase database(true, path);
    ASSERT_GT(database.countRoomsInAct(ACT_FOUR), 0);
    for (const int type : { Room::BIT_BOOK_PEDESTAL | Room::BIT_LEFT, Room::BIT_BOOK_PEDESTAL | Room::BIT_RIGHT }) {
        std::unique_ptr<Room> room = database.createNewRoomOfType(ACT_FOUR, type, 1, 1);
        ASSERT_TRUE(database.saveRoom(*room)) << database.getLastError();
    }
    int pedestals = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        LevelGenerator generator;
        generator.roomDatabase = &database;
        LevelGenerator::EntityList entities;
        const std::unique_ptr<Level> level = generator.generateRandomIslands(entities, 9 + seed % 3, seed);
        for (int x = 0; x < 7; ++x) {
            for (int y = 0; y < 7; ++y) {
                const Room* room = level->getRoom(x, y);
                const int exits = room->getRoomType() & 15;
                EXPECT_TRUE(exits == 0 || exits == 7) << "seed " << seed << " welds a room at " << x << "," << y;
                if (room->isBookPedestalRoom && room->gridX == x) {
                    ++pedestals;
                    EXPECT_TRUE(room->roomType == 16391 || room->roomType == 24615) << room->roomType;
                }
            }
        }
        releaseEntities(entities);
    }
    EXPECT_GT(pedestals, 0);
}

} // namespace
