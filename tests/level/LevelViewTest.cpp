// What the level's drawing decides without a graphics context: the layer drawing modes and the tiles they
// draw, the fog of war's smoothing, the haze, the backdrop cache and the tree row.
#include "level/LevelView.h"

#include "base/Random.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Mode = LevelView::LayerMode;

TEST(LevelViewTest, LayerModeAndTheTilesEachModeDraws)
{
    EXPECT_EQ(LevelView::layerMode(false, false), Mode::PER_TILE);
    EXPECT_EQ(LevelView::layerMode(true, false), Mode::CHUNKS);
    EXPECT_EQ(LevelView::layerMode(false, true), Mode::PER_TILE_WITH_EXCLUSION);
    EXPECT_EQ(LevelView::layerMode(true, true), Mode::PER_TILE_WITH_EXCLUSION);

    // 4 x 3 tiles: background everywhere (frame 10x + y), midground on a row with water and a shop counter.
    auto level = makeTileLevel({ "....", "~8..", "...." });
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y)
            level->getTile(x, y)->background = static_cast<std::int16_t>(10 * x + y);
        level->getTile(x, 1)->midground = static_cast<std::int16_t>(x + 1);
    }
    level->getTile(1, 1)->type = Tile::SHOP_COUNTER;
    level->getTile(2, 2)->background = -1;
    level->editExclusion = { 1, 0, 3, 2 }; // x 1..2, y 0..1

    struct Case {
        const char* name;
        Level::TileLayer layer;
        int x0, x1, y0, y1;
        bool exclusion;
        std::string drawn;
    } cases[] = {
        { "a range inside the grid, column by column", Level::LAYER_BACKGROUND, 1, 2, 1, 2, false,
            "1,1:11 1,2:12 2,1:21" },
        { "a range past every edge is clamped", Level::LAYER_BACKGROUND, -5, 0, 2, 9, false, "0,2:2" },
        { "exclusion leaves out x0 <= x < x1, y0 <= y < y1", Level::LAYER_BACKGROUND, 0, 3, 0, 2, true,
            "0,0:0 0,1:1 0,2:2 1,2:12 3,0:30 3,1:31 3,2:32" },
        { "the midground skips water and shop counters", Level::LAYER_MIDGROUND, 0, 3, 0, 2, false, "2,1:3 3,1:4" },
        { "empty layer", Level::LAYER_CLOSEGROUND, 0, 3, 0, 2, false, "" },
        { "a range outside the grid", Level::LAYER_BACKGROUND, 5, 9, 0, 2, false, "" },
    };
    for (const Case& c : cases) {
        std::string drawn;
        LevelView::forEachLayerTile(*level, c.layer, c.x0, c.x1, c.y0, c.y1, c.exclusion, [&](int x, int y, int f) {
            drawn += (drawn.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(f);
        });
        EXPECT_EQ(drawn, c.drawn) << c.name;
    }
}

TEST(LevelViewTest, FogTileRangeReachesOneTileBeyondTheViewAndOneBeyondTheGrid)
{
    auto level = makeTileLevel(std::vector<std::string>(20, std::string(40, '.')));
    struct Case {
        sf::Vector2f center, size;
        int x0, x1, y0, y1;
    } cases[] = {
        { { 320.f, 160.f }, { 320.f, 160.f }, 9, 31, 4, 16 },
        { { 0.f, 0.f }, { 640.f, 360.f }, -1, 21, -1, 12 },
        { { 640.f, 320.f }, { 4000.f, 4000.f }, -1, 40, -1, 20 },
    };
    for (const Case& c : cases) {
        const LevelView::TileRange r = LevelView::fogTileRange(*level, c.center, c.size);
        EXPECT_EQ((std::vector<int> { r.x0, r.x1, r.y0, r.y1 }), (std::vector<int> { c.x0, c.x1, c.y0, c.y1 }))
            << c.center.x << "," << c.center.y;
    }
}

// Runs the corner for frames frames, clearing its flag before each as the exploration pass does.
int smoothCorner(Level& level, int cx, int cy, int frames)
{
    int darkness = -1;
    for (int i = 0; i < frames; ++i) {
        if (cx >= -1 && cy >= -1 && cx <= level.width + 1 && cy <= level.height + 1)
            level.fogComputed[static_cast<std::size_t>(cx + 1)][static_cast<std::size_t>(cy + 1)] = 0;
        darkness = level.computeFogCorner(cx, cy);
    }
    return darkness;
}

TEST(LevelViewTest, FogCornersSettleOnTheirLightAndBorders)
{
    // Level type 1 has an open top; its sides are closed.
    auto level = makeTileLevel(std::vector<std::string>(6, std::string(6, '.')), 1);
    const auto explore = [&](int x0, int y0, int light) {
        for (int x = x0; x < x0 + 2; ++x) {
            for (int y = y0; y < y0 + 2; ++y) {
                level->getTile(x, y)->explored = true;
                level->getTile(x, y)->light = static_cast<std::int16_t>(light);
            }
        }
    };
    explore(0, 0, 0); // corner (1, 1): four explored tiles in the dark
    explore(3, 3, 255); // corner (4, 4): four explored tiles in full light
    level->getTile(5, 0)->explored = true; // corner (5, 1): one explored tile of four, light 0

    struct Case {
        const char* name;
        int cx, cy, frames, darkness;
    } cases[] = {
        { "open top edge", 3, 0, 1, 0 },
        { "closed left edge", 0, 3, 1, 255 },
        { "closed bottom edge", 3, 6, 1, 255 },
        { "outside the fog grid", 40, -7, 1, 255 },
        { "four unexplored tiles stay dark", 2, 3, 200, 255 },
        { "four explored tiles at light 0", 1, 1, 200, 200 },
        { "four explored tiles in full light", 4, 4, 200, 0 },
        { "one explored tile of four (55 / 4)", 5, 1, 200, 242 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(smoothCorner(*level, c.cx, c.cy, c.frames), c.darkness) << c.name;

    // A fresh corner moves (200 - 255) >> 4 = -4 in its first frame, and no further until its flag is cleared.
    auto fresh = makeTileLevel(std::vector<std::string>(4, std::string(4, '.')));
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y)
            fresh->getTile(x, y)->explored = true;
    }
    EXPECT_EQ(fresh->computeFogCorner(2, 2), 251);
    EXPECT_EQ(fresh->computeFogCorner(2, 2), 251);
    // The open side never stores anything: the corner is clear however often it is asked.
    EXPECT_EQ(level->computeFogCorner(2, 0), 0);
    EXPECT_EQ(level->fogComputed[3][1], 0);

    // Forgotten ground darkens all the way back (the floored shift alone would stop 15 short of 255).
    for (int x = 3; x < 5; ++x) {
        for (int y = 3; y < 5; ++y)
            level->getTile(x, y)->explored = false;
    }
    EXPECT_EQ(smoothCorner(*level, 4, 4, 200), 255);
}

TEST(LevelViewTest, HazeByLevelTypeThenByIntermission)
{
    struct Case {
        int levelType;
        bool intermission;
        int intermissionType;
        float before, haze;
    } cases[] = {
        { 0, false, 0, 0.5f, 0.f }, { 3, false, 0, 0.5f, 0.f }, { 11, false, 0, 0.5f, 0.f },
        { 1, false, 0, 0.f, 0.05f }, { 5, false, 0, 0.f, 0.05f }, { 2, false, 0, 0.f, 0.03f },
        { 6, false, 0, 0.f, 0.01f }, { 9, false, 0, 0.f, 0.04f }, { 7, false, 0, 0.25f, 0.25f },
        { 10, false, 0, 0.25f, 0.25f }, { 2, true, 1, 0.f, 0.07f }, { 2, true, 5, 0.f, 0.05f },
        { 2, true, 6, 0.f, 0.06f }, { 2, true, 7, 0.f, 0.03f }, { 2, true, 14, 0.f, 0.035f },
        { 9, true, 9, 0.f, 0.02f }, // the intermission overrides the type's 0.04
    };
    for (const Case& c : cases) {
        Level level(1, 1, 2, 2, c.levelType);
        level.isIntermission = c.intermission;
        level.intermissionType = static_cast<std::uint8_t>(c.intermissionType);
        level.hazeAlpha = c.before;
        level.updateHazeAlpha();
        EXPECT_FLOAT_EQ(level.hazeAlpha, c.haze)
            << "type " << c.levelType << " intermission " << c.intermission << " " << c.intermissionType;
    }
}

TEST(LevelViewTest, ChangingTheSkyDropsTheOldBackdropAndANewLevelDropsEverything)
{
    Level level(1, 1, 4, 4, 0);
    LevelView view;
    using Names = std::vector<std::string>;
    view.prepareSky(level);
    EXPECT_EQ(view.skySpriteNames(), Names { "doodads/cave_bg.png" });
    level.setSkyType(3);
    view.prepareSky(level);
    EXPECT_EQ(view.skySpriteNames(),
        (Names { "doodads/clouds_bg_1.png", "doodads/clouds_bg_2.png", "doodads/clouds_bg_3.png" }));
    level.levelType = 11; // the final fight's own sky layer
    view.prepareSky(level);
    EXPECT_EQ(view.skySpriteNames().back(), "monster/last_boss/environment/environment_sky.png");
    level.setSkyType(5);
    view.prepareSky(level);
    EXPECT_EQ(view.skySpriteNames(), Names { "doodads/a4_branch_bg.png" });
    level.setSkyType(42);
    view.prepareSky(level);
    EXPECT_EQ(view.skySpriteNames(), Names { "doodads/cave_bg.png" });

    Level other(1, 1, 4, 4, 1);
    EXPECT_FLOAT_EQ(other.hazeAlpha, 0.05f); // a new level has its haze from the start
    other.hazeAlpha = 0.02f; // as a server sent it
    view.prepareSky(other);
    EXPECT_EQ(view.skySpriteNames(), Names { "doodads/forest_bg.png" });
    EXPECT_FLOAT_EQ(other.hazeAlpha, 0.02f); // drawing never changes it
}

TEST(LevelViewTest, TreesStandOnTheLowestRoomInUseOfTheirColumn)
{
    seedRandom(7);
    // 4 x 3 room cells of 10 x 5 tiles: column 0 has rooms in rows 1 and 2, columns 1 and 2 only in row 0 (never
    // used for trees), column 3 in row 1.
    Level level(4, 3, 10, 5, 1);
    for (const auto& [gx, gy] : std::vector<std::pair<int, int>> { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 2, 0 }, { 3, 1 } })
        ASSERT_TRUE(level.setRoom(gx, gy, std::make_unique<Room>(0, Room::BIT_LEFT, 1, 1, 10, 5)));
    LevelView view;
    view.prepareTrees(level);
    const std::vector<sf::Vector2f> trees = view.treePositions();
    ASSERT_GE(trees.size(), 2u);
    // Without a sheet the sprite has no size: it stands on the column's left edge, on the top of the room cell's
    // last tile row.
    EXPECT_FLOAT_EQ(trees[0].x, 0.f);
    EXPECT_FLOAT_EQ(trees[0].y, (3 * 5 - 1) * 16.f);
    for (std::size_t i = 1; i < trees.size(); ++i) {
        const int column = static_cast<int>(trees[i].x) / 16;
        EXPECT_GE(column, 30) << "columns 10 to 29 have no room below row 0";
        EXPECT_FLOAT_EQ(trees[i].y, (2 * 5 - 1) * 16.f);
        EXPECT_GE(column - static_cast<int>(trees[i - 1].x) / 16, 1);
    }
    // Laid out once per level.
    view.prepareTrees(level);
    EXPECT_EQ(view.treePositions().size(), trees.size());

    Level custom(2, 1, 20, 5, 0);
    custom.isCustomWorld = true;
    custom.hasTrees = true;
    view.prepareTrees(custom);
    const std::vector<sf::Vector2f> row = view.treePositions();
    ASSERT_EQ(row.size(), 3u); // 40 columns at 14 to 18 apart
    for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_FLOAT_EQ(row[i].y, 5 * 16.f);
        if (i > 0) {
            const float gap = (row[i].x - row[i - 1].x) / 16.f;
            EXPECT_GE(gap, 14.f);
            EXPECT_LE(gap, 18.f);
        }
    }
}

} // namespace
