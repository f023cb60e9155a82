// The factory branch floors: the passages between its rows, and whole floors of the built-in world over a
// sweep of seeds.
#include "base/Log.h"
#include "base/Random.h"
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
#include <vector>

namespace {

class FactoryFloorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    // A branch floor below the given floor from the seed, drawn as the engine draws it.
    static std::unique_ptr<Level> branchFloor(
        LevelGenerator& generator, LevelGenerator::EntityList& entities, int32_t floor, uint32_t s)
    {
        generator.roomDatabase = &builtInWorld();
        seedRandom(s);
        generator.seed(s);
        return generator.generateBranchLevel(entities, floor);
    }
};

// The passages from scripted draws: row 1 only by parity, rows 2 and 3 avoiding the column above them (row 2
// the one row 0 drew), and after ten draws the last one standing even when it is the avoided column.
TEST_F(FactoryFloorTest, PassagesAvoidTheColumnAboveAndTheLastDrawStands)
{
    struct Case {
        const char* name;
        std::vector<int32_t> draws; // repeated from the start when used up
        std::vector<int> passages;
        int drawsMade;
    };
    const Case cases[] = {
        { "plain", { 7, 4, 13, 21 }, { 2, 1, 3, 1, 2 }, 4 },
        { "row 2 may take row 1's column, never row 0's", { 2, 5, 7, 3, 8, 4 }, { 2, 3, 3, 4, 2 }, 6 },
        { "ten draws of the avoided column", { 10 }, { 0, 1, 0, 0, 2 }, 22 },
    };
    for (const Case& c : cases) {
        std::size_t next = 0;
        int made = 0;
        const std::vector<int> passages = LevelGenerator::drawFactoryPassages([&] {
            ++made;
            return c.draws[next++ % c.draws.size()];
        });
        EXPECT_EQ(passages, c.passages) << c.name;
        EXPECT_EQ(made, c.drawsMade) << c.name;
    }
}

// Every passage list the draws can give, each with the book pedestal room added as a floor adds it: the world
// stores a room of every type these layouts ask for (the rare ones included: both passages of a middle row in
// the same end column, a pedestal room joined to a top-row end that leads down).
TEST_F(FactoryFloorTest, EveryTypeTheFloorsCanAskForIsStored)
{
    std::set<int> asked;
    for (int row0 = 0; row0 < 5; ++row0) {
        for (const int row1 : { 1, 3 }) {
            for (int row2 = 0; row2 < 5; ++row2) {
                for (int row3 = 0; row3 < 5; ++row3) {
                    for (uint32_t s = 1; s <= 6; ++s) {
                        LevelGenerator generator;
                        generator.roomDatabase = &builtInWorld();
                        generator.seed(s * 7919u + static_cast<uint32_t>(row0 * 125 + row2 * 25 + row3));
                        LevelGenerator::RoomLayout layout
                            = LevelGenerator::layFactoryRooms({ row0, row1, row2, row3, 2 });
                        generator.addSpellbookRooms(layout, BRANCH_FOUR, 1, { 2, 0 }, { 2, 4 });
                        asked.insert(layout.types.begin(), layout.types.end());
                    }
                }
            }
        }
    }
    for (const int type : { 11, 14, 2061, 18436, 18433, 16385, 16388 }) {
        EXPECT_EQ(asked.count(type), 1u) << type << " is never asked for";
    }
    for (const int type : asked) {
        EXPECT_FALSE(
            builtInWorld().getAct(BRANCH_FOUR).count(type) == 0 || builtInWorld().getAct(BRANCH_FOUR).at(type).empty())
            << "no room of type " << type;
    }
}

// Whole floors: the corridor rows and their passages, the arena under the fixed exit, the start at the top,
// every room found in the world, the way from the start to the exit, and chests enough.
TEST_F(FactoryFloorTest, SeedSweepKeepsTheLayoutExitAndRooms)
{
    ASSERT_GT(builtInWorld().countRoomsInAct(BRANCH_FOUR), 0);
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    int pedestals = 0;
    for (int32_t floor = 9; floor <= 11; ++floor) {
        for (uint32_t s = 1; s <= 100; ++s) {
            const std::string where = "floor " + std::to_string(floor) + " seed " + std::to_string(s);
            LevelGenerator generator;
            LevelGenerator::EntityList entities;
            const std::unique_ptr<Level> level = branchFloor(generator, entities, floor, s);
            ASSERT_NE(level, nullptr) << where;
            EXPECT_EQ(level->levelType, BRANCH_FOUR);
            EXPECT_TRUE(level->isBranch && level->harmfulFluid) << where;
            ASSERT_EQ(level->roomsX, 5);
            ASSERT_EQ(level->roomsY, 5);
            EXPECT_EQ(generator.lastMissingRooms, 0) << where;

            // The cells' exits and flags, read from the rooms the world gave.
            int types[5][5] {};
            int chests = 0;
            int lifts = 0;
            for (int x = 0; x < 5; ++x) {
                for (int y = 0; y < 5; ++y) {
                    const Room* room = level->getRoom(x, y);
                    ASSERT_NE(room, nullptr) << where;
                    types[x][y] = room->roomType;
                    if ((room->roomType & Room::BIT_BOOK_PEDESTAL) != 0) {
                        ++pedestals;
                        EXPECT_FALSE(x == 2 && (y == 0 || y == 4)) << where;
                    }
                    for (const EntityLocation& location : room->entityLocations) {
                        chests += location.type == "Chest" ? 1 : 0;
                        // A sump's ferry and its blockers are platforms too, but no lifts.
                        const EntityVariable* kind = location.findVariable("platformType");
                        lifts += location.type == "Platform" && kind != nullptr && kind->getInt() == 1 ? 1 : 0;
                    }
                }
            }
            EXPECT_GE(chests, 3) << where;
            EXPECT_EQ(lifts, 2) << where << ": the arena's two lifts and no others";
            const auto has = [&](int x, int y, int bit) { return (types[x][y] & bit) != 0; };
            int downFromRow0 = -1;
            for (int x = 0; x < 5; ++x) {
                EXPECT_TRUE(has(x, 0, Room::BIT_RUINS)) << where;
                EXPECT_FALSE(has(x, 0, Room::BIT_UP)) << where;
                if (has(x, 0, Room::BIT_DOWN)) {
                    EXPECT_EQ(downFromRow0, -1) << where;
                    downFromRow0 = x;
                }
            }
            EXPECT_TRUE(downFromRow0 == 1 || downFromRow0 == 3) << where << ": " << downFromRow0;
            EXPECT_TRUE(has(2, 0, Room::BIT_LEFT) && has(2, 0, Room::BIT_RIGHT)) << where;
            for (int y = 1; y < 5; ++y) {
                int ups = 0;
                for (int x = 0; x < 5; ++x) {
                    // A corridor over the whole row, its ends closed.
                    EXPECT_EQ(has(x, y, Room::BIT_LEFT), x > 0) << where << " cell " << x << "," << y;
                    EXPECT_EQ(has(x, y, Room::BIT_RIGHT), x < 4) << where << " cell " << x << "," << y;
                    if (has(x, y, Room::BIT_UP)) {
                        ++ups;
                        EXPECT_TRUE(has(x, y - 1, Room::BIT_DOWN)) << where;
                    }
                    EXPECT_EQ(has(x, y, Room::BIT_ARENA_STAGE_1), y == 4) << where;
                    EXPECT_FALSE(has(x, y, Room::BIT_RUINS)) << where;
                }
                EXPECT_EQ(ups, 1) << where << " row " << y;
            }
            EXPECT_TRUE(has(1, 4, Room::BIT_ARENA_STAGE_2) && has(3, 4, Room::BIT_ARENA_STAGE_3)) << where;
            EXPECT_EQ(types[2][4], 32775) << where;

            // The start in the top middle cell, the exit on its fixed tile in the arena's cell, joined over
            // free tiles; the tiles the fallen guardian changes lie open in the same cell.
            ASSERT_EQ(level->entrances.size(), 1u);
            const sf::Vector2i start = level->entrances.front();
            EXPECT_EQ(start.x / level->roomWidth, 2) << where;
            EXPECT_EQ(start.y / level->roomHeight, 0) << where;
            EXPECT_TRUE(level->isExitReachable()) << where;
            EXPECT_EQ(level->exitX, 33);
            EXPECT_EQ(level->exitY, 67);
            EXPECT_EQ(level->getTile(33, 67)->type, Tile::EXIT) << where;
            EXPECT_EQ(level->getTile(33, 68)->type, Tile::SOLID) << where;
            for (const auto& [x, y] : { std::pair { 30, 66 }, { 30, 67 }, { 29, 72 }, { 30, 72 } }) {
                EXPECT_FALSE(level->isTileSolid(x, y)) << where << " tile " << x << "," << y;
            }
            EXPECT_TRUE(level->isTileSolid(30, 68)) << where;

            // The bottom row's floors cannot be dug through.
            for (int y = level->height - level->roomHeight; y <= level->height - 2; ++y) {
                for (int x = 1; x <= level->width - 2; ++x) {
                    const Tile* tile = level->getTile(x, y);
                    if (tile->type == Tile::SOLID && level->getTile(x, y - 1)->type != Tile::SOLID) {
                        EXPECT_TRUE(tile->indestructible) << where << " tile " << x << "," << y;
                    }
                }
            }
            releaseEntities(entities);
        }
    }
    EXPECT_GT(pedestals, 100) << "the floors hold a book pedestal room where one fits";
    Log::reportingLevel = previousLevel;
}

TEST_F(FactoryFloorTest, SameSeedSameFloor)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    const auto hashOf = [](uint32_t s) {
        LevelGenerator generator;
        LevelGenerator::EntityList entities;
        const std::unique_ptr<Level> level = branchFloor(generator, entities, 10, s);
        const uint64_t hash = hashFloor(*level);
        releaseEntities(entities);
        return hash;
    };
    EXPECT_EQ(hashOf(21), hashOf(21));
    EXPECT_NE(hashOf(21), hashOf(22));
    Log::reportingLevel = previousLevel;
}

} // namespace
