/*
 * Runs the generator's boss step on small made floors and checks which boss it picks, where it
 * stands and what comes with it. Each check seeds a LevelGenerator, may fill spawnedBosses to say
 * which bosses the run has met, calls addBoss for one cell or addRandomEnemies for a whole floor,
 * and reads the result from placements. The set spawnedBosses is both input and output: the choice
 * depends on it and the chosen boss is added to it. Most checks repeat over a range of seeds,
 * because a single draw would show only one outcome.
 */
#include "PopulationFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Bosses = std::set<EntityType>;

// The bosses a floor asked for, in order.
std::vector<LevelGenerator::Placement> bossesOf(const LevelGenerator& gen)
{
    std::vector<LevelGenerator::Placement> out;
    for (const auto& p : gen.placements)
        if (isBossType(p.type))
            out.push_back(p);
    return out;
}

// One row of the choice table: a level type and the bosses already met go in, the allowed outcomes
// come out. An empty possible set means that no boss may be placed at all.
struct ChoiceCase {
    const char* name;
    int levelType;
    Bosses metBefore;
    Bosses possible; // every seed gives one of these
    bool allSeen; // and over the seeds every one of them turns up
};

class BossChoiceTest : public ::testing::TestWithParam<ChoiceCase> { };

TEST_P(BossChoiceTest, ChoosesABossNotYetMetWhileAnyIsLeft)
{
    const ChoiceCase& c = GetParam();
    Bosses seen;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        PopulationFloor f = makePopulationFloor(c.levelType, 1, 2, 12, 8);
        LevelGenerator gen;
        gen.seed(seed);
        gen.spawnedBosses = c.metBefore;
        gen.addBoss(*f.level, 1, 0);
        const auto bosses = bossesOf(gen);
        // With no boss allowed, the met set must come back unchanged as well. The loop then moves
        // on, since the checks below index bosses[0].
        if (c.possible.empty()) {
            EXPECT_TRUE(bosses.empty());
            EXPECT_EQ(gen.spawnedBosses, c.metBefore);
            continue;
        }
        ASSERT_EQ(bosses.size(), 1u);
        EXPECT_EQ(c.possible.count(bosses[0].type), 1u) << "seed " << seed << " " << static_cast<int>(bosses[0].type);
        // When every boss is already met, the insert changes nothing, so the same check then
        // demands that a repeat leaves the met set as it was.
        Bosses expected = c.metBefore;
        expected.insert(bosses[0].type);
        EXPECT_EQ(gen.spawnedBosses, expected);
        seen.insert(bosses[0].type);
        // The worm brings exactly five crawlers and the other bosses bring none, so a crawler
        // count that doesn't match the boss fails here.
        EXPECT_EQ(gen.countPlacements(EntityType::CRAWLER), bosses[0].type == EntityType::BOSS_WORM ? 5 : 0);
    }
    if (c.allSeen) {
        EXPECT_EQ(seen, c.possible);
    }
}

// The first two rows belong together: with nothing met the worm must not appear, yet once the
// goblin and the dragon are met it is the one choice left.
INSTANTIATE_TEST_SUITE_P(Population, BossChoiceTest,
    ::testing::Values(ChoiceCase { "NewRunNeverStartsWithTheWorm", 0, {},
                          { EntityType::BOSS_GOBLIN, EntityType::BOSS_DRAGON }, true },
        ChoiceCase { "TheLastUnmetBossOfTheFirstAct", 0, { EntityType::BOSS_GOBLIN, EntityType::BOSS_DRAGON },
            { EntityType::BOSS_WORM }, true },
        ChoiceCase { "TheLastUnmetBossOfTheSecondAct", 1, { EntityType::BOSS_WISP, EntityType::BOSS_GOLEM },
            { EntityType::BOSS_SPRIGGAN }, true },
        ChoiceCase { "AllMetAllowsRepeats", 2,
            { EntityType::BOSS_NECROMANCER, EntityType::BOSS_ABOMINATION, EntityType::BOSS_ZOMBIE_DRAGON },
            { EntityType::BOSS_NECROMANCER, EntityType::BOSS_ABOMINATION, EntityType::BOSS_ZOMBIE_DRAGON }, true },
        ChoiceCase { "RuinsAlwaysTheEvilMage", 4, {}, { EntityType::BOSS_EVIL_MAGE }, true },
        ChoiceCase { "TowerMakesNone", 5, {}, {}, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BossPlacement, ThreeFloorsOfAnActMeetThreeDifferentBosses)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        LevelGenerator gen;
        gen.seed(seed);
        // The test keeps its own record of bosses and never touches spawnedBosses, so the
        // generator has to remember them from floor to floor by itself.
        Bosses met;
        for (int floor = 3; floor <= 5; ++floor) {
            PopulationFloor f = makePopulationFloor(1, floor);
            gen.addRandomEnemies(*f.level, 1);
            const auto bosses = bossesOf(gen);
            // One generator fills all three floors, so a size of one also shows that placements
            // holds the current floor's boss without those of the floors before.
            ASSERT_EQ(bosses.size(), 1u);
            EXPECT_TRUE(met.insert(bosses[0].type).second) << "seed " << seed << " floor " << floor;
        }
    }
}

TEST(BossPlacement, StandsOnGroundAndAvoidsSpacesWithATrapInTheirLowerRow)
{
    // One free room over a flat floor: the standing tiles are those of row 6 (the floor is row 7).
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        PopulationFloor f = makePopulationFloor(1, 4, 2, 12, 8);
        // A spike trap on tile (16, 6) rules out the spaces whose lower row holds it; one on (20, 5) (an upper
        // row) rules out none.
        addMarker(*f.level, EntityType::SPIKE_TRAP, 16 * 16.f, 6 * 16.f);
        addMarker(*f.level, EntityType::SPIKE_TRAP, 20 * 16.f, 5 * 16.f);
        LevelGenerator gen;
        gen.seed(seed);
        gen.addBoss(*f.level, 1, 0);
        const auto bosses = bossesOf(gen);
        ASSERT_EQ(bosses.size(), 1u);
        // The boss takes up two columns, and its tile is the left one of the lower row. That is
        // why tile.x and tile.x + 1 must both be free, with solid ground under both.
        const sf::Vector2i tile = placementTile(bosses[0]);
        EXPECT_FALSE(f.level->isTileSolid(tile.x, tile.y)) << "seed " << seed;
        EXPECT_FALSE(f.level->isTileSolid(tile.x + 1, tile.y));
        EXPECT_TRUE(f.level->isTileSolid(tile.x, tile.y + 1));
        EXPECT_TRUE(f.level->isTileSolid(tile.x + 1, tile.y + 1));
        // A boss on column 15 covers 15 and 16, one on column 16 covers 16 and 17, so both would
        // stand on the trap at column 16.
        EXPECT_FALSE(tile.y == 6 && (tile.x == 15 || tile.x == 16)) << "seed " << seed;
    }
}

TEST(BossPlacement, AnAllSolidCellStillGetsItsBossWithoutHanging)
{
    PopulationFloor f = makePopulationFloor(0, 0, 2, 12, 8);
    for (int x = 12; x < 24; ++x)
        for (int y = 0; y < 8; ++y)
            f.level->getTile(x, y)->type = Tile::SOLID;
    f.level->generateAllCollisionFlags();
    LevelGenerator gen;
    gen.seed(1);
    gen.addBoss(*f.level, 1, 0);
    const auto bosses = bossesOf(gen);
    ASSERT_EQ(bosses.size(), 1u);
    // Columns 12 to 23 divide to 1, so only the cell is checked here; no tile in it could pass as
    // a standing place.
    EXPECT_EQ(placementTile(bosses[0]).x / 12, 1);
}

TEST(BossPlacement, OffsetsFromTheStandingTile)
{
    // With the first-act row met but the dragon, the dragon it is: 8 right and 3 down of its tile's corner.
    PopulationFloor f = makePopulationFloor(0, 1, 2, 12, 8);
    LevelGenerator gen;
    gen.seed(5);
    gen.spawnedBosses = { EntityType::BOSS_GOBLIN, EntityType::BOSS_WORM };
    gen.addBoss(*f.level, 1, 0);
    const auto bosses = bossesOf(gen);
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0].type, EntityType::BOSS_DRAGON);
    EXPECT_EQ(static_cast<int>(bosses[0].x) % 16, 8);
    EXPECT_EQ(static_cast<int>(bosses[0].y) % 16, 3);
    // A y of 99 shows both checks: 99 % 16 is 3 and 99 / 16 is 6.
    EXPECT_EQ(static_cast<int>(bosses[0].y) / 16, 6); // standing on the floor of row 7
}

} // namespace

namespace {

TEST(BossPlacement, WormWithNowhereForItsCrawlersKeepsThemAtItsSide)
{
    // Everything solid but a closed two-tile shaft in the boss cell: no standing place and no crawler place.
    PopulationFloor f = makePopulationFloor(0, 2, 2, 12, 8);
    for (int x = 0; x < f.level->width; ++x) {
        for (int y = 0; y < f.level->height; ++y)
            f.level->getTile(x, y)->type = (x == 17 && (y == 3 || y == 4)) ? Tile::EMPTY : Tile::SOLID;
    }
    f.level->generateAllCollisionFlags();
    LevelGenerator gen;
    gen.seed(2);
    // With the goblin and the dragon met, the worm is the only first-act boss left, so the seed
    // cannot change the choice.
    gen.spawnedBosses = { EntityType::BOSS_GOBLIN, EntityType::BOSS_DRAGON };
    gen.addBoss(*f.level, 1, 0);
    ASSERT_EQ(gen.countPlacements(EntityType::BOSS_WORM), 1);
    EXPECT_EQ(gen.countPlacements(EntityType::CRAWLER), 5);
    for (const auto& p : gen.placements) {
        EXPECT_EQ(placementTile(p).x, 17);
    }
}

} // namespace
