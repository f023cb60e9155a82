#include "level/Exploration.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

class RevealTest : public TempFolderTest { };

// A 10 x 7 floor with a wall of three tiles at column 6, one room over the whole grid.
std::unique_ptr<Level> walledLevel()
{
    auto level = makeTileLevel({
        "..........",
        "..........",
        "......#...",
        "......#...",
        "......#...",
        "..........",
        "..........",
    });
    level->setRoom(0, 0, std::make_unique<Room>(0, Room::BIT_LEFT, 1, 1, 10, 7));
    return level;
}

std::vector<sf::Vector2i> exploredTiles(const Level& level)
{
    std::vector<sf::Vector2i> explored;
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            if (level.getTile(x, y)->explored)
                explored.emplace_back(x, y);
        }
    }
    return explored;
}

TEST_F(RevealTest, DiscsMapOrVisitAroundTheCornerOfTheCentreTile)
{
    auto level = walledLevel();
    Room* room = level->getRoom(0, 0);
    room->stepsSinceVisited = 500;

    level->revealDisc(56.f, 56.f, 0.f, true); // radius 0: every tile centre lies beyond it
    EXPECT_TRUE(exploredTiles(*level).empty());

    // Centre tile (3, 3); distances are taken to its top-left corner.
    level->revealDisc(56.f, 56.f, 2.f, false);
    EXPECT_TRUE(level->getTile(3, 3)->explored);
    EXPECT_TRUE(level->getTile(3, 3)->mappedOnly);
    EXPECT_EQ(level->getTile(3, 3)->light, 223); // (1 - 0.5 / 4) x 255
    EXPECT_TRUE(level->getTile(1, 3)->explored);
    EXPECT_FALSE(level->getTile(5, 3)->explored);
    EXPECT_EQ(room->stepsSinceVisited, 500u); // mapping is not a visit

    // Seeing a mapped tile re-marks it and queues it for the minimap again.
    level->minimapTilesToUpdate.clear();
    level->revealDisc(56.f, 56.f, 1.f, true);
    EXPECT_FALSE(level->getTile(3, 3)->mappedOnly);
    EXPECT_NE(std::find(level->minimapTilesToUpdate.begin(), level->minimapTilesToUpdate.end(), sf::Vector2i(3, 3)),
        level->minimapTilesToUpdate.end());
    EXPECT_EQ(level->getTile(3, 3)->light, 223); // light never drops
    EXPECT_EQ(room->stepsSinceVisited, 0u);

    // Requests far outside, or not numbers, reveal nothing.
    const std::size_t before = exploredTiles(*level).size();
    level->revealDisc(-1e30f, 1e30f, 3.f, true);
    level->revealDisc(std::nanf(""), 10.f, 3.f, true);
    level->revealDisc(10.f, 10.f, std::nanf(""), true);
    EXPECT_EQ(exploredTiles(*level).size(), before);
}

TEST_F(RevealTest, BlocksRevealOnlyTheirTilesInsideTheGrid)
{
    auto level = walledLevel();
    level->revealBlock(0, 0);
    EXPECT_EQ(exploredTiles(*level), (std::vector<sf::Vector2i> { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } }));
    EXPECT_EQ(level->getTile(1, 1)->light, 55);
    level->revealBlock(-5, -5);
    EXPECT_EQ(exploredTiles(*level).size(), 4u);
}

TEST_F(RevealTest, FieldOfViewStopsAtWallsAndAtItsRadius)
{
    auto level = walledLevel();
    Level::RevealEvent sight;
    sight.kind = Level::RevealEvent::FIELD_OF_VIEW;
    sight.px = 56.f;
    sight.py = 56.f;
    sight.radius = 2.f;
    level->revealEvents.push_back(sight);
    level->updateExploration(nullptr);
    EXPECT_TRUE(level->getTile(4, 3)->explored);
    EXPECT_FALSE(level->getTile(0, 0)->explored);

    sight.radius = 1e9f; // as far as the grid goes, however large
    level->revealEvents.push_back(sight);
    level->updateExploration(nullptr);
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 0, 6 }, { 5, 3 }, { 9, 0 }, { 3, 6 } })
        EXPECT_TRUE(level->getTile(x, y)->explored) << x << "," << y;
    for (const auto& [x, y] : { std::pair { 7, 3 }, { 8, 3 }, { 9, 3 } })
        EXPECT_FALSE(level->getTile(x, y)->explored) << x << "," << y;
    // The wall is seen, but lit only faintly.
    EXPECT_TRUE(level->getTile(6, 3)->explored);
    EXPECT_LE(level->getTile(6, 3)->light, 255 >> 6);
    EXPECT_EQ(level->exploration().fovOriginTileX, 3);
}

TEST_F(RevealTest, MagicMappingSpreadsWithDelaysAndThenRebuildsTheMap)
{
    auto line = makeTileLevel({ "..." });
    line->startMagicMapping(1, 0);
    for (int pass = 1; pass <= 4; ++pass) {
        line->stepMagicMapping();
        EXPECT_FALSE(line->getTile(1, 0)->explored) << pass;
    }
    EXPECT_EQ(line->getTile(1, 0)->revealDelay, 0);
    line->stepMagicMapping();
    EXPECT_TRUE(line->getTile(1, 0)->explored);
    EXPECT_TRUE(line->getTile(1, 0)->mappedOnly);
    EXPECT_EQ(line->getTile(1, 0)->light, 255);

    auto level = walledLevel();
    level->getTile(2, 2)->explored = true; // already seen: stays seen
    level->startMagicMapping(9, 6);
    level->stepMagicMapping();
    level->startMagicMapping(2, 2); // a second scroll starts afresh
    EXPECT_EQ(level->exploration().magicMappingQueue, (std::deque<sf::Vector2i> { { 2, 2 } }));
    int steps = 0;
    while (level->isMagicMappingActive() && steps < 10000) {
        level->stepMagicMapping();
        ++steps;
    }
    EXPECT_FALSE(level->isMagicMappingActive());
    EXPECT_EQ(exploredTiles(*level).size(), 70u);
    EXPECT_FALSE(level->getTile(2, 2)->mappedOnly);
    EXPECT_TRUE(level->getTile(9, 6)->mappedOnly);
    EXPECT_TRUE(level->exploration().magicMappingVisited.empty());
    EXPECT_TRUE(level->minimapRebuildRequested);
}

TEST_F(RevealTest, WholeMapRevealAndReset)
{
    auto level = walledLevel();
    level->getRoom(0, 0)->stepsSinceVisited = 900;
    level->revealMap();
    EXPECT_EQ(exploredTiles(*level).size(), 70u);
    EXPECT_EQ(level->getTile(6, 3)->light, 255);
    EXPECT_EQ(level->getRoom(0, 0)->stepsSinceVisited, 0u);
    EXPECT_TRUE(level->minimapRebuildRequested);
    level->unrevealMap();
    EXPECT_TRUE(exploredTiles(*level).empty());
}

TEST_F(RevealTest, VisibleWallsAreTheNearestTilesOfTheWall)
{
    auto open = makeTileLevel({ ".....", ".....", "....." });
    EXPECT_TRUE(open->computeVisibleTiles(2, 1).empty());

    auto level = walledLevel();
    const auto walls = level->computeVisibleTiles(3, 3);
    ASSERT_FALSE(walls.empty());
    EXPECT_TRUE(std::is_sorted(walls.begin(), walls.end(),
        [](const sf::Vector2i& a, const sf::Vector2i& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }));
    for (const auto& at : walls)
        EXPECT_EQ(level->getTile(at.x, at.y)->type, Tile::SOLID) << at.x << "," << at.y;
    EXPECT_NE(std::find(walls.begin(), walls.end(), sf::Vector2i(6, 3)), walls.end());
    // A wall beyond eight rows is not found.
    auto wide = makeTileLevel({ "..............#", "..............#" });
    EXPECT_TRUE(wide->computeVisibleTiles(0, 0).empty());
}

TEST_F(RevealTest, VisitsOutsideTheGridAreReported)
{
    auto level = walledLevel();
    level->onTileVisited(-1, 2);
    level->onTileVisited(10, 0);
    EXPECT_TRUE(logContains("Level::onTileVisited: tileX,tileY out of bounds! tileX,Y=-1,2 w,h=10,7"));
    EXPECT_TRUE(logContains("Level::onTileVisited: tileX,tileY out of bounds! tileX,Y=10,0 w,h=10,7"));
}

} // namespace
