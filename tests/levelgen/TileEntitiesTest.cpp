/*
 * Sets marker tiles on a small two-room floor, runs addTileEntities and reads back the placements
 * it made. A shop counter becomes a shop, with its type taken from the spending tier and its side
 * from the tile and the level, while entrance and exit tiles become doodads. The tiles must be set
 * before the call, since the pass works from what the level holds at that moment.
 */
#include "PopulationFixture.h"

#include <gtest/gtest.h>

namespace {

struct ShopCase {
    const char* name;
    int column; // in a room 15 tiles wide
    std::int16_t midground;
    bool tutorial;
    int spendingTier;
    // True stands for the right side, false for the left.
    bool side;
};

class ShopMarkerTest : public ::testing::TestWithParam<ShopCase> { };

TEST_P(ShopMarkerTest, ShopTypeFromSpendingAndSideFromTheCounter)
{
    const ShopCase& c = GetParam();
    PopulationFloor f = makePopulationFloor(0, 1, 2, 15, 8);
    f.level->isTutorial = c.tutorial;
    Tile* tile = f.level->getTile(c.column, 6);
    tile->type = Tile::SHOP_COUNTER;
    tile->midground = c.midground;
    LevelGenerator gen;
    gen.shopSpendingTier = c.spendingTier;
    gen.addTileEntities(*f.level);
    ASSERT_EQ(gen.countPlacements(EntityType::SHOP), 1);
    const auto& shop = gen.placements.front();
    // The lowest tier, 0, gives shop type 2, and tier 3 gives type 5.
    EXPECT_EQ(shop.argument, c.spendingTier + 2);
    EXPECT_EQ(shop.flag, c.side);
    EXPECT_EQ(shop.x, c.column * 16.f);
    EXPECT_EQ(shop.y, 6 * 16.f);
}

// Midground 161 gives the side opposite the counter's half of its own room: with 15 columns,
// column 6 is in the left half and 7 in the right, and column 22 is 22 - 15 = 7, right again. A
// tutorial level overrides this, and 162 and 163 fix the side whatever the column.
INSTANTIATE_TEST_SUITE_P(Population, ShopMarkerTest,
    ::testing::Values(ShopCase { "LeftHalf", 6, 161, false, 0, true },
        ShopCase { "RightHalf", 7, 161, false, 3, false },
        ShopCase { "RightHalfOfTheSecondRoom", 22, 161, false, 1, false },
        ShopCase { "TutorialAlwaysRight", 7, 161, true, 0, true }, ShopCase { "KeeperLeft", 3, 162, false, 0, false },
        ShopCase { "KeeperRight", 12, 163, false, 0, true }, ShopCase { "AnyOtherIndex", 12, 40, false, 0, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TileEntities, EntranceAndExitMarkersBecomeDoodads)
{
    PopulationFloor f = makePopulationFloor(0, 1, 2, 12, 8);
    const auto mark = [&](int x, int y, std::uint8_t type, std::int32_t exitKind) {
        f.level->getTile(x, y)->type = type;
        f.level->getTile(x, y)->exitKind = exitKind;
    };
    mark(2, 6, Tile::ENTRANCE, Tile::EXIT_NONE);
    mark(5, 6, Tile::ENTRANCE, Tile::EXIT_NONE);
    mark(20, 6, Tile::EXIT, Tile::EXIT_FLOOR);
    mark(14, 6, Tile::EXIT, Tile::EXIT_BRANCH);
    mark(16, 6, Tile::EXIT, Tile::EXIT_INTERMISSION);
    LevelGenerator gen;
    gen.addTileEntities(*f.level);
    std::vector<std::tuple<int, int, int>> doodads; // column, row, doodad kind
    for (const auto& p : gen.placements) {
        ASSERT_EQ(p.type, EntityType::DOODAD);
        doodads.emplace_back(static_cast<int>(p.x) / 16, static_cast<int>(p.y) / 16, p.argument);
    }
    // Comparing whole vectors checks the order as well: the doodads come by rising column,
    // although column 20 was marked before 14.
    EXPECT_EQ(doodads,
        (std::vector<std::tuple<int, int, int>> {
            { 2, 6, 6 }, { 5, 6, 6 }, { 14, 6, 8 }, { 16, 6, 7 }, { 20, 6, 7 } }));
    // The pass rewrites the kind of a branch exit but leaves the other exit kinds as they were.
    EXPECT_EQ(f.level->getTile(14, 6)->exitKind, Tile::EXIT_BRANCH_MADE);
    EXPECT_EQ(f.level->getTile(16, 6)->exitKind, Tile::EXIT_INTERMISSION);
    EXPECT_EQ(f.level->getTile(20, 6)->exitKind, Tile::EXIT_FLOOR);
    EXPECT_EQ(f.level->getTile(14, 6)->type, Tile::EXIT); // the markers stay
}

} // namespace
