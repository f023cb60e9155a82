/*
 * Checks what generateTreasure does to the chests of a fixture floor and what it adds to it. The
 * tests put chest entities on the level first and keep pointers to them, because the generator
 * removes a chest by marking it dead, while mimics, fairy cages, crates and other additions show
 * up in its placements. A test therefore reads its result from two places: living for the chests,
 * countPlacements or the placement list for the rest.
 */
#include "PopulationFixture.h"

#include "objects/Chest.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Chests standing on the floor row (8) of the rooms after the first, at the given columns.
std::vector<std::shared_ptr<Entity>> addChests(Level& level, const std::vector<int>& columns)
{
    std::vector<std::shared_ptr<Entity>> chests;
    for (int column : columns)
        chests.push_back(addMarker(level, EntityType::CHEST, column * 16.f, 8 * 16.f));
    return chests;
}

int living(const std::vector<std::shared_ptr<Entity>>& chests)
{
    // Removed chests stay in the caller's list with dead set, so the size of the list says nothing
    // about how many are left.
    return static_cast<int>(std::count_if(chests.begin(), chests.end(), [](const auto& c) { return !c->dead; }));
}

// One floor to thin out. Floors count from 0, and chests is how many of the test's ten columns get
// one, so it must not exceed 10.
struct ChestCase {
    const char* name;
    int floor;
    int champions;
    int chests;
    int survivors;
};

class ChestLimitTest : public ::testing::TestWithParam<ChestCase> { };

// The limit is 3 less the champions, but never below 1: no champion keeps 3, one keeps 2, and five
// still keep 1. It is an upper limit, so a floor with only two chests keeps both.
TEST_P(ChestLimitTest, KeepsThreeLessTheChampionsAndAtLeastOne)
{
    const ChestCase& c = GetParam();
    const std::vector<int> columns { 18, 21, 24, 27, 34, 37, 40, 43, 50, 53 };
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        PopulationFloor f = makePopulationFloor(0, c.floor);
        const auto chests = addChests(*f.level, std::vector<int>(columns.begin(), columns.begin() + c.chests));
        LevelGenerator gen;
        gen.seed(seed);
        gen.generateTreasure(*f.level, c.champions);
        EXPECT_EQ(living(chests), c.survivors) << "seed " << seed;
        // This only caps the mimics, at one from floor 2 on and none before;
        // MimicsTurnUpOnLaterFloors shows that they do occur.
        EXPECT_LE(gen.countPlacements(EntityType::MIMIC), c.floor > 1 ? 1 : 0);
        for (const auto& p : gen.placements) {
            if (p.type != EntityType::MIMIC)
                continue;
            // A mimic takes over the exact position of a chest that was removed, so it never
            // shares a tile with a surviving one.
            const bool onARemovedChest = std::any_of(chests.begin(), chests.end(),
                [&](const auto& chest) { return chest->dead && chest->x == p.x && chest->y == p.y; });
            EXPECT_TRUE(onARemovedChest);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Population, ChestLimitTest,
    ::testing::Values(ChestCase { "NoChampion", 3, 0, 10, 3 }, ChestCase { "OneChampion", 3, 1, 10, 2 },
        ChestCase { "ManyChampionsKeepOne", 3, 5, 10, 1 }, ChestCase { "FewerChestsThanTheLimit", 3, 0, 2, 2 },
        ChestCase { "FirstFloorHasNoMimic", 0, 0, 10, 3 },
        ChestCase { "SecondFloorHasNoMimicButItsCage", 1, 0, 10, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

// Boss, life-water and linked chests are no treasure locations: only the common ones are thinned out.
TEST(Treasure, OnlyCommonChestsAreThinned)
{
    PopulationFloor f = makePopulationFloor(0, 3);
    std::vector<std::shared_ptr<Entity>> common;
    std::vector<std::shared_ptr<Entity>> special;
    const std::vector<int> columns { 18, 21, 24, 27, 34, 37, 40, 43 };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The first five chests are common; i = 5, 6 and 7 give the types 1, 2 and 3.
        const std::int32_t type = i < 5 ? CHEST_COMMON : static_cast<std::int32_t>(i - 4); // boss, life water, linked
        std::shared_ptr<Entity> chest = std::make_shared<Chest>(columns[i] * 16.f, 8 * 16.f, CHEST_COMMON);
        f.level->addEntity(chest);
        // The type is set only after the chest has joined the level, so the constructor and
        // addEntity both see a common chest.
        static_cast<Chest&>(*chest).chestType = type;
        (i < 5 ? common : special).push_back(chest);
    }
    LevelGenerator gen;
    gen.seed(5);
    gen.generateTreasure(*f.level, 0);
    // Five common chests shrink to the limit of three, while the three special ones neither go nor
    // count towards it.
    EXPECT_EQ(living(common), 3);
    EXPECT_EQ(living(special), 3);
    for (const auto& chest : common)
        chest->setLevel(nullptr);
    for (const auto& chest : special)
        chest->setLevel(nullptr);
}

// Whether a mimic appears depends on the seed, so the test asks for at least one over 60 seeds
// instead of one on a given floor. Floor 2 is the first that may have them.
TEST(Treasure, MimicsTurnUpOnLaterFloors)
{
    int mimics = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        PopulationFloor f = makePopulationFloor(0, 2);
        addChests(*f.level, { 18, 21, 24, 27, 34, 37, 40, 43, 50, 53 });
        LevelGenerator gen;
        gen.seed(seed);
        gen.generateTreasure(*f.level, 0);
        mimics += gen.countPlacements(EntityType::MIMIC);
    }
    EXPECT_GT(mimics, 0);
}

TEST(Treasure, ChestsInTheStartRoomOnTheExitOrOnABranchEntranceGo)
{
    // A generated floor's branch entrance already has its exit doodad when the treasure is placed.
    for (const int kind : { Tile::EXIT_BRANCH, Tile::EXIT_BRANCH_MADE }) {
        PopulationFloor f = makePopulationFloor(0, 3);
        f.level->getTile(40, 8)->exitKind = kind;
        // In order: the start room, the exit, the branch entrance and a plain spot. Once the first
        // three are gone, the one left is under the limit of three, so thinning cannot take it and
        // the result does not hang on the seed.
        const auto chests = addChests(*f.level, { 10, f.level->exitX, 40, 24 });
        LevelGenerator gen;
        gen.seed(1);
        gen.generateTreasure(*f.level, 0);
        EXPECT_TRUE(chests[0]->dead) << "exit kind " << kind;
        EXPECT_TRUE(chests[1]->dead) << "exit kind " << kind;
        EXPECT_TRUE(chests[2]->dead) << "exit kind " << kind;
        EXPECT_FALSE(chests[3]->dead) << "exit kind " << kind;
    }
}

TEST(Treasure, FairyCageOncePerActOnItsSecondFloor)
{
    struct Visit {
        int floor;
        int cages;
    };
    // One generator serves all the visits, because fairiesSpawned has to outlast a floor for the
    // second visit to floor 1 to get no cage.
    LevelGenerator gen;
    gen.seed(4);
    // The second floor of the first act twice in one run (a reload), a third floor, the second act's.
    for (const Visit v : { Visit { 1, 1 }, Visit { 1, 0 }, Visit { 2, 0 }, Visit { 4, 1 } }) {
        PopulationFloor f = makePopulationFloor(0, v.floor);
        // Four chests end as three either way: with a cage, 4 - 1 = 3 is already within the limit;
        // without one, thinning removes the fourth.
        const auto chests = addChests(*f.level, { 18, 21, 24, 27 });
        // Placements pile up over calls, so without this the cage of the first visit would be
        // counted again.
        gen.placements.clear();
        gen.generateTreasure(*f.level, 0);
        EXPECT_EQ(gen.countPlacements(EntityType::FAIRY_CAGE), v.cages) << "floor " << v.floor;
        EXPECT_EQ(f.level->fairyLevel, v.cages == 1);
        // The cage takes one chest; three of the others stay.
        EXPECT_EQ(living(chests), 3);
    }
    // One flag per act. Acts have three floors, so floor 1 sets the first flag and floor 4, the
    // second floor of the next act, sets the second.
    EXPECT_EQ(gen.fairiesSpawned, (std::vector<bool> { true, true, false, false }));
}

TEST(Treasure, CratesOnFreeFloorAwayFromTheStartChestsAndShrines)
{
    for (int levelType : { 0, 1, 2 }) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            PopulationFloor f = makePopulationFloor(levelType, 3);
            f.room(2)->isShopRoom = true;
            addChests(*f.level, { 18, 21, 24, 27, 50 });
            addMarker(*f.level, EntityType::SHRINE, 52 * 16.f, 7 * 16.f, 16.f, 32.f); // its middle on row 8
            LevelGenerator gen;
            gen.seed(seed);
            gen.generateTreasure(*f.level, 0);
            const sf::Vector2i start = f.level->entrances.front();
            int crates = 0;
            for (const auto& p : gen.placements) {
                if (p.type != EntityType::DOODAD)
                    continue;
                ++crates;
                // Doodad kind 16 is the crate, the only doodad expected here.
                EXPECT_EQ(p.argument, 16);
                const sf::Vector2i tile = placementTile(p);
                EXPECT_FALSE(f.level->isTileSolid(tile.x, tile.y));
                EXPECT_TRUE(f.level->isTileSolid(tile.x, tile.y + 1));
                EXPECT_FALSE(std::abs(tile.x - start.x) <= 5 && std::abs(tile.y - start.y) <= 2);
                EXPECT_NE(tile.x / f.level->roomWidth, 2) << "no crate in a shop";
                // The columns of the chests and the shrine; 53 must stay free too, although the
                // shrine marker is only 16 pixels wide and starts at column 52.
                for (int column : { 18, 21, 24, 27, 50, 52, 53 }) {
                    EXPECT_FALSE(tile.x == column && tile.y == 8) << "seed " << seed << " column " << column;
                }
            }
            // The number is exact for each level type and seed, so a spot ruled out by the checks
            // above must not cost the floor a crate.
            EXPECT_EQ(crates, 8);
            // Level type 2 may have poltergeists, so nothing is asserted about them there.
            if (levelType != 2) {
                EXPECT_EQ(gen.countPlacements(EntityType::POLTERGEIST), 0);
            }
            // At most one rat comes with the crates, and none on level type 1.
            EXPECT_LE(gen.countPlacements(EntityType::RAT), levelType == 1 ? 0 : 1);
        }
    }
}

} // namespace
