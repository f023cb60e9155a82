/*
 * Runs addRandomEnemies on made floors and checks what it places: how many monsters a room gets,
 * which tiles and rooms stay free, and what curses and hard mode add. Most checks read the
 * generator's placements list, which records the kind, position and argument of each request, so
 * they don't need the creatures to be built. The champion check does need real objects, so its
 * fixture swaps lines of the shared kind table before the test and restores them afterwards. A new
 * generator stands for a new run; where one is kept over several floors, what it remembers between
 * them is being tested.
 */
#include "PopulationFixture.h"

#include "entity/EntityFactory.h"
#include "objects/PendulumAxe.h"
#include "objects/SawBlade.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>

namespace {

// Monsters of the walk itself: not the boss, its companions, the thief or a cursed party's wisps.
bool isRoomMonster(const LevelGenerator::Placement& p)
{
    // Wisps are split by their argument: those with 2 belong to the cursed party and are dropped,
    // while other wisps still count as room monsters.
    return !isBossType(p.type) && p.type != EntityType::CRAWLER && p.type != EntityType::THIEF
        && !(p.type == EntityType::WISP && p.argument == 2);
}

struct PopulationCase {
    const char* name;
    int levelType;
    int floor;
    // The distances are compared with <=, so 6 and 6 keep 13 by 13 tiles free, and 10 and 7 keep
    // 21 by 15.
    int startColumns; // the half sizes of the box round the entrance that stays free
    int startRows;
    int cellHeight; // with 10 rows no tile lies far enough from the start for a thief
};

class EnemyPopulationTest : public ::testing::TestWithParam<PopulationCase> { };

TEST_P(EnemyPopulationTest, RoomsStayWithinBudgetAndOutOfTheStartBoxAndTheBossCell)
{
    const PopulationCase& c = GetParam();
    int thiefFloors = 0;
    for (uint32_t seed = 1; seed <= 15; ++seed) {
        PopulationFloor f = makePopulationFloor(c.levelType, c.floor, 4, 16, c.cellHeight);
        // Even seeds turn the second room into a shop and odd seeds leave it a normal room, so
        // both kinds of floor get the budget and start box checks.
        f.room(1)->isShopRoom = seed % 2 == 0; // no monster ever stands in a shop
        LevelGenerator gen;
        gen.seed(seed);
        EXPECT_EQ(gen.addRandomEnemies(*f.level, c.levelType), 0); // nothing is a champion outside hard mode

        const int rw = f.level->roomWidth;
        const sf::Vector2i start = f.level->entrances.front();
        std::map<int, std::vector<float>> weightsByCell;
        for (const auto& p : gen.placements) {
            if (!isRoomMonster(p))
                continue;
            const sf::Vector2i tile = placementTile(p);
            // The rooms stand in a single row, so the column alone gives the cell: with rooms 16
            // wide, column 35 lies in cell 2.
            const int cell = tile.x / rw;
            EXPECT_FALSE(std::abs(tile.x - start.x) <= c.startColumns && std::abs(tile.y - start.y) <= c.startRows)
                << "seed " << seed << " kind " << static_cast<int>(p.type) << " at " << tile.x << ", " << tile.y;
            EXPECT_NE(cell, f.level->bossRoomX) << "seed " << seed;
            if (f.room(1)->isShopRoom) {
                EXPECT_NE(cell, 1) << "seed " << seed;
            }
            // A minnow's weight counts only when it is the first monster noted in its cell; later
            // minnows add nothing. Three minnows in a fresh room give one weight, and a minnow
            // after a slime gives none. The lookup creates a missing entry, but that entry gets a
            // weight at once, so no list is empty when back() is read below.
            if (p.type != EntityType::MINNOW || weightsByCell[cell].empty())
                weightsByCell[cell].push_back(Monster::getSpawnWeight(p.type));
        }
        // Each room stops as soon as its budget is reached: without its last monster it was below budget.
        for (const auto& [cell, weights] : weightsByCell) {
            float spent = 0.f;
            for (float weight : weights)
                spent += weight;
            const float budget = f.room(cell)->getMonsterBudget(static_cast<unsigned>(c.floor), false, false);
            // The last monster may overshoot the budget, but none may follow it. With a budget of
            // 5, weights 2, 2, 3 pass because 7 - 3 is 4; a further monster of weight 1 would
            // fail, as 8 - 1 is 7. This relies on the weights being in the order of placement.
            EXPECT_LT(spent - weights.back(), budget) << "seed " << seed << " cell " << cell;
        }
        const int bosses = static_cast<int>(std::count_if(
            gen.placements.begin(), gen.placements.end(), [](const auto& p) { return isBossType(p.type); }));
        EXPECT_EQ(bosses, 1) << "seed " << seed;
        const int thieves = gen.countPlacements(EntityType::THIEF);
        EXPECT_LE(thieves, 1);
        // The generator is new for each seed, so its run-wide thief count must equal the thieves
        // of this one floor.
        EXPECT_EQ(gen.thievesSpawned, thieves);
        if (c.floor == 0 || c.cellHeight <= 10) {
            EXPECT_EQ(thieves, 0);
        }
        thiefFloors += thieves;
    }
    // A thief is a matter of chance on a single floor, so the thieves are summed over all 15 seeds
    // and just one is required.
    if (c.floor > 0 && c.cellHeight > 10) {
        EXPECT_GT(thiefFloors, 0) << "a thief turns up on some later floors";
    }
}

// LowCaves differs from FirstActLaterFloor only in its 10-row cells, which isolates the effect of
// height on the thief.
INSTANTIATE_TEST_SUITE_P(Population, EnemyPopulationTest,
    ::testing::Values(PopulationCase { "FirstActFirstFloor", 0, 0, 6, 6, 20 },
        PopulationCase { "FirstActLaterFloor", 0, 2, 6, 6, 20 }, PopulationCase { "LowCaves", 0, 2, 6, 6, 10 },
        PopulationCase { "SecondAct", 1, 4, 6, 6, 20 }, PopulationCase { "ThirdAct", 2, 8, 10, 7, 20 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnemyPopulation, SameSeedSamePopulation)
{
    // Floor and generator are both built anew in each call, so two runs share nothing but the
    // seed. The tuples keep placement order, and a changed order counts as a difference too.
    auto run = [](uint32_t seed) {
        PopulationFloor f = makePopulationFloor(0, 2);
        LevelGenerator gen;
        gen.seed(seed);
        gen.addRandomEnemies(*f.level, 0);
        std::vector<std::tuple<int, float, float, int>> out;
        for (const auto& p : gen.placements)
            out.emplace_back(static_cast<int>(p.type), p.x, p.y, p.argument);
        return out;
    };
    EXPECT_EQ(run(7), run(7));
    // Two empty lists would also be equal, so this keeps the comparison above from passing on
    // nothing.
    EXPECT_FALSE(run(7).empty());
    EXPECT_NE(run(7), run(8));
}

TEST(EnemyPopulation, BookPedestalRoomsAndRoomsWithoutExitsStayEmpty)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        PopulationFloor f = makePopulationFloor(0, 4);
        f.room(1)->isBookPedestalRoom = true;
        // A room type of 0 has no exit bits set, which makes the third room one without exits.
        f.room(2)->roomType = 0;
        LevelGenerator gen;
        gen.seed(seed);
        gen.addRandomEnemies(*f.level, 0);
        for (const auto& p : gen.placements) {
            if (isRoomMonster(p)) {
                const int cell = placementTile(p).x / f.level->roomWidth;
                EXPECT_TRUE(cell != 1 && cell != 2) << "seed " << seed << " cell " << cell;
            }
        }
    }
}

// A saw runs up and down the eighth column of the second room and an axe swings from the ceiling of the third:
// no monster is placed on the saw's track or in the disc the axe's blade sweeps (with half a tile to spare),
// while on the same floors without them monsters stand there.
TEST(EnemyPopulation, NoMonsterIsPlacedOnASawTrackOrInAnAxeSwing)
{
    constexpr int SAW_COLUMN = 16 + 7;
    constexpr int AXE_COLUMN = 32 + 7;
    int besideNoBlades = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Each seed is run with and without the blades. The second run shows that monsters would
        // otherwise stand in the forbidden places.
        for (const bool blades : { true, false }) {
            PopulationFloor f = makePopulationFloor(0, 4);
            auto saw = std::make_shared<SawBlade>(SAW_COLUMN * 16.f, 5 * 16.f);
            saw->behavior = SAW_BLADE_VERTICAL;
            auto axe = std::make_shared<PendulumAxe>(AXE_COLUMN * 16.f + 4.f, 5 * 16.f);
            if (blades) {
                std::shared_ptr<Entity> sawEntity = saw;
                std::shared_ptr<Entity> axeEntity = axe;
                f.level->addEntity(sawEntity);
                f.level->addEntity(axeEntity);
            }
            LevelGenerator gen;
            gen.seed(seed);
            gen.addRandomEnemies(*f.level, 0);
            // Its pivot is under the ceiling above it, 68.5 pixels over its centre.
            const float pivotX = AXE_COLUMN * 16.f + 8.5f;
            const float pivotY = 16.f;
            if (blades) {
                // The swing check below uses fixed numbers for the pivot and the arm, so they are
                // first compared with the axe itself. If the axe hung elsewhere, the disc would be
                // measured in the wrong place.
                ASSERT_FLOAT_EQ(axe->pivotX, pivotX);
                ASSERT_FLOAT_EQ(axe->pivotY, pivotY);
                ASSERT_FLOAT_EQ(axe->armLength, 68.5f);
            }
            const float reach = 68.5f + 8.f;
            for (const auto& p : gen.placements) {
                if (!isRoomMonster(p))
                    continue;
                const sf::Vector2i tile = placementTile(p);
                // The distance is taken from the middle of the tile's top edge. Tile (39, 5) gives
                // dx -0.5 and dy 64, so 4096.25 is below 76.5 squared, 5852.25, and it lies in the
                // swing. Tile (39, 6) gives dy 80, and 6400.25 is outside.
                const float dx = static_cast<float>(tile.x * 16 + 8) - pivotX;
                const float dy = static_cast<float>(tile.y * 16) - pivotY;
                const bool onTrack = tile.x == SAW_COLUMN;
                const bool inSwing = tile.y >= 1 && dx * dx + dy * dy < reach * reach;
                if (blades) {
                    EXPECT_FALSE(onTrack) << "seed " << seed << " row " << tile.y;
                    EXPECT_FALSE(inSwing) << "seed " << seed << " at " << tile.x << ", " << tile.y;
                } else if (onTrack || inSwing) {
                    ++besideNoBlades;
                }
            }
        }
    }
    // Without this count the blade checks could pass simply because no monster ever came near
    // those tiles.
    EXPECT_GT(besideNoBlades, 0);
}

TEST(EnemyPopulation, CursedPartyBringsWispsBeyondTheRightEdge)
{
    for (bool cursed : { false, true }) {
        PopulationFloor f = makePopulationFloor(0, 1);
        LevelGenerator gen;
        gen.seed(3);
        gen.anyPlayerWispCursed = cursed;
        gen.addRandomEnemies(*f.level, 0);
        int beyond = 0;
        for (const auto& p : gen.placements)
            if (p.type == EntityType::WISP && p.x >= static_cast<float>(f.level->width * 16))
                ++beyond;
        // One room row: k = 0 for every cell, one wisp a room width right of the edge per cell.
        EXPECT_EQ(beyond, cursed ? f.level->roomsX : 0);
    }
}

} // namespace

namespace {

// A creature that accepts any champion level: stands in for the first act's ground kinds.
template <EntityType Kind> class ChampionTestMonster : public Monster {
public:
    explicit ChampionTestMonster(const EntityFactory::Making& making)
        : Monster(making.x, making.y, Kind, 14.f, 14.f)
    {
    }
    // Accepts every level and stores it, since the test finds champions by a championLevel above
    // 0.
    bool setChampion(int level) override
    {
        championLevel = level;
        return true;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

// The kind table holds a plain function in make, so each kind gets its own instance of this
// template.
template <EntityType Kind> std::shared_ptr<Entity> makeChampionTestMonster(const EntityFactory::Making& making)
{
    return std::make_shared<ChampionTestMonster<Kind>>(making);
}

// Puts the stand-ins into the kind table for the test and the real lines back afterwards.
class HardModeChampions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lines are copied in the order of KINDS, so saved[0] is the goblin's and saved[1] the
        // slime's. Changing the order of KINDS means changing these indices too.
        for (EntityType kind : KINDS)
            saved.push_back(EntityFactory::getKind(kind));
        // Only make is replaced in the copy; whatever else the kind's line holds stays as the game
        // registered it.
        EntityFactory::KindLine goblin = saved[0];
        goblin.make = &makeChampionTestMonster<EntityType::GOBLIN>;
        EntityFactory::KindLine slime = saved[1];
        slime.make = &makeChampionTestMonster<EntityType::SLIME>;
        EntityFactory::registerKind(EntityType::GOBLIN, goblin);
        EntityFactory::registerKind(EntityType::SLIME, slime);
        // The other creatures of the floor's act stay unmade, so that the run's champions are the two above.
        for (EntityType kind : UNMADE) {
            savedUnmade.push_back(EntityFactory::getKind(kind));
            EntityFactory::KindLine line = savedUnmade.back();
            line.make = nullptr;
            EntityFactory::registerKind(kind, line);
        }
    }
    void TearDown() override
    {
        for (size_t i = 0; i < KINDS.size(); ++i)
            EntityFactory::registerKind(KINDS[i], saved[i]);
        for (size_t i = 0; i < UNMADE.size(); ++i)
            EntityFactory::registerKind(UNMADE[i], savedUnmade[i]);
    }
    static constexpr std::array<EntityType, 2> KINDS { EntityType::GOBLIN, EntityType::SLIME };
    static constexpr std::array<EntityType, 8> UNMADE { EntityType::BAT, EntityType::DIVEBOMBER, EntityType::LURKER,
        EntityType::PIRANHA, EntityType::MINNOW, EntityType::MIMIC, EntityType::THIEF, EntityType::POLTERGEIST };
    std::vector<EntityFactory::KindLine> savedUnmade;
    std::vector<EntityFactory::KindLine> saved;
};

TEST_F(HardModeChampions, OnePerFloorAndNoKindTwiceInARun)
{
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        // The generator sits outside the floor loop because it carries the record of used champion
        // kinds. One made per floor would start a new run each time.
        LevelGenerator gen;
        gen.seed(seed);
        int total = 0;
        for (int floor = 0; floor < 4; ++floor) {
            PopulationFloor f = makePopulationFloor(0, 2);
            f.level->hardMode = true;
            const int champions = gen.addRandomEnemies(*f.level, 0);
            EXPECT_LE(champions, 1);
            int marked = 0;
            // Counts the champions among the floor's real entities, so the returned number must
            // match creatures that were actually marked. Entities that are no monsters give a null
            // cast and are passed over.
            for (const auto& entity : f.entities) {
                const auto* monster = dynamic_cast<const Monster*>(entity.get());
                if (monster != nullptr && monster->championLevel > 0)
                    ++marked;
            }
            EXPECT_EQ(marked, champions);
            // Two kinds can become champions, so the first two floors must each use one up. With
            // the total of 2 below, the last two floors must then have none.
            if (floor < 2) {
                EXPECT_EQ(champions, 1) << "an unused kind is still on hand";
            }
            total += champions;
        }
        EXPECT_EQ(total, 2) << "goblins and slimes: one champion each in the run";
        EXPECT_EQ(gen.monsterTypeCounts[EntityType::GOBLIN], 1);
        EXPECT_EQ(gen.monsterTypeCounts[EntityType::SLIME], 1);
    }
}

} // namespace
