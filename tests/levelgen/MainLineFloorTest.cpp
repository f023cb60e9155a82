/*
 * Tests the main line's floors 0 to 8 from single layout steps up to whole generated floors. The
 * early tests run a step alone on a small hand-made layout or level, where the expected cells can
 * be counted by hand. The sweeps then build floors of the built-in world from many seeds and pass
 * them to the floor checker, which returns a list of problems that must be empty. Tests that
 * change the static log level keep the old value and put it back at the end. Entities made for a
 * floor are released before the next floor is built.
 */
#include "PopulationFixture.h"
#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"
#include "objects/FallingDoor.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Layout = LevelGenerator::RoomLayout;
using Area = LevelGenerator::LayoutArea;

class MainLineFloorTest : public TempFolderTest {
protected:
    // Runs once before the first test of the suite: the identifiers and the kinds are
    // process-wide, and the whole-floor tests below build their entities from them.
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
};

// Step 1: the grid and the area of each floor, with start and goal inside it and never next to each other.
TEST_F(MainLineFloorTest, EachFloorHasItsAreaStartAndGoal)
{
    struct Case {
        int32_t floor;
        int columns, xOff, yOff, aw, ah;
        int startX, startY, goalX, goalY; // -1: drawn
    };
    // Floor 1 as an example: on 8 columns its area covers columns 1 to 5 and rows 1 to 3, the
    // start is fixed to column 1 and the goal to column 5, while both rows are drawn. Floors 0 and
    // 2 fix the rows instead, and floor 2 runs upwards, from row 4 to row 0.
    const Case cases[] = { { 0, 8, 2, 0, 3, 4, -1, 0, -1, 3 }, { 1, 8, 1, 1, 5, 3, 1, -1, 5, -1 },
        { 2, 8, 2, 0, 3, 5, -1, 4, -1, 0 }, { 3, 8, 1, 2, 5, 3, 1, -1, 5, -1 }, { 5, 8, 1, 2, 5, 3, 1, -1, 5, -1 },
        { 6, 5, 0, 0, 5, 5, -1, 0, -1, 4 }, { 8, 5, 0, 0, 5, 5, -1, 0, -1, 4 } };
    for (const Case& c : cases) {
        for (uint32_t s = 1; s <= 40; ++s) {
            LevelGenerator generator;
            generator.seed(s);
            int columns = 0;
            // The act is the floor divided by three. The column count comes back through the last
            // argument, the rest in the returned area.
            const Area area = generator.chooseLayoutArea(c.floor, c.floor / 3, columns);
            ASSERT_EQ(columns, c.columns);
            ASSERT_EQ(area.xOff, c.xOff);
            ASSERT_EQ(area.yOff, c.yOff);
            ASSERT_EQ(area.aw, c.aw);
            ASSERT_EQ(area.ah, c.ah);
            for (const auto& [value, fixed] : { std::pair { area.start.x, c.startX }, { area.start.y, c.startY },
                     { area.goal.x, c.goalX }, { area.goal.y, c.goalY } }) {
                // A drawn coordinate has no single right value; the range check below covers it.
                if (fixed >= 0) {
                    EXPECT_EQ(value, fixed) << c.floor;
                }
            }
            for (const sf::Vector2i cell : { area.start, area.goal }) {
                EXPECT_TRUE(cell.x >= c.xOff && cell.x < c.xOff + c.aw && cell.y >= c.yOff && cell.y < c.yOff + c.ah);
            }
            // The distance is counted in steps along the grid and must be at least 3. Floor 0
            // reaches that by its rows alone, 0 and 3; floor 1 has 4 columns between the two.
            EXPECT_GT(std::abs(area.start.x - area.goal.x) + std::abs(area.start.y - area.goal.y), 2);
        }
    }
}

// Steps 4 to 6: the path joins start and goal; path and side rooms stay inside the area and within the room
// limit; in act 2 the path never goes down twice in a row.
TEST_F(MainLineFloorTest, PathAndSideRoomsStayInTheAreaAndTheLimit)
{
    for (int32_t floor = 0; floor <= 8; ++floor) {
        for (uint32_t s = 1; s <= 60; ++s) {
            LevelGenerator generator;
            generator.seed(s);
            int columns = 0;
            const int32_t act = floor / 3;
            const Area area = generator.chooseLayoutArea(floor, act, columns);
            Layout layout(columns, 5);
            const int pathRooms = generator.layMainPath(layout, area, act, floor);
            // A path of no rooms would leave start and goal unlinked, and the checks below would
            // have nothing to look at.
            ASSERT_GT(pathRooms, 0) << floor << " " << s;
            EXPECT_TRUE(layout.linked(area.start.x, area.start.y));
            EXPECT_TRUE(layout.linked(area.goal.x, area.goal.y));
            if (act == 2) {
                for (int x = 0; x < columns; ++x) {
                    for (int y = 0; y < 5; ++y) {
                        // A cell with both an upward and a downward exit is one the path enters
                        // from above and leaves below, which makes two descents in a row. The side
                        // rooms are added only after this check, so it judges the path alone.
                        const int both = Room::BIT_UP | Room::BIT_DOWN;
                        EXPECT_NE(layout.type(x, y) & both, both) << "down twice at " << x << "," << y;
                    }
                }
            }
            const int rooms = generator.addSideRooms(layout, area, act, floor, pathRooms);
            // The returned number includes the path's rooms. A path may by itself be longer than
            // the limit; then no side room may be added but the path stays, hence the larger of
            // the two.
            EXPECT_LE(rooms, std::max(pathRooms, generator.lastMaxRooms));
            int linked = 0;
            for (int x = 0; x < columns; ++x) {
                for (int y = 0; y < 5; ++y) {
                    if (layout.linked(x, y)) {
                        ++linked;
                        EXPECT_TRUE(
                            x >= area.xOff && x < area.xOff + area.aw && y >= area.yOff && y < area.yOff + area.ah);
                    }
                }
            }
            // The returned total must match the cells that are really linked, so a room counted
            // twice or linked without being counted fails here.
            EXPECT_EQ(linked, rooms);
        }
    }
    // The act-two limits grow with the floor: 7, 10 and 12 rooms.
    for (const auto& [floor, limit] : { std::pair { 3, 7 }, { 4, 10 }, { 5, 12 } }) {
        LevelGenerator generator;
        Layout layout(8, 5);
        // The layout is empty, so no side room has anything to hang on; the call is made only for
        // the limit that it leaves in lastMaxRooms.
        generator.addSideRooms(layout, Area { 1, 2, 5, 3 }, 1, floor, 0);
        EXPECT_EQ(generator.lastMaxRooms, limit);
    }
}

// Layouts in which a step can find nothing: each step ends and places nothing.
TEST_F(MainLineFloorTest, StepsThatFindNoPlaceEnd)
{
    LevelGenerator generator;
    // No room can be added in a one-cell area that holds no room yet.
    Layout lonely(8, 5);
    EXPECT_EQ(generator.addSideRooms(lonely, Area { 0, 0, 1, 1 }, 0, 0, 0), 0);

    // Every cell linked: no shop.
    Layout full(2, 1);
    // A link joins the given cell to the one a step away and marks both, so this one call fills
    // the 2 by 1 grid.
    full.link(0, 0, 1, 0);
    EXPECT_EQ(generator.addShopRoom(full), sf::Vector2i(-1, -1));

    // The only free cell lies beside a treasure room: neither a shop nor a treasure room fits.
    Layout crowded(3, 1);
    // This links cells 1 and 2 and leaves cell 0 as the only free one, with cell 1 as its only
    // neighbour.
    crowded.link(1, 0, 1, 0);
    crowded.type(1, 0) |= Room::BIT_TREASURE;
    EXPECT_EQ(generator.addShopRoom(crowded), sf::Vector2i(-1, -1));
    // The neighbour changes from a treasure room to a shop, keeping its exits, so that the
    // treasure step is refused by a shop just as the shop step was refused by a treasure room.
    crowded.type(1, 0) = (crowded.type(1, 0) & ~Room::BIT_TREASURE) | Room::BIT_SHOP;
    EXPECT_EQ(generator.addTreasureRoom(crowded, { 2, 0 }), sf::Vector2i(-1, -1));
    // A refused step must also leave the layout untouched, not only report that it found nothing.
    EXPECT_FALSE(crowded.linked(0, 0));
}

// On a 3 by 1 grid with cells 0 and 1 linked, cell 2 is the only place for a secret room and cell
// 1 its only neighbour. The flag put on cell 1 therefore decides alone whether a room is made.
TEST_F(MainLineFloorTest, SecretRoomsJoinAnOrdinaryNeighbourOnly)
{
    struct Case {
        const char* name;
        int neighbourFlags;
        int count;
        std::size_t made;
    };
    // The plain case asks for two rooms and gets one, since only one cell is free: the count is an
    // upper bound, not a promise.
    const Case cases[] = { { "plain", 0, 2, 1 }, { "none asked", 0, 0, 0 }, { "shop", Room::BIT_SHOP, 1, 0 },
        { "treasure", Room::BIT_TREASURE, 1, 0 }, { "sky", Room::BIT_BRIGHT_SKY, 1, 0 } };
    for (const Case& c : cases) {
        LevelGenerator generator;
        generator.seed(7);
        Layout layout(3, 1);
        layout.link(0, 0, 1, 0);
        layout.type(1, 0) |= c.neighbourFlags;
        const std::vector<sf::Vector2i> made = generator.addSecretRooms(layout, c.count);
        ASSERT_EQ(made.size(), c.made) << c.name;
        if (c.made == 1) {
            EXPECT_EQ(made.front(), sf::Vector2i(2, 0));
            // The secret marks are a flat list over the grid; with a single row the index is
            // simply the column.
            EXPECT_TRUE(layout.secret[2]);
            // The type must be exactly the left exit: the secret room opens to its neighbour and
            // nowhere else. The neighbour gets the matching right exit, so that the link holds
            // from both sides.
            EXPECT_EQ(layout.type(2, 0), Room::BIT_LEFT);
            EXPECT_NE(layout.type(1, 0) & Room::BIT_RIGHT, 0);
        }
    }
}

// The boss cell is never a room reached only through a secret room's breakable walls. A book pedestal room may
// hang on a secret room; floor 3's seed 6 does so with its largest room, which used to get the golem.
TEST_F(MainLineFloorTest, TheBossIsNeverBehindASecretRoom)
{
    // Four cells in a chain with the third one secret. The fourth is linked, but only through the
    // third, so the search from cell 0 stops before both and reports them as not reached.
    Layout layout(4, 1);
    layout.link(0, 0, 1, 0);
    layout.link(1, 0, 1, 0);
    layout.secret[2] = true;
    layout.link(2, 0, 1, 0);
    EXPECT_EQ(layout.reachedWithoutSecrets({ 0, 0 }), std::vector<bool>({ true, true, false, false }));

    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_WARNING;
    LevelGenerator generator;
    generator.roomDatabase = &builtInWorld();
    const FloorKind& main = *findFloorKind("main");
    // Floor 3 with seed 6, built whole and given to the same checks as a sweep.
    FloorBuild build = buildFloorKind(generator, main, 3, 6);
    ASSERT_NE(build.level, nullptr);
    const std::vector<std::string> problems = checkFloorKind(generator, main, build);
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    Log::reportingLevel = previousLevel;
}

// One room of 6 by 5 tiles is probed at one tile on each side. The probes keep away from the
// corners, because a corner belongs to two sides and would be solid as soon as either of them is
// closed.
TEST_F(MainLineFloorTest, BorderIsSolidOnTheClosedSides)
{
    struct Case {
        int32_t levelType;
        bool top, left, right, bottom;
    };
    // The second act leaves the top open, the third the top and the right, and the first branch
    // closes no side at all.
    const Case cases[] = { { ACT_ONE, true, true, true, true }, { ACT_TWO, false, true, true, true },
        { ACT_THREE, false, true, false, true }, { BRANCH_ONE, false, false, false, false } };
    for (const Case& c : cases) {
        Level level(1, 1, 6, 5, c.levelType);
        LevelGenerator().solidifyLevelBorder(level, c.levelType);
        EXPECT_EQ(level.getTile(2, 0)->type == Tile::SOLID, c.top) << c.levelType;
        EXPECT_EQ(level.getTile(0, 2)->type == Tile::SOLID, c.left) << c.levelType;
        EXPECT_EQ(level.getTile(5, 2)->type == Tile::SOLID, c.right) << c.levelType;
        EXPECT_EQ(level.getTile(2, 4)->type == Tile::SOLID, c.bottom) << c.levelType;
        // Closing the border must not reach into the room.
        EXPECT_NE(level.getTile(2, 2)->type, Tile::SOLID);
    }
}

// The offsets in the table count from the tile at (5, 4) that is passed to removeMushrooms. Index
// 100 clears itself and the two tiles to its right, index 102 itself and the two to its left, and
// index 104 only itself. In the closeground layer, 258 takes three tiles of the row below along,
// and 291 takes two to the left and one above left. Index 99 clears nothing.
TEST_F(MainLineFloorTest, MushroomPiecesAroundATileAreCleared)
{
    struct Case {
        bool foreground;
        int16_t index;
        std::vector<std::pair<int, int>> cleared;
    };
    const Case cases[]
        = { { true, 100, { { 0, 0 }, { 1, 0 }, { 2, 0 } } }, { true, 102, { { -2, 0 }, { -1, 0 }, { 0, 0 } } },
              { true, 104, { { 0, 0 } } }, { false, 258, { { 0, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } } },
              { false, 291, { { -1, -1 }, { -2, 0 }, { -1, 0 }, { 0, 0 } } }, { true, 99, {} } };
    for (const Case& c : cases) {
        // The whole layer is filled with the one index, so a tile cleared outside the expected
        // shape cannot go unnoticed.
        Level level(1, 1, 10, 8, ACT_ONE);
        for (int x = 0; x < 10; ++x) {
            for (int y = 0; y < 8; ++y) {
                (c.foreground ? level.getTile(x, y)->foreground : level.getTile(x, y)->closeground) = c.index;
            }
        }
        LevelGenerator::removeMushrooms(level, 5, 4);
        int clearedCount = 0;
        for (int x = 0; x < 10; ++x) {
            for (int y = 0; y < 8; ++y) {
                const Tile* tile = level.getTile(x, y);
                const bool cleared = (c.foreground ? tile->foreground : tile->closeground) == -1;
                clearedCount += cleared ? 1 : 0;
                if (cleared) {
                    EXPECT_NE(
                        std::find(c.cleared.begin(), c.cleared.end(), std::pair { x - 5, y - 4 }), c.cleared.end())
                        << c.index << " cleared " << x << "," << y;
                }
            }
        }
        // Each cleared tile was found in the list, and the number of cleared tiles equals the
        // length of the list, so together the two checks prove that the shapes are the same.
        EXPECT_EQ(clearedCount, static_cast<int>(c.cleared.size())) << c.index;
    }
    // The top row and the left column are left alone.
    Level level(1, 1, 10, 8, ACT_ONE);
    level.getTile(0, 3)->foreground = 103;
    LevelGenerator::removeMushrooms(level, 0, 3);
    EXPECT_EQ(level.getTile(0, 3)->foreground, 103);
}

// Two rooms, one above the other: an open room, and below it a rock room with one free shaft that leads up
// into it from a single ground tile at (5, 14).
void buildShaftLevel(Level& level)
{
    // Both rooms are set before their tiles are copied into the level grid, and the collision
    // flags come last because they are worked out from those tiles. In the lower room column 5 is
    // free in rows 0 to 6 and row 7 is rock; 8 rows further down in the level that makes (5, 14)
    // the free tile that stands on ground.
    level.setRoom(0, 0, std::make_unique<Room>(0, Room::BIT_DOWN, 1, 1, 12, 8));
    auto shaft = std::make_unique<Room>(0, Room::BIT_UP, 1, 1, 12, 8);
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 8; ++y) {
            shaft->getTile(x, y)->type = (x == 5 && y <= 6) ? Tile::EMPTY : Tile::SOLID;
        }
    }
    level.setRoom(0, 1, std::move(shaft));
    level.copyRoomTiles(0, 0);
    level.copyRoomTiles(0, 1);
    level.generateAllCollisionFlags();
}

// The start goes into the lower room, cell (0, 1), and the goal into the upper one, cell (0, 0).
// When the only ground tile is free, it becomes the start. When something stands there, the middle
// of the room is taken, column 12 / 2 = 6 and row 8 + 8 / 2 = 12, even though that tile is rock in
// this room.
TEST_F(MainLineFloorTest, StartFallsBackToTheRoomCentreWhenItsGroundIsTaken)
{
    for (const bool occupied : { false, true }) {
        Level level(1, 2, 12, 8, ACT_ONE);
        buildShaftLevel(level);
        LevelGenerator::EntityList entities;
        level.setEntities(&entities);
        if (occupied) {
            // The trap stands 3 pixels off the tile's edge: x is 83, which still divides down to
            // column 5, and y is 224, which is row 14.
            std::shared_ptr<Entity> trap
                = std::make_shared<TestEntity>(EntityType::BOULDER_TRAP, 5 * 16.f + 3.f, 14 * 16.f);
            level.addEntity(trap);
        }
        LevelGenerator generator;
        generator.addStartAndGoal(level, 0, 1, 0, 0);
        ASSERT_EQ(level.entrances.size(), 1u);
        EXPECT_EQ(level.entrances.front(), occupied ? sf::Vector2i(6, 12) : sf::Vector2i(5, 14));
        EXPECT_EQ(logContains("Unable to find valid start position!"), occupied);
        // Whichever way the start was chosen, its tile is turned into the entrance, so the
        // fallback leaves no start inside solid rock.
        EXPECT_EQ(level.getTile(level.entrances.front().x, level.entrances.front().y)->type, Tile::ENTRANCE);
        EXPECT_EQ(level.getTile(level.exitX, level.exitY)->type, Tile::EXIT);
        // Rows below 8 belong to the upper room, the goal's cell.
        EXPECT_LT(level.exitY, 8);
        releaseEntities(entities);
    }
}

// A level type's fixed start is taken only when it lies on the grid.
TEST_F(MainLineFloorTest, FixedStartOutsideTheGridIsNotTaken)
{
    Level level(1, 2, 12, 8, FINAL_FIGHT);
    buildShaftLevel(level);
    LevelGenerator::EntityList entities;
    level.setEntities(&entities);
    LevelGenerator().addStartAndGoal(level, 0, 1, 0, 0);
    ASSERT_EQ(level.entrances.size(), 1u);
    // The refused fixed start ends in the same fallback as above, the middle of the start room,
    // and not on the free ground at (5, 14).
    EXPECT_EQ(level.entrances.front(), sf::Vector2i(6, 12));
    EXPECT_TRUE(logContains("lies outside the 12 x 16 grid"));
    EXPECT_NE(level.getTile(level.exitX, level.exitY)->type, Tile::EXIT); // the final fight has no exit tile
}

// A world whose rooms are all rock: no floor has a way to its exit. The generator tries a bounded number of
// seeds, then keeps the last floor with an ERROR line instead of trying for ever.
TEST_F(MainLineFloorTest, RegenerationIsBoundedWhenNoFloorCanBeReached)
{
    RoomDatabase rock(true, "rock.json");
    std::vector<int> types;
    // Every combination of the four exit bits gets a room.
    for (int t = 0; t < 16; ++t) {
        types.push_back(t);
    }
    // These are 256 and 512, each with a single exit bit, 1 or 4, added.
    for (int t : { 257, 260, 513, 516 }) {
        types.push_back(t);
    }
    for (int t : types) {
        std::unique_ptr<Room> room = rock.createNewRoomOfType(0, t, 1, 1);
        for (int x = 0; x < room->width; ++x) {
            for (int y = 0; y < room->height; ++y) {
                room->setTileLayerIndex(x, y, 16, Level::LAYER_MIDGROUND);
            }
        }
        ASSERT_TRUE(rock.saveRoom(*room)) << rock.getLastError();
    }
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_INFO;
    LevelGenerator generator;
    generator.roomDatabase = &rock;
    LevelGenerator::EntityList entities;
    const std::unique_ptr<Level> level = generator.generateLevel(entities, 0, 0, 5);
    Log::reportingLevel = previousLevel;
    ASSERT_NE(level, nullptr);
    // The counter holds the repeats only. The first attempt is not one of them, so a run that uses
    // up every attempt ends one below the maximum.
    EXPECT_EQ(generator.lastRegenerations, LevelGenerator::MAX_LEVEL_ATTEMPTS - 1);
    EXPECT_TRUE(logContains("keeping the last floor as it is"));
    releaseEntities(entities);
}

// The built-in world over many seeds of every main-line floor: every floor keeps its rules, every room type
// asked for exists.
TEST_F(MainLineFloorTest, SeedSweepKeepsTheRulesOnEveryFloor)
{
    // An empty database would make the sweep meaningless, so the test stops here if the world
    // holds no rooms.
    ASSERT_GT(builtInWorld().countAllRooms(), 0);
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_WARNING;
    for (int32_t floor = 0; floor <= 8; ++floor) {
        int regenerations = 0;
        int branchEntrances = 0;
        for (uint32_t s = 1; s <= 100; ++s) {
            LevelGenerator generator;
            generator.roomDatabase = &builtInWorld();
            generator.seed(s);
            LevelGenerator::EntityList entities;
            const std::unique_ptr<Level> level = generator.generateNextLevel(entities, floor);
            ASSERT_NE(level, nullptr);
            const std::vector<std::string> problems = checkMainLineFloor(generator, *level);
            EXPECT_TRUE(problems.empty()) << "floor " << floor << " seed " << s << ": " << problems.front();
            EXPECT_EQ(generator.lastMissingRooms, 0) << "floor " << floor << " seed " << s;
            // Summed over the 100 seeds of a floor: the limit below allows fewer than one repeat
            // for every two floors on average.
            regenerations += generator.lastRegenerations;
            if (level->branchExitX >= 0) {
                ++branchEntrances;
                // The grid column is brought back to a column inside its room. The entrance must
                // keep two tiles from either side of the room; in a room 12 tiles wide that means
                // columns 2 to 9.
                const int column = level->branchExitX % level->roomWidth;
                EXPECT_TRUE(column >= 2 && column <= level->roomWidth - 3) << "floor " << floor << " seed " << s;
                EXPECT_EQ(level->getTile(level->branchExitX, level->branchExitY)->type, Tile::EXIT);
            }
            releaseEntities(entities);
        }
        EXPECT_LT(regenerations, 50) << "floor " << floor;
        const bool branchFloor = floor == 1 || floor == 4 || floor == 7;
        // The middle floor of each act must have a branch entrance in more than 90 of its 100
        // floors, which leaves room for the odd floor without one. The same comparison holds the
        // other floors to 90 or fewer.
        EXPECT_EQ(branchEntrances > 90, branchFloor) << "floor " << floor << ": " << branchEntrances;
    }
    Log::reportingLevel = previousLevel;
}

// The sweep's checker on a sound floor spoiled by hand: one chest too many (three less the champions), and a
// monster asked for beside the start (the request alone: nothing is made for it).
TEST_F(MainLineFloorTest, TheFloorCheckSeesTooManyChestsAndRequestsInTheStartBox)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    LevelGenerator generator;
    generator.roomDatabase = &builtInWorld();
    generator.seed(3);
    LevelGenerator::EntityList entities;
    const std::unique_ptr<Level> level = generator.generateNextLevel(entities, 2);
    Log::reportingLevel = previousLevel;
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(checkMainLineFloor(generator, *level).empty());
    // The checker runs again at each call, so every question is answered for the level and the
    // generator as they stand at that moment.
    auto has = [&](const std::string& problem) {
        const std::vector<std::string> problems = checkMainLineFloor(generator, *level);
        return std::find(problems.begin(), problems.end(), problem) != problems.end();
    };

    // The floor's own chests are set aside, so that the count below starts from none.
    for (const std::shared_ptr<Entity>& entity : *level->getEntities()) {
        // Dead entities no longer count for the checker, so there is no need to take them out of
        // the list.
        if (entity->type == EntityType::CHEST)
            entity->dead = true;
    }
    // A floor without any living chest still passes: the check sets an upper limit only.
    ASSERT_TRUE(checkMainLineFloor(generator, *level).empty());
    for (int i = 0; i < 2; ++i) {
        addMarker(*level, EntityType::CHEST, static_cast<float>(i * 16), 0.f);
    }
    // One champion lowers the limit from three chests to two, and the two chests just added fill
    // it exactly.
    generator.lastChampions = 1;
    EXPECT_FALSE(has("more chests than the floor may keep"));
    generator.lastChampions = 0;
    // Without a champion three chests are allowed. This is the third, the next one the fourth and
    // the first over the limit; marking that one dead brings the count back to three and the
    // problem goes away.
    addMarker(*level, EntityType::CHEST, 32.f, 0.f);
    const std::shared_ptr<Entity> fourth = addMarker(*level, EntityType::CHEST, 48.f, 0.f);
    EXPECT_TRUE(has("more chests than the floor may keep"));
    fourth->dead = true;
    EXPECT_FALSE(has("more chests than the floor may keep"));

    const sf::Vector2i start = level->entrances.front();
    LevelGenerator::Placement request;
    request.type = EntityType::GOBLIN;
    // Placements are given in pixels, 16 to a tile, so the request lies one tile to the right of
    // the start.
    request.x = static_cast<float>(start.x * 16 + 16);
    request.y = static_cast<float>(start.y * 16);
    request.monster = true;
    generator.placements.push_back(request);
    EXPECT_TRUE(has("a monster was asked for in the start box"));
    releaseEntities(entities);
}

// One generator through a run's nine main-line floors: every floor gets a boss, and no boss comes back while the
// act still has one that was not met (three floors, three bosses per act).
TEST_F(MainLineFloorTest, ARunMeetsEveryBossOfAnActBeforeAnyRepeats)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    for (uint32_t s = 1; s <= 20; ++s) {
        // One generator serves the whole run, since the record of bosses already met lives in it.
        // A new one for each floor would forget them.
        LevelGenerator generator;
        generator.roomDatabase = &builtInWorld();
        generator.seed(s);
        for (int32_t floor = 0; floor <= 8; ++floor) {
            const size_t before = generator.spawnedBosses.size();
            LevelGenerator::EntityList entities;
            const std::unique_ptr<Level> level = generator.generateNextLevel(entities, floor);
            ASSERT_NE(level, nullptr);
            // The record keeps each boss once, so its size grows only when the floor brought a
            // boss that was not in it yet. A repeated boss and a missing one both leave the size
            // as it was.
            EXPECT_EQ(generator.spawnedBosses.size(), before + 1) << "run " << s << " floor " << floor;
            releaseEntities(entities);
        }
    }
    Log::reportingLevel = previousLevel;
}

// The same seed gives the same floor, also on another thread whose shared generator was used meanwhile.
TEST_F(MainLineFloorTest, SameSeedSameFloorOnAnyThread)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_WARNING;
    // Each call starts from a new generator, so nothing can carry over from an earlier floor
    // except what is global. The hash is taken before the entities are released, while the floor
    // is still whole.
    auto hashOf = [](int32_t floor, uint32_t s) {
        LevelGenerator generator;
        generator.roomDatabase = &builtInWorld();
        generator.seed(s);
        LevelGenerator::EntityList entities;
        const std::unique_ptr<Level> level = generator.generateNextLevel(entities, floor);
        const uint64_t hash = hashFloor(*level);
        releaseEntities(entities);
        return hash;
    };
    for (const int32_t floor : { 0, 1, 4, 7, 8 }) {
        const uint64_t here = hashOf(floor, 11);
        uint64_t there = 0;
        std::thread other([&] {
            // Seeding and using the thread's shared generator puts it in a state that differs from
            // the main thread's. If any step of the floor drew from it instead of the generator's
            // own numbers, the two hashes would differ.
            seedRandom(12345);
            for (int i = 0; i < 17; ++i) {
                randomInt();
            }
            there = hashOf(floor, 11);
        });
        // The join comes before the comparison, because the other thread writes its result into a
        // local variable of this one.
        other.join();
        EXPECT_EQ(here, there) << floor;
        // Without this a hash that came out equal for every floor would pass the comparison above.
        EXPECT_NE(here, hashOf(floor, 12)) << floor;
    }
    Log::reportingLevel = previousLevel;
}

} // namespace

namespace {

// Traps near the start (2, 5), the goal (30, 5) and the branch entrance (18, 2) of a three-room floor.
TEST_F(MainLineFloorTest, TrapsThatWouldHurtArrivingPlayersAreRemoved)
{
    struct Case {
        const char* name;
        EntityType type;
        int x, y; // tile
        bool dead;
    };
    // With rooms 12 tiles wide, the start room covers columns 0 to 11 and the goal room columns 24
    // to 35. The blades go from those two rooms wherever they hang. The other cases come in pairs
    // on both sides of a limit: spikes 2 columns from the goal go and at 3 stay, a spike trap 1
    // column from the start goes and at 2 stays, a dart trap on the start's row goes at 3 columns
    // and stays at 4.
    const Case cases[] = { { "saw in the start room", EntityType::SAW_BLADE, 8, 2, true },
        { "axe in the goal room", EntityType::PENDULUM_AXE, 26, 6, true },
        { "saw in the middle room", EntityType::FIRE_SPINNER, 16, 3, false },
        { "spikes two from the goal", EntityType::SPIKES, 28, 7, true },
        { "spikes three from the goal", EntityType::SPIKES, 27, 5, false },
        { "spike trap beside the start", EntityType::SPIKE_TRAP, 3, 6, true },
        { "spike trap two from the start", EntityType::SPIKE_TRAP, 4, 5, false },
        { "spikes below the branch entrance", EntityType::SPIKES, 20, 3, true },
        { "spikes two rows below the branch entrance", EntityType::SPIKES, 18, 4, false },
        { "dart trap aimed along the start row", EntityType::DART_TRAP, 5, 5, true },
        { "dart trap further along", EntityType::DART_TRAP, 6, 5, false },
        { "dart trap on another row", EntityType::DART_TRAP, 4, 4, false } };
    Level level(3, 1, 12, 8, ACT_ONE);
    level.entrances = { { 2, 5 } };
    level.exitX = 30;
    level.exitY = 5;
    level.branchExitX = 18;
    level.branchExitY = 2;
    LevelGenerator::EntityList entities;
    level.setEntities(&entities);
    // Kept in the order of the table, so that each result can be matched to its case by index.
    std::vector<std::shared_ptr<Entity>> made;
    for (const Case& c : cases) {
        std::shared_ptr<Entity> entity = std::make_shared<TestEntity>(c.type, c.x * 16.f, c.y * 16.f);
        level.addEntity(entity);
        made.push_back(entity);
    }
    // This door hangs at tile (6, 1), away from the start and the goal. It has to go because the
    // trap on the goal tile names it in its links; a door whose trap is gone has nothing left to
    // set it off.
    std::shared_ptr<Entity> door = std::make_shared<TestEntity>(EntityType::FALLING_DOOR, 100.f, 16.f);
    door->uid = "door";
    std::shared_ptr<Entity> doorTrap = std::make_shared<TestEntity>(EntityType::FALLING_DOOR_TRAP, 30 * 16.f, 5 * 16.f);
    doorTrap->links.push_back("door");
    level.addEntity(door);
    level.addEntity(doorTrap);
    // A lever gate's door stands shut from the first step: gone from the start tile, kept elsewhere; a door no
    // trigger drops again is left alone.
    std::vector<std::shared_ptr<FallingDoor>> gates;
    // The first gate stands on the start tile and the third on the goal tile. Only the flag spares
    // the third, not its place.
    for (const auto& [x, y, drops] : { std::tuple { 2, 5, true }, { 6, 5, true }, { 30, 5, false } }) {
        gates.push_back(std::make_shared<FallingDoor>(16.f * x, 16.f * y));
        gates.back()->canRaiseAndFallFlag = drops;
        std::shared_ptr<Entity> gate = gates.back();
        level.addEntity(gate);
    }

    // Removal means being marked dead; the objects stay in the list, which is why the checks below
    // can still read them.
    LevelGenerator().clearStartAndGoalSurroundings(level);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(made[i]->dead, cases[i].dead) << cases[i].name;
    }
    EXPECT_TRUE(doorTrap->dead);
    EXPECT_TRUE(door->dead);
    EXPECT_TRUE(gates[0]->dead) << "a lever gate on the start tile";
    EXPECT_FALSE(gates[1]->dead) << "a lever gate further along";
    EXPECT_FALSE(gates[2]->dead) << "a door no trigger drops again, on the goal tile";
    releaseEntities(entities);
}

// A boulder on the start tile moves 10 pixels to the free side, or goes when walls stand on both sides.
TEST_F(MainLineFloorTest, BoulderOnTheStartMovesToTheFreeSide)
{
    struct Case {
        bool wallLeft;
        bool wallRight;
        float moved; // 0: gone
    };
    // The start tile begins at pixel 80. A wall on the left sends the boulder right to 90, a wall
    // on the right sends it left to 70, and between two walls it is removed.
    for (const Case c : { Case { true, false, 10.f }, Case { false, true, -10.f }, Case { true, true, 0.f } }) {
        Level level(1, 1, 12, 8, ACT_ONE);
        level.getTile(4, 5)->type = c.wallLeft ? Tile::SOLID : Tile::EMPTY;
        level.getTile(6, 5)->type = c.wallRight ? Tile::SOLID : Tile::EMPTY;
        // The walls were set by tile type alone, so the collision flags have to be worked out
        // again before anything asks whether a side is free.
        level.generateAllCollisionFlags();
        level.entrances = { { 5, 5 } };
        LevelGenerator::EntityList entities;
        level.setEntities(&entities);
        std::shared_ptr<Entity> boulder = std::make_shared<TestEntity>(EntityType::BOULDER, 5 * 16.f, 5 * 16.f);
        level.addEntity(boulder);
        LevelGenerator().clearStartAndGoalSurroundings(level);
        EXPECT_EQ(boulder->dead, c.moved == 0.f);
        // A boulder that was removed has no position worth checking.
        if (c.moved != 0.f) {
            EXPECT_FLOAT_EQ(boulder->x, 5 * 16.f + c.moved);
        }
        releaseEntities(entities);
    }
}

} // namespace
