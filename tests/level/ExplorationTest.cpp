/*
 * Checks how a level's tiles become explored and lit, get their minimap colours, and are forgotten
 * again in a room left unvisited. The tests build small levels from rows of text, queue requests
 * in revealEvents or lightRequests or set tiles directly, then run updateExploration,
 * updateMapUnexploration or the whole level step and read the tiles back. Where the order of
 * changes matters, minimapTilesToUpdate serves as the record of touched tiles, so it is cleared
 * before the step being measured. The forgetting tests share a two-room level whose right room is
 * explored and then left alone while steps are counted.
 */
#include "entity/EntityTestSupport.h"

#include "level/Exploration.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class ExplorationTest : public TempFolderTest { };

using RevealEvent = Level::RevealEvent;

// Builds the request without checking it, so the table can pass origins outside the grid and sizes
// of zero or less.
RevealEvent rectangle(int x, int y, int w, int h)
{
    RevealEvent event;
    event.kind = RevealEvent::RECT;
    event.x = x;
    event.y = y;
    event.w = w;
    event.h = h;
    return event;
}

// h strings of w characters: the outer index is the row, so a tile (x, y) comes from character x
// of string y.
std::vector<std::string> openRows(int w, int h)
{
    return std::vector<std::string>(h, std::string(w, '.'));
}

TEST_F(ExplorationTest, RectangleRequestsAreShiftedAndClippedIntoTheGrid)
{
    struct Case {
        RevealEvent event;
        int x0, y0, x1, y1; // expected explored rectangle, inclusive; x1 < x0 for none
    };
    // A rectangle that crosses an edge is moved inside before it is cut. On the 10 x 6 grid, x = 8
    // with width 5 would end at column 12, so it moves to 5..9 and keeps its width; y = 4 with
    // height 4 moves to 2..5. Only a size larger than the grid is cut, as 100 x 100 becomes the
    // whole grid, and a width of 0 or -3 reveals nothing.
    const std::vector<Case> cases {
        { rectangle(-2, -2, 5, 4), 0, 0, 4, 3 },
        { rectangle(10 - 2, 0, 5, 4), 5, 0, 9, 3 },
        { rectangle(3, 4, 5, 4), 3, 2, 7, 5 },
        { rectangle(2, 1, 100, 100), 0, 0, 9, 5 },
        { rectangle(2, 1, 0, 4), 0, 0, -1, -1 },
        { rectangle(2, 1, -3, 4), 0, 0, -1, -1 },
    };
    for (const Case& c : cases) {
        auto level = makeTileLevel(openRows(10, 6));
        // One tile starts out known from the map alone. A rectangle covering it, such as the first
        // case with 0..4 by 0..3, must clear mappedOnly; one that misses it, such as columns 5..9,
        // leaves it explored.
        level->getTile(4, 3)->mappedOnly = true;
        level->getTile(4, 3)->explored = true;
        level->revealEvents.push_back(c.event);
        level->updateExploration(nullptr);
        // The queue is emptied even when the request revealed nothing, so a refused request is not
        // tried again on the next update.
        EXPECT_TRUE(level->revealEvents.empty());
        for (int x = 0; x < 10; ++x) {
            for (int y = 0; y < 6; ++y) {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                const Tile& tile = *level->getTile(x, y);
                EXPECT_EQ(tile.explored, inside || (x == 4 && y == 3))
                    << c.event.x << "," << c.event.y << " " << x << "," << y;
                // A reveal sets full light, while the tile explored beforehand keeps light 0 when
                // the rectangle misses it: explored and lit are separate states.
                EXPECT_EQ(tile.light, inside ? 255 : 0);
                if (inside) {
                    EXPECT_FALSE(tile.mappedOnly);
                }
            }
        }
    }
    // A shop's request is the 5 x 4 rectangle.
    auto level = makeTileLevel(openRows(10, 6));
    // Called with a position alone, revealRect fills in the size itself and stores the origin for
    // the update to move; nothing is revealed yet.
    level->revealRect(-2, -2);
    ASSERT_EQ(level->revealEvents.size(), 1u);
    EXPECT_EQ(level->revealEvents[0].w, 5);
    EXPECT_EQ(level->revealEvents[0].h, 4);
}

TEST_F(ExplorationTest, TileAndRoomRequestsStayInsideTheGrid)
{
    // Two cells of 4 x 3 tiles; one room covers both.
    auto level = makeTileLevel(openRows(8, 3), 0, 2, 1);
    ASSERT_TRUE(level->setRoom(0, 0, std::make_unique<Room>(0, Room::BIT_WIDE | Room::BIT_LEFT, 2, 1, 4, 3)));
    // Positions just past the 8 x 3 grid and well outside it. Dividing -1 by the cell width 4
    // gives 0 in C++, so a bounds test made on the cell alone would take x = -1 for the first
    // cell; the tile itself has to be checked.
    for (const auto& [x, y] : { std::pair { -1, 0 }, { 8, 1 }, { 0, 3 }, { -4, -1 } }) {
        RevealEvent tile;
        tile.kind = RevealEvent::TILE;
        tile.x = x;
        tile.y = y;
        RevealEvent room = tile;
        room.kind = RevealEvent::ROOM;
        level->revealEvents.push_back(tile);
        level->revealEvents.push_back(room);
    }
    level->updateExploration(nullptr);
    // No queued redraw means that none of the eight requests touched a tile.
    EXPECT_TRUE(level->minimapTilesToUpdate.empty());

    RevealEvent room;
    room.kind = RevealEvent::ROOM;
    // Tile (6, 2) lies in cell (6 / 4, 2 / 3) = (1, 0), while the room was set at cell (0, 0).
    // Finding it from there must still reveal all 8 x 3 tiles, not just the right half.
    room.x = 6; // the room's second cell
    room.y = 2;
    level->revealEvents.push_back(room);
    level->updateExploration(nullptr);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_TRUE(level->getTile(x, y)->explored);
            EXPECT_EQ(level->getTile(x, y)->light, 255);
        }
    }
}

TEST_F(ExplorationTest, LightInViewFadesAndSettlesOnTheAmbientLight)
{
    auto level = makeTileLevel(openRows(60, 4));
    level->getTile(1, 1)->minLight = 100;
    level->getTile(2, 1)->minLight = 1;
    level->getTile(3, 1)->light = 13; // ambient 0: fades away
    level->getTile(55, 1)->light = 50; // out of view
    const sf::View view(sf::FloatRect(0.f, 0.f, 160.f, 64.f)); // columns 0..10 (+1)

    // Light is recorded after each update because the settled state is an alternation, which a
    // single reading at the end would not show.
    std::vector<int> bright;
    std::vector<int> dim;
    for (int step = 0; step < 6; ++step) {
        level->updateExploration(&view);
        bright.push_back(level->getTile(1, 1)->light);
        dim.push_back(level->getTile(2, 1)->light);
    }
    // Light below the tile's minLight is raised to it at once, otherwise it drops by 2: 0 to 100,
    // then 98, then back to 100. With minLight 1 the drop stops at 0 instead of going negative.
    EXPECT_EQ(bright, (std::vector<int> { 100, 98, 100, 98, 100, 98 }));
    EXPECT_EQ(dim, (std::vector<int> { 1, 0, 1, 0, 1, 0 }));
    // Six updates take 13 down to 1; the seventh must stop at 0 rather than pass below it.
    EXPECT_EQ(level->getTile(3, 1)->light, 1);
    level->updateExploration(&view);
    EXPECT_EQ(level->getTile(3, 1)->light, 0);
    EXPECT_FALSE(level->getTile(3, 1)->explored); // no ambient light: never lit, never seen
    EXPECT_TRUE(level->getTile(1, 1)->explored);
    // Column 55 starts at pixel 880, far right of the 160-pixel view, so its light neither fades
    // nor settles.
    EXPECT_EQ(level->getTile(55, 1)->light, 50);
    for (auto& column : level->fogComputed)
        std::fill(column.begin(), column.end(), 1);
    level->updateExploration(&view);
    // Fog entries are cleared one column and row past the passed region (columns 0..11, rows 0..3).
    EXPECT_EQ(level->fogComputed[12][4], 0);
    EXPECT_EQ(level->fogComputed[13][4], 1);
    // Rows 4 and 5 are read although the level has four rows, so fogComputed must be at least two
    // rows taller than the tile grid.
    EXPECT_EQ(level->fogComputed[12][5], 1);
}

TEST_F(ExplorationTest, WithoutACameraOnlyTheScreensAroundPresentPlayersArePassed)
{
    auto level = makeTileLevel(openRows(120, 4));
    for (int x = 0; x < 120; ++x)
        level->getTile(x, 1)->minLight = 10;
    std::vector<std::shared_ptr<TestPlayer>> slots { std::make_shared<TestPlayer>(0), nullptr };
    // The callbacks refer to slots itself, so a player added or removed later is seen by the next
    // update without setting them again.
    level->players
        = { [&slots] { return slots.size(); }, [&slots](std::size_t i) { return std::shared_ptr<Unit>(slots[i]); } };
    slots[0]->x = 16.f * 10;
    slots[0]->width = slots[0]->height = 8.f;

    // Columns (10 - 20 - 1) .. (10 + 20 + 1) around the player, clamped; a second player overlapping the first
    // does not fade the shared tiles twice.
    slots[1] = std::make_shared<TestPlayer>(1);
    slots[1]->x = 16.f * 20;
    slots[1]->width = slots[1]->height = 8.f;
    level->updateExploration(nullptr);
    level->updateExploration(nullptr);
    for (int x = 0; x < 120; ++x) {
        // The first player covers columns up to 31 and the second, in column 20, up to 41. Two
        // updates bring the passed tiles from 0 to 10 and then down to 8.
        const bool passed = x <= 20 + 20 + 1;
        EXPECT_EQ(level->getTile(x, 1)->light, passed ? 8 : 0) << x;
    }
    // With nobody present nothing is passed.
    slots = {};
    level->updateExploration(nullptr);
    // A further pass would have raised 8 back to the minLight of 10, so an unchanged 8 shows that
    // the tile was skipped.
    EXPECT_EQ(level->getTile(5, 1)->light, 8);
}

TEST_F(ExplorationTest, MinimapColoursAndTheFrontier)
{
    auto level = makeTileLevel({
        ".....",
        ".###.",
        ".###.",
        ".....",
        "#####",
        "#####",
    });
    for (int x = 0; x < 5; ++x) {
        // Everything is explored except the top right corner, which gives (3, 0) an unexplored
        // neighbour.
        for (int y = 0; y < 6; ++y)
            level->getTile(x, y)->explored = !(x == 4 && y == 0);
    }
    level->getTile(0, 3)->mappedOnly = true;
    const sf::Color none(0, 0, 0, 0);
    const sf::Color mapped(103, 151, 189, 255);
    const sf::Color open(117, 113, 97, 255);
    const sf::Color frontier(155, 95, 201, 255);
    const sf::Color black(0, 0, 0, 255);
    struct Case {
        int x, y;
        sf::Color colour;
    };
    const std::vector<Case> cases {
        { 4, 0, none }, // unexplored
        { -1, 0, none }, // outside
        { 0, 3, mapped },
        { 0, 0, open }, // outside neighbours count as explored
        { 3, 0, frontier }, // right neighbour unexplored
        { 2, 1, black }, // rock with open air above
        { 2, 2, black }, // open below
        { 2, 4, black }, // open above
        { 2, 5, none }, // rock buried on every side (outside below and left is solid)
        { 0, 5, none },
    };
    for (const Case& c : cases)
        EXPECT_EQ(level->getMinimapTileColor(c.x, c.y), c.colour) << c.x << "," << c.y;
    // Looking up a colour also records the tile when it is a frontier; these lookups are what
    // filled the set.
    EXPECT_EQ(level->exploration().minimapFrontier, (std::set<std::pair<int, int>> { { 3, 0 } }));

    // Exploring the neighbour redraws it and the frontier tile beside it.
    level->minimapTilesToUpdate.clear();
    // The flag is set before the update is queued, as the lookup below depends on it. The changed
    // tile is queued first, then (3, 0), which is known from the frontier set and leaves it at the
    // same time.
    level->getTile(4, 0)->explored = true;
    level->addMinimapTileUpdate(4, 0);
    EXPECT_EQ(level->minimapTilesToUpdate, (std::vector<sf::Vector2i> { { 4, 0 }, { 3, 0 } }));
    EXPECT_TRUE(level->exploration().minimapFrontier.empty());
    EXPECT_EQ(level->getMinimapTileColor(3, 0), open);

    // The top row of a forest level over rock is left out; elsewhere it is drawn.
    auto forest = makeTileLevel({ "###", "###", "..." }, 1);
    forest->getTile(1, 0)->explored = true;
    // The open tile (1, 2) below stays unexplored, yet (1, 1) is drawn black: rock is outlined
    // even where its open side has not been seen.
    forest->getTile(1, 1)->explored = true;
    EXPECT_EQ(forest->getMinimapTileColor(1, 0), none);
    EXPECT_EQ(forest->getMinimapTileColor(1, 1), black);
}

TEST_F(ExplorationTest, ServersKeepNoMinimapAndIntermissionsAreNotRebuilt)
{
    auto server = makeTileLevel(openRows(6, 4));
    server->isServerSide = true;
    server->revealEvents.push_back(rectangle(0, 0, 3, 3));
    server->updateExploration(nullptr);
    server->revealMap();
    // The server still explores tiles, since that is game state; it just queues no redraws and
    // asks for no rebuild.
    EXPECT_TRUE(server->getTile(1, 1)->explored);
    EXPECT_TRUE(server->minimapTilesToUpdate.empty());
    EXPECT_FALSE(server->minimapRebuildRequested);

    auto rest = makeTileLevel(openRows(6, 4), 9);
    // This level has the usual 6 x 4 size, so its level type 9 is what holds the rebuild back. The
    // next one has the default type but a single row, and is left out too.
    rest->revealMap();
    EXPECT_FALSE(rest->minimapRebuildRequested);
    auto line = makeTileLevel(openRows(6, 1));
    line->revealMap();
    EXPECT_FALSE(line->minimapRebuildRequested);
    auto floor = makeTileLevel(openRows(6, 4));
    floor->unrevealMap();
    EXPECT_TRUE(floor->minimapRebuildRequested);
}

// Two cells of 4 x 3; the right one holds a room with an exit bit, its open tiles explored.
class ForgettingTest : public ExplorationTest {
protected:
    void SetUp() override
    {
        ExplorationTest::SetUp();
        level = makeTileLevel(
            {
                "........",
                "......#.",
                "........",
            },
            0, 2, 1);
        level->hardMode = true;
        // The link bits matter beyond the layout: a room without them is not handed on once it is
        // forgotten.
        ASSERT_TRUE(level->setRoom(0, 0, std::make_unique<Room>(0, Room::BIT_RIGHT, 1, 1, 4, 3)));
        ASSERT_TRUE(level->setRoom(1, 0, std::make_unique<Room>(0, Room::BIT_LEFT, 1, 1, 4, 3)));
        // The left room stays unexplored, so the tiles forgotten in these tests come from the
        // right room.
        for (int x = 4; x < 8; ++x) {
            for (int y = 0; y < 3; ++y)
                level->getTile(x, y)->explored = true;
        }
        // Stands in for the game's refill of forgotten rooms and keeps the list from each call, so
        // tests can check both how often it ran and with which rooms.
        level->respawnForgottenRooms = [this](const std::vector<sf::Vector2i>& rooms) { handedOn.push_back(rooms); };
        slots = { std::make_shared<TestPlayer>(0) };
        slots[0]->x = slots[0]->y = 0.f; // centre tile (0, 0)
        slots[0]->width = slots[0]->height = 8.f;
        level->players
            = { [this] { return slots.size(); }, [this](std::size_t i) { return std::shared_ptr<Unit>(slots[i]); } };
    }

    // Keeps the left room visited while the right one is left alone.
    void stepAwayFromTheRightRoom()
    {
        // The visit must come before the update: it sets the left room's count to 0 and the update
        // raises it to 1, so that room never nears the limit of 1200.
        level->onTileVisited(0, 0);
        level->updateMapUnexploration();
    }

    std::unique_ptr<Level> level;
    std::vector<std::shared_ptr<TestPlayer>> slots;
    std::vector<std::vector<sf::Vector2i>> handedOn;
};

TEST_F(ForgettingTest, AnUnvisitedRoomIsForgottenFarthestFirstAndHandedOnWhenEmpty)
{
    Room* right = level->getRoom(1, 0);
    for (int step = 0; step < 1199; ++step)
        stepAwayFromTheRightRoom();
    EXPECT_EQ(right->stepsSinceVisited, 1199u);
    // One step short of the limit nothing is queued yet.
    EXPECT_TRUE(level->exploration().forgettableTiles.empty());
    // The 1200th step queues the room's 11 open explored tiles, and (an even step) forgets the first.
    level->minimapTilesToUpdate.clear();
    stepAwayFromTheRightRoom();
    // The count is replaced by a marker value, so a queued room does not go on counting and is not
    // queued twice.
    EXPECT_EQ(right->stepsSinceVisited, Level::Exploration::ROOM_QUEUED);
    // The room has 4 x 3 = 12 tiles; the rock at (6, 1) is not counted, leaving 11, and this step
    // has already forgotten one.
    EXPECT_EQ(right->roomUnxploredTiles, 10);
    EXPECT_EQ(level->getRoom(0, 0)->stepsSinceVisited, 1u);

    // One tile every second step, the farthest from the player (centre tile 0, 0) first.
    std::vector<sf::Vector2i> order = level->minimapTilesToUpdate;
    level->minimapTilesToUpdate.clear();
    // The ten tiles left need 20 steps at one every second step; 22 leaves a little room, and the
    // loop ends early once the room is handed on.
    for (int step = 0; step < 22 && handedOn.empty(); ++step) {
        stepAwayFromTheRightRoom();
        for (const auto& at : level->minimapTilesToUpdate)
            order.push_back(at);
        level->minimapTilesToUpdate.clear();
    }
    ASSERT_EQ(order.size(), 11u);
    // Distance is the sum of columns and rows from the player's tile: 7 + 2 = 9 here, and 4 + 0 =
    // 4 for the last one.
    EXPECT_EQ(order[0], sf::Vector2i(7, 2)); // 9 away
    EXPECT_EQ(order[1], sf::Vector2i(7, 1)); // 8 away, queued after (6, 2)
    EXPECT_EQ(order[2], sf::Vector2i(6, 2));
    EXPECT_EQ(order.back(), sf::Vector2i(4, 0));
    EXPECT_TRUE(level->getTile(7, 2)->mappedOnly);
    EXPECT_EQ(right->roomUnxploredTiles, 0);
    ASSERT_EQ(handedOn.size(), 1u);
    // Rooms are handed on by cell, not by tile: tiles 4..7 are cell 1.
    EXPECT_EQ(handedOn[0], (std::vector<sf::Vector2i> { { 1, 0 } }));

    // A visit starts the clock again.
    level->onTileVisited(5, 1);
    EXPECT_EQ(right->stepsSinceVisited, 0u);
}

TEST_F(ForgettingTest, ShopsAndRoomsWithoutTypeBitsAreNotRefilled)
{
    for (const bool shop : { true, false }) {
        handedOn.clear();
        Room* right = level->getRoom(1, 0);
        // Each round leaves a single reason against a refill: first a shop that has a link bit,
        // then an ordinary room with none.
        right->isShopRoom = shop;
        right->linkBits = {};
        right->linkBits[0] = shop;
        right->stepsSinceVisited = 0;
        // The first round leaves tiles marked mappedOnly; clearing the flag gives the second round
        // tiles to forget again.
        for (int x = 4; x < 8; ++x) {
            for (int y = 0; y < 3; ++y)
                level->getTile(x, y)->mappedOnly = false;
        }
        // The 1200th step queues the room and the 11 tiles are gone about 20 steps later, so 30
        // extra steps reach the point where a refill would be asked for.
        for (int step = 0; step < 1200 + 30; ++step)
            stepAwayFromTheRightRoom();
        EXPECT_EQ(right->roomUnxploredTiles, 0);
        EXPECT_TRUE(handedOn.empty());
    }
}

TEST_F(ForgettingTest, TheLevelStepForgetsOnlyInHardModeOnClosedFloors)
{
    // Starting one below the limit lets a single step decide: it either leaves 1199 or queues the
    // room. hardMode is on from SetUp, so isOpenAir is the only setting that changes between the
    // two steps.
    level->getRoom(1, 0)->stepsSinceVisited = 1199;
    level->isOpenAir = true;
    level->step(nullptr);
    EXPECT_EQ(level->getRoom(1, 0)->stepsSinceVisited, 1199u);
    level->isOpenAir = false;
    level->step(nullptr);
    EXPECT_EQ(level->getRoom(1, 0)->stepsSinceVisited, Level::Exploration::ROOM_QUEUED);
}

} // namespace

namespace {

// A player's light of a step is a field-of-view reveal: the level's step shows the tiles around it and the
// request is gone the step after.
TEST_F(ExplorationTest, APlayersLightRevealsItsSurroundingsInTheLevelsStep)
{
    auto level = makeTileLevel(openRows(20, 10));
    Level::LightRequest light;
    light.kind = RevealEvent::FIELD_OF_VIEW;
    // The position is in pixels, here the centre of tile (5, 5), while the radius is in tiles: 3
    // reaches tile (7, 5), two columns away, but not (15, 5), ten away.
    light.x = 5 * 16 + 8;
    light.y = 5 * 16 + 8;
    light.radius = 3.f;
    level->lightRequests.push_back(light);
    level->step(nullptr);
    EXPECT_TRUE(level->lightRequests.empty());
    EXPECT_TRUE(level->getTile(5, 5)->explored);
    EXPECT_TRUE(level->getTile(7, 5)->explored);
    EXPECT_FALSE(level->getTile(15, 5)->explored);
}

} // namespace
