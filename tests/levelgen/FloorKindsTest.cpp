// Every kind of floor built from seeds over the built-in world the build wrote, as the levelgen tool builds
// them: each is made, misses no room, keeps its rules, fits its level message and repeats from its seed.

#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

class FloorKindsTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ResourceManager::setBuiltInRoomDatabase(world);
        generator.roomDatabase = world.get();
        previousLevel = Log::reportingLevel;
        Log::reportingLevel = L_WARNING;
    }
    void TearDown() override
    {
        Log::reportingLevel = previousLevel;
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        TempFolderTest::TearDown();
    }

    std::shared_ptr<RoomDatabase> world;
    LevelGenerator generator;
    int previousLevel = 0;
};

// The kinds swept, with the floor each is built on (-1: its default) and the seeds it gets.
struct Row {
    const char* kind;
    int floor;
    int seeds;
};
const Row ROWS[] = { { "main", 0, 8 }, { "main", 4, 8 }, { "main", 8, 8 }, { "islands", 9, 12 }, { "islands", 11, 8 },
    { "final", -1, 10 }, { "final", 12, 4 }, { "tutorial", -1, 4 }, { "camp", -1, 6 }, { "intermission-0", -1, 2 },
    { "intermission-1", -1, 2 }, { "intermission-2", -1, 2 }, { "intermission-3", -1, 2 }, { "intermission-4", -1, 2 },
    { "intermission-5", -1, 2 }, { "intermission-6", -1, 2 }, { "intermission-7", -1, 2 }, { "intermission-8", -1, 2 },
    { "intermission-9", -1, 2 }, { "intermission-10", -1, 2 }, { "intermission-11", -1, 2 },
    { "intermission-12", -1, 2 }, { "intermission-13", -1, 2 }, { "intermission-14", -1, 2 }, { "arena", -1, 10 },
    { "arena", 7, 4 }, { "ruins", 0, 12 }, { "ruins", 2, 8 }, { "forest", 3, 12 }, { "forest", 5, 8 },
    { "tower", 6, 12 }, { "tower", 8, 8 }, { "factory", 9, 12 }, { "factory", 14, 8 } };

TEST_F(FloorKindsTest, TheTableCoversEveryKindAndTheFloorsPickTheirKind)
{
    std::set<std::string> swept;
    for (const Row& row : ROWS) {
        swept.insert(row.kind);
    }
    for (const FloorKind& kind : floorKinds()) {
        EXPECT_EQ(swept.count(kind.name), 1u) << kind.name << " is not swept";
    }
    const std::pair<int, const char*> floors[]
        = { { 0, "main" }, { 8, "main" }, { 9, "islands" }, { 11, "islands" }, { 12, "final" }, { 40, "final" } };
    for (const auto& [floor, name] : floors) {
        ASSERT_NE(floorKindOfFloor(floor), nullptr) << floor;
        EXPECT_EQ(floorKindOfFloor(floor)->name, name) << floor;
    }
    EXPECT_EQ(floorKindOfFloor(-1), nullptr);
}

// The sweep the tool prints, kind by kind; the line of each kind is written out for the record (the largest
// level message among them).
TEST_F(FloorKindsTest, EveryKindBuildsSoundFloorsWithEveryRoomAndAMessageThatFits)
{
    int first = 1;
    for (const Row& row : ROWS) {
        const FloorKind* kind = findFloorKind(row.kind);
        ASSERT_NE(kind, nullptr) << row.kind;
        LevelGenerator run;
        run.roomDatabase = world.get();
        const FloorSweep sweep = sweepFloorKind(run, *kind, row.floor, first, row.seeds);
        first += row.seeds;
        std::cout << sweep.json() << '\n';
        EXPECT_EQ(sweep.failures, 0) << sweep.json();
        EXPECT_EQ(sweep.missingRooms, 0) << sweep.json();
        EXPECT_GT(sweep.largestMessageBytes, 0) << sweep.json();
        EXPECT_LE(sweep.largestMessageBytes, Level::LEVEL_MESSAGE_CAPACITY) << sweep.json();
    }
}

// Two generators fresh from the same run state build the same floor from the same seed, whatever kind.
TEST_F(FloorKindsTest, TheSameSeedGivesTheSameFloor)
{
    for (const FloorKind& kind : floorKinds()) {
        for (const std::uint32_t seed : { 3u, 90210u }) {
            LevelGenerator one;
            one.roomDatabase = world.get();
            LevelGenerator two = one;
            FloorBuild a = buildFloorKind(one, kind, -1, seed);
            FloorBuild b = buildFloorKind(two, kind, -1, seed);
            EXPECT_NE(a.level, nullptr) << kind.name;
            if (!a.level || !b.level) {
                continue;
            }
            EXPECT_EQ(hashFloor(*a.level), hashFloor(*b.level)) << kind.name << " seed " << seed;
            EXPECT_EQ(a.messageBytes, b.messageBytes) << kind.name;
        }
    }
}

// The checks themselves: a floor that was not made, a room the world lacks, and an exit walled off from the start.
TEST_F(FloorKindsTest, TheChecksNameAMissingFloorAMissingRoomAndAnExitOutOfReach)
{
    const FloorKind& ruins = *findFloorKind("ruins");
    FloorBuild nothing;
    EXPECT_EQ(checkFloorKind(generator, ruins, nothing), std::vector<std::string> { "the floor was not made" });

    // An empty built-in world: the intermission asks for its room and finds none.
    auto empty = std::make_shared<RoomDatabase>(true, "nothing.json");
    ResourceManager::setBuiltInRoomDatabase(empty);
    LevelGenerator bare;
    bare.roomDatabase = empty.get();
    FloorBuild stop = buildFloorKind(bare, *findFloorKind("intermission-3"), -1, 1);
    EXPECT_EQ(stop.missingRooms, 1);
    const std::vector<std::string> problems = checkFloorKind(bare, *findFloorKind("intermission-3"), stop);
    EXPECT_NE(std::find(problems.begin(), problems.end(), "1 rooms were missing from the world"), problems.end());
    ResourceManager::setBuiltInRoomDatabase(world);

    // A closed room with its start on the left and its exit on the right, both on the floor, then a wall between
    // them.
    FloorBuild walled;
    walled.level = std::make_unique<Level>(1, 1, 12, 8, BRANCH_ONE);
    Level& level = *walled.level;
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const bool border = x == 0 || y == 0 || x == level.width - 1 || y == level.height - 1;
            level.getTile(x, y)->type = border ? Tile::SOLID : 0;
        }
    }
    level.generateCollisionFlags(0, 0, level.width - 1, level.height - 1);
    level.entrances = { { 2, 6 } };
    level.exitX = 9;
    level.exitY = 6;
    walled.messageBytes = levelMessageBytes(level);
    EXPECT_TRUE(checkFloorKind(generator, ruins, walled).empty());
    for (int y = 1; y < level.height - 1; ++y) {
        level.getTile(6, y)->type = Tile::SOLID;
    }
    level.generateCollisionFlags(0, 0, level.width - 1, level.height - 1);
    EXPECT_EQ(checkFloorKind(generator, ruins, walled),
        std::vector<std::string> { "the exit cannot be reached from the start" });
    // The same level needs no way through as a kind without an exit tile.
    EXPECT_TRUE(checkFloorKind(generator, *findFloorKind("intermission-3"), walled).empty());
}

// A floor drawn in text, one string per tile row: '#' rock, '=' a one-way platform, 'S' the start, 'G' the exit.
FloorBuild drawnFloor(const std::vector<std::string>& rows, int act)
{
    FloorBuild build;
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    build.level = std::make_unique<Level>(1, 1, width, height, act);
    Level& level = *build.level;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            level.getTile(x, y)->type = c == '#' ? Tile::SOLID : c == '=' ? Tile::PLATFORM : 0;
            if (c == 'S') {
                level.entrances = { { x, y } };
            } else if (c == 'G') {
                level.exitX = x;
                level.exitY = y;
            }
        }
    }
    level.generateCollisionFlags(0, 0, width - 1, height - 1);
    build.messageBytes = levelMessageBytes(level);
    return build;
}

// The exit must be reached as the player moves, falling when nothing holds it up: open air between the start
// and the exit is no way there. An exit high on a ledge is out of reach until steps lead up to it; islands in
// the sky are joined by the teleporter ring alone.
TEST_F(FloorKindsTest, TheExitMustBeReachedOnFootOrThroughTheTeleporters)
{
    const FloorKind& ruins = *findFloorKind("ruins");
    const std::vector<std::string> ledge {
        "################",
        "#              #",
        "#              #",
        "#              #",
        "#         G    #",
        "#        ####  #",
        "#              #",
        "#              #",
        "#              #",
        "#              #",
        "# S            #",
        "################",
    };
    const std::vector<std::string> unreachable { "the exit cannot be reached from the start" };
    EXPECT_EQ(checkFloorKind(generator, ruins, drawnFloor(ledge, BRANCH_ONE)), unreachable);
    std::vector<std::string> steps = ledge;
    steps[7] = "#      ==      #";
    steps[9] = "#    ==        #";
    EXPECT_TRUE(checkFloorKind(generator, ruins, drawnFloor(steps, BRANCH_ONE)).empty());

    // Two islands in the sky, the start on one and the exit on the other.
    const FloorKind& islands = *findFloorKind("islands");
    const std::vector<std::string> sky {
        "                              ",
        "                              ",
        "                              ",
        "                              ",
        "                              ",
        "                              ",
        "   S                 G        ",
        "  #####             #####     ",
        "   ###               ###      ",
        "                              ",
        "                              ",
        "                              ",
    };
    generator.lastTeleporters.clear();
    EXPECT_EQ(checkFloorKind(generator, islands, drawnFloor(sky, ACT_FOUR)), unreachable);
    // A teleporter at the first island's right end (16 x 32 pixels standing on its ground) puts the traveller
    // over the second island, from where it falls onto the ground and walks to the exit.
    generator.lastTeleporters.push_back({ 0, 1, sf::Vector2f(5 * 16.f, 5 * 16.f), sf::Vector2f(20 * 16.f, 3 * 16.f) });
    EXPECT_TRUE(checkFloorKind(generator, islands, drawnFloor(sky, ACT_FOUR)).empty());
    // The same teleporter leading into the sky below the islands reaches nothing.
    generator.lastTeleporters.back().destination = sf::Vector2f(12 * 16.f, 3 * 16.f);
    EXPECT_EQ(checkFloorKind(generator, islands, drawnFloor(sky, ACT_FOUR)), unreachable);
}

// What a floor could not make is counted by kind, once for each request and record of it. Checked on the kinds the
// kind table has no make function for: every generator request of such a kind and
// every record of it in the floor's rooms gives nothing. The secret rooms' walls, the generator's own records,
// are left out of the check.
TEST_F(FloorKindsTest, AFloorCountsEveryRequestAndRecordOfAnUnbuiltKind)
{
    struct Case {
        const char* kind;
        int floor;
        std::uint32_t seed;
    };
    for (const Case c : { Case { "main", 1, 5 }, Case { "islands", 9, 6 }, Case { "ruins", 0, 7 },
             Case { "tutorial", -1, 8 }, Case { "camp", -1, 9 }, Case { "arena", -1, 10 } }) {
        LevelGenerator run;
        run.roomDatabase = world.get();
        const FloorBuild build = buildFloorKind(run, *findFloorKind(c.kind), c.floor, c.seed);
        ASSERT_NE(build.level, nullptr) << c.kind;
        const Level& level = *build.level;
        std::map<std::string, int> expected;
        for (const LevelGenerator::Placement& placement : run.placements) {
            ++expected[entityTypeIdentifier(static_cast<int>(placement.type))];
        }
        for (int y = 0; y < level.roomsY; ++y) {
            for (int x = 0; x < level.roomsX; ++x) {
                const Room* room = level.getRoom(x, y);
                if (room == nullptr || room->gridX != x || room->gridY != y) {
                    continue;
                }
                for (const EntityLocation& record : room->entityLocations) {
                    ++expected[record.type == "HoverTextTrigger" ? std::string("Trigger") : record.type];
                }
            }
        }
        for (int value = 0; value < 256; ++value) {
            const auto type = static_cast<EntityType>(value);
            if (!isAssignedEntityType(value) || EntityFactory::getKind(type).make != nullptr
                || type == EntityType::BREAKABLE_WALL) {
                continue;
            }
            const std::string identifier = entityTypeIdentifier(value);
            const auto counted = build.unmade.find(identifier);
            EXPECT_EQ(counted == build.unmade.end() ? 0 : counted->second, expected[identifier])
                << identifier << " on " << c.kind;
        }
    }
}

} // namespace
