/*
 * Checks how many shrines generateShrines places on a fixture floor, which gods they get and where
 * they stand. The generator leaves its result as placements in pixels, which shrinesOf turns into
 * pairs of tile and god for the tests to read. Each seed gets a fresh floor and generator, so no
 * tally carries over to the next seed.
 */
#include "PopulationFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// The left tile of the two a shrine stands over, from its foot point.
std::vector<std::pair<sf::Vector2i, int>> shrinesOf(const LevelGenerator& gen)
{
    // Dividing by 16 gives the right column of the pair and the ground row under the feet, hence
    // the - 1 on both: (864, 144) gives 54 - 1 and 9 - 1, the tile (53, 8).
    std::vector<std::pair<sf::Vector2i, int>> out;
    for (const auto& p : gen.placements)
        if (p.type == EntityType::SHRINE)
            out.push_back({ { static_cast<int>(p.x) / 16 - 1, static_cast<int>(p.y) / 16 - 1 }, p.argument });
    return out;
}

struct ShrineCase {
    const char* name;
    int count;
    int expected; // shrines placed on the roomy fixture floor
};

class ShrineCountTest : public ::testing::TestWithParam<ShrineCase> { };

TEST_P(ShrineCountTest, AtMostFiveEachOfADistinctGod)
{
    const ShrineCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        PopulationFloor f = makePopulationFloor(0, 1);
        LevelGenerator gen;
        gen.seed(seed);
        gen.generateShrines(*f.level, c.count);
        const auto shrines = shrinesOf(gen);
        EXPECT_EQ(static_cast<int>(shrines.size()), c.expected);
        std::set<int> gods;
        for (const auto& [tile, god] : shrines) {
            EXPECT_TRUE(god >= 0 && god <= 5);
            gods.insert(god);
        }
        // A set drops repeats, so equal sizes mean that no god has two shrines.
        EXPECT_EQ(gods.size(), shrines.size()) << "seed " << seed;
        // The tally must grow by the shrines placed, not by those asked for: a request for seven
        // adds five.
        int total = 0;
        for (const auto& [god, n] : gen.shrineTypeCounts)
            total += n;
        EXPECT_EQ(total, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Population, ShrineCountTest,
    ::testing::Values(ShrineCase { "None", 0, 0 }, ShrineCase { "Two", 2, 2 }, ShrineCase { "Five", 5, 5 },
        ShrineCase { "SevenGiveFive", 7, 5 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shrines, TheLeastPlacedGodsComeFirst)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        PopulationFloor f = makePopulationFloor(0, 1);
        LevelGenerator gen;
        gen.seed(seed);
        // Gods 0 and 1 start one ahead, and a god without an entry must count as zero. Four
        // shrines use up gods 2 to 5 exactly; a fifth would need god 0 or 1.
        gen.shrineTypeCounts = { { 0, 1 }, { 1, 1 } };
        gen.generateShrines(*f.level, 4);
        const auto shrines = shrinesOf(gen);
        ASSERT_EQ(shrines.size(), 4u);
        for (const auto& [tile, god] : shrines)
            EXPECT_GE(god, 2) << "seed " << seed; // the four gods never placed fill the floor first
    }
}

TEST(Shrines, StandOnFreeGroundAwayFromStartExitShopsPedestalsAndChests)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        PopulationFloor f = makePopulationFloor(0, 1);
        // Ruling out rooms 1 and 2 leaves cells 0 and 3 for the check below.
        f.room(1)->isShopRoom = true;
        f.room(2)->isBookPedestalRoom = true;
        // A chest on the floor tile (53, 8) of the last room.
        addMarker(*f.level, EntityType::CHEST, 53 * 16.f, 8 * 16.f);
        LevelGenerator gen;
        gen.seed(seed);
        gen.generateShrines(*f.level, 5);
        const sf::Vector2i start = f.level->entrances.front();
        for (const auto& [tile, god] : shrinesOf(gen)) {
            const int x = tile.x;
            const int y = tile.y;
            EXPECT_EQ(x % 2, 1);
            EXPECT_NE(y % f.level->roomHeight, 0);
            const int cell = x / f.level->roomWidth;
            EXPECT_TRUE(cell == 0 || cell == 3) << "seed " << seed << " cell " << cell;
            for (int dx = 0; dx < 2; ++dx) {
                for (int dy = 0; dy < 3; ++dy)
                    EXPECT_EQ(f.level->getTile(x + dx, y - dy)->type, Tile::EMPTY);
                EXPECT_TRUE(f.level->isTileSolid(x + dx, y + 1));
                EXPECT_FALSE(x + dx == 53 && y == 8) << "seed " << seed;
            }
            // A shrine is too near only if both distances are small: one in the start's column but
            // three rows away passes.
            EXPECT_FALSE(std::abs(x - start.x) <= 5 && std::abs(y - start.y) <= 2) << "seed " << seed;
            EXPECT_FALSE(std::abs(x - f.level->exitX) <= 3 && y == f.level->exitY) << "seed " << seed;
        }
    }
}

} // namespace
