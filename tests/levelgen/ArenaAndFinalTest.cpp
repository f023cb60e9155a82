// The den of evil and the final fight over the built-in world the build wrote.

#include "levelgen/LevelGenerator.h"

#include "base/Random.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "level/WireFloorSupport.h"
#include "net/wire/Message.h"
#include "resources/ResourceManager.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

constexpr int SEEDS = 100;

class ArenaAndFinalTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ASSERT_GT(world->countRoomsInAct(ARENA), 0);
        ResourceManager::setBuiltInRoomDatabase(world);
    }
    void TearDown() override
    {
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        TempFolderTest::TearDown();
    }

    std::shared_ptr<RoomDatabase> world;
    LevelGenerator generator;
    LevelGenerator::EntityList entities;
};

// The floor's creatures leave the world before their level goes (a goblin and its spear hold each other).
struct LeaveAtEnd {
    EntityList& entities;
    ~LeaveAtEnd() { leaveWorld(entities); }
};

sf::Vector2i cellOf(const Level& level, sf::Vector2i tile)
{
    return { tile.x / level.roomWidth, tile.y / level.roomHeight };
}

// The serpentine: the start top left, the stages row by row, the turns at the row ends, the treasure room at the
// bottom left, every room one the world holds, and a way over free tiles from the start to the exit.
TEST_F(ArenaAndFinalTest, DenOfEvilLaysItsSerpentineFromStartToTreasure)
{
    const int stageBits[6] = { Room::BIT_ARENA_STAGE_1, Room::BIT_ARENA_STAGE_2, Room::BIT_ARENA_STAGE_3,
        Room::BIT_ARENA_STAGE_4, Room::BIT_ARENA_STAGE_5, Room::BIT_ARENA_STAGE_6 };
    std::set<std::string> uids;
    for (int seed = 1; seed <= SEEDS; ++seed) {
        seedRandom(static_cast<std::uint32_t>(seed));
        entities.clear();
        const std::unique_ptr<Level> level = generator.generateDenOfEvil(entities, 7);
        const LeaveAtEnd leave { entities };
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(generator.lastMissingRooms, 0) << seed;
        EXPECT_EQ(level->levelType, ARENA);
        EXPECT_EQ(level->floor, 7);
        ASSERT_EQ(level->roomsX, 8);
        ASSERT_EQ(level->roomsY, 6);

        ASSERT_EQ(level->entrances.size(), 1u);
        EXPECT_EQ(cellOf(*level, level->entrances[0]), sf::Vector2i(0, 0)) << seed;
        const sf::Vector2i exit { level->exitX, level->exitY };
        EXPECT_EQ(cellOf(*level, exit), sf::Vector2i(0, 5)) << seed;
        EXPECT_EQ(level->getTile(exit.x, exit.y)->type, Tile::EXIT) << seed;
        EXPECT_TRUE(level->getRoom(0, 5)->isTreasureRoom);
        EXPECT_EQ(level->getRoom(0, 0)->roomType, Room::BIT_RIGHT);

        for (int y = 0; y < 6; ++y) {
            for (int x = 1; x <= 6; ++x) {
                const Room* stage = level->getRoom(x, y);
                ASSERT_NE(stage, nullptr);
                EXPECT_EQ(stage->roomType, stageBits[y] | Room::BIT_WIDE | Room::BIT_LEFT | Room::BIT_RIGHT)
                    << x << "," << y;
                EXPECT_EQ(stage->getCellsWide(), 2);
                EXPECT_EQ(stage->gridX, x % 2 == 1 ? x : x - 1);
                uids.insert(stage->uid);
            }
        }
        // The turns: column 7 from the even rows down, column 0 from the odd rows down.
        for (int y : { 0, 2, 4 }) {
            EXPECT_EQ(level->getRoom(7, y), level->getRoom(7, y + 1));
            EXPECT_EQ(level->getRoom(7, y)->roomType, Room::BIT_TALL | Room::BIT_LEFT | Room::BIT_LEFT_2);
        }
        for (int y : { 1, 3 }) {
            EXPECT_EQ(level->getRoom(0, y), level->getRoom(0, y + 1));
            EXPECT_EQ(level->getRoom(0, y)->roomType, Room::BIT_TALL | Room::BIT_RIGHT | Room::BIT_RIGHT_2);
        }
        EXPECT_TRUE(level->isExitReachable()) << seed;
    }
    // The stages are drawn from more than one room each.
    EXPECT_GT(uids.size(), 6u);
}

// A world without arena rooms still gives the whole grid, each missing template counted once.
TEST_F(ArenaAndFinalTest, DenOfEvilWithoutRoomsKeepsBlankTemplates)
{
    RoomDatabase empty(true, folder / "none.json");
    generator.roomDatabase = &empty;
    const std::unique_ptr<Level> level = generator.generateDenOfEvil(entities, 0);
    const LeaveAtEnd leave { entities };
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(generator.lastMissingRooms, 25); // start, goal, 18 stages, 5 turns
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 6; ++y)
            EXPECT_NE(level->getRoom(x, y), nullptr) << x << "," << y;
    EXPECT_EQ(level->getRoom(1, 0), level->getRoom(2, 0));
    EXPECT_EQ(level->getRoom(7, 0), level->getRoom(7, 1));
}

// One shaft of three rooms under a cloudy sky: indestructible, the start on floor over the lift, no exit tile, the
// exit point from the goal fallback, and the lift's column clear up to its landing in the top room.
TEST_F(ArenaAndFinalTest, FinalLevelIsOneShaftWithItsStartOnFloor)
{
    for (int seed = 1; seed <= SEEDS; ++seed) {
        seedRandom(static_cast<std::uint32_t>(seed));
        entities.clear();
        const std::unique_ptr<Level> level = generator.generateFinalLevel(entities);
        const LeaveAtEnd leave { entities };
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(generator.lastMissingRooms, 0);
        EXPECT_EQ(level->levelType, FINAL_FIGHT);
        EXPECT_EQ(level->skyType, 3);
        EXPECT_FALSE(level->isIntermission);
        ASSERT_EQ(level->roomsX, 1);
        ASSERT_EQ(level->roomsY, 3);
        const int types[3] = { Room::BIT_DOWN, Room::BIT_UP | Room::BIT_DOWN, Room::BIT_UP };
        for (int y = 0; y < 3; ++y) {
            ASSERT_NE(level->getRoom(0, y), nullptr);
            EXPECT_EQ(level->getRoom(0, y)->roomType, types[y]);
            EXPECT_TRUE(level->getRoom(0, y)->isBrightSkyRoom);
        }

        ASSERT_EQ(level->entrances.size(), 1u);
        EXPECT_EQ(level->entrances[0], sf::Vector2i(23, 123));
        // Floor, not a one-way tile put under a start that seemed to float.
        EXPECT_EQ(level->getTile(23, 124)->type, Tile::SOLID);
        EXPECT_TRUE(level->isTileSolid(23, 124));
        EXPECT_EQ(level->exitX, static_cast<int>(-0.5 * level->roomWidth));
        EXPECT_EQ(level->exitY, static_cast<int>(-0.5 * level->roomHeight));
        int exits = 0;
        int destructible = 0;
        for (int x = 0; x < level->width; ++x) {
            for (int y = 0; y < level->height; ++y) {
                exits += level->getTile(x, y)->type == Tile::EXIT ? 1 : 0;
                destructible += level->getTile(x, y)->indestructible ? 0 : 1;
            }
        }
        EXPECT_EQ(exits, 0);
        EXPECT_EQ(destructible, 0);

        int row = 122;
        while (row >= 0 && !level->getTile(23, row)->platform && !level->isTileSolid(23, row))
            --row;
        ASSERT_GE(row, 0);
        EXPECT_TRUE(level->getTile(23, row)->platform) << "the lift's column is blocked at row " << row;
        EXPECT_LT(row, level->roomHeight);
    }
}

// The final fight has no exit tile and its exit point lies off the grid: the level data a server sends for it
// says there is no exit, and a joining client reads the floor instead of refusing it.
TEST_F(ArenaAndFinalTest, FinalLevelCrossesTheWireWithoutAnExit)
{
    seedRandom(1);
    const std::unique_ptr<Level> level = generator.generateFinalLevel(entities);
    const LeaveAtEnd leave { entities };
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->getTile(level->exitX, level->exitY), nullptr);
    const auto written = writeLevelData(*level);
    ASSERT_FALSE(written->overflowed());
    Level client(1, 1, 1, 1, 0);
    ASSERT_TRUE(client.deserializeTileData(*readerOf(*written)));
    EXPECT_EQ(client.width, level->width);
    EXPECT_EQ(client.height, level->height);
    EXPECT_EQ(client.entrances, level->entrances);
    EXPECT_EQ(client.exitX, -1);
    EXPECT_EQ(client.exitY, -1);
}

// Floor 12 and every floor after it is the final fight.
TEST_F(ArenaAndFinalTest, FloorsFromTwelveOnAreTheFinalFight)
{
    for (int32_t floor : { 12, 13, 40 }) {
        const std::unique_ptr<Level> level = generator.generateNextLevel(entities, floor);
        const LeaveAtEnd leave { entities };
        ASSERT_NE(level, nullptr) << floor;
        EXPECT_EQ(level->levelType, FINAL_FIGHT) << floor;
        EXPECT_EQ(level->entrances.front(), sf::Vector2i(23, 123)) << floor;
    }
}

} // namespace
