/*
 * Checks the level generator's own bookkeeping and its choice of generator for a floor, with rooms
 * taken from a database only where whole floors are built. Some tests set the generator's public
 * fields by hand, make one call and compare the fields afterwards. The feel tests first search for
 * a seed whose first draw falls on the wanted side of 0.025, so the outcome is fixed and not left
 * to chance. Two tests put a room database into the static slot of ResourceManager; they set it
 * back to null at the end, because later tests in the same process share that slot.
 */
#include "levelgen/LevelGenerator.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "resources/ResourceManager.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class LevelGeneratorTest : public TempFolderTest {
protected:
    // A generator whose next randomFloat is at most 0.025 (the feel draw passes): the first seed from 1 up
    // whose first draw qualifies.
    static void seedForAFeel(LevelGenerator& generator)
    {
        // The draw that tests a seed also uses it up, so the seed is set a second time: the
        // caller's next draw is then the very value that was just checked. The loop has no upper
        // bound and ends at the first seed that qualifies.
        for (uint32_t s = 1;; ++s) {
            generator.seed(s);
            if (generator.randomFloat() <= 0.025f) {
                generator.seed(s);
                return;
            }
        }
    }

    LevelGenerator::EntityList entities;
};

TEST_F(LevelGeneratorTest, StartsEmptyAndANewCycleClearsOnlyTheCycleState)
{
    // The address 0x10 stands for no real object. The test only compares the pointer, so nothing
    // called here may follow it.
    LevelGenerator generator(reinterpret_cast<ItemGenerator*>(0x10));
    EXPECT_EQ(generator.roomDatabase, nullptr);
    EXPECT_EQ(generator.itemGenerator, reinterpret_cast<ItemGenerator*>(0x10));
    EXPECT_EQ(generator.fairiesSpawned, std::vector<bool>(4, false));
    EXPECT_EQ(generator.numPlayers, 1);
    EXPECT_FALSE(generator.newGamePlus);

    // Each field is moved off its starting value first, so that a field the reset forgets, or one
    // it clears by mistake, shows up below.
    generator.fairiesSpawned[2] = true;
    generator.intermissionShopkeepers[1] = true;
    generator.thievesSpawned = 3;
    generator.spawnedBosses.insert(EntityType::SHRINE);
    generator.usedLevelFeels.insert(Level::FEEL_SLIMY);
    generator.shrineTypeCounts[4] = 2;
    generator.hardMode = true;
    generator.resetState();

    // A reset also marks the run as new game plus. Used feels, shrine counts and hard mode outlast
    // it, unlike the spawn records.
    EXPECT_TRUE(generator.newGamePlus);
    EXPECT_EQ(generator.fairiesSpawned, std::vector<bool>(4, false));
    EXPECT_EQ(generator.intermissionShopkeepers, std::vector<bool>(4, false));
    EXPECT_EQ(generator.thievesSpawned, 0);
    EXPECT_TRUE(generator.spawnedBosses.empty());
    EXPECT_EQ(generator.usedLevelFeels, std::set<int32_t> { Level::FEEL_SLIMY });
    EXPECT_EQ(generator.shrineTypeCounts.at(4), 2);
    EXPECT_TRUE(generator.hardMode);
}

TEST_F(LevelGeneratorTest, CopiesItsStateIntoALevel)
{
    struct Case {
        bool networked;
        bool clientSide;
        bool serverSide;
    };
    // The server side is derived: networked and not a client. An offline level is neither side, so
    // both flags stay false there.
    for (const Case c : { Case { false, false, false }, Case { true, false, true }, Case { true, true, false } }) {
        LevelGenerator generator(reinterpret_cast<ItemGenerator*>(0x20));
        generator.networked = c.networked;
        generator.clientSide = c.clientSide;
        generator.numPlayers = 3;
        generator.newGamePlus = true;
        generator.hardMode = true;
        Level level(1, 1, 12, 8, ACT_ONE);
        generator.copyStateToLevel(level);
        EXPECT_EQ(level.isServerSide, c.serverSide);
        EXPECT_EQ(level.isClientSide, c.clientSide);
        EXPECT_EQ(level.numPlayers, 3);
        EXPECT_TRUE(level.newGamePlus);
        EXPECT_TRUE(level.hardMode);
        EXPECT_EQ(level.itemGenerator, reinterpret_cast<ItemGenerator*>(0x20));
    }
}

TEST_F(LevelGeneratorTest, TheBuiltInWorldStandsInForANullDatabase)
{
    // Only the address of this database matters here; no room is asked of it.
    auto world = std::make_shared<RoomDatabase>(true, "no-such-rooms.json");
    ResourceManager::setBuiltInRoomDatabase(world);
    LevelGenerator generator;
    EXPECT_EQ(generator.getRoomDatabase(), world.get());
    // The lookup also stores what it found in the generator's own field.
    EXPECT_EQ(generator.roomDatabase, world.get());
    ResourceManager::setBuiltInRoomDatabase(nullptr);
}

// Every floor goes to its generator: the main line to floor 8, the islands on 9 to 11, the final fight from 12
// on; branch floors to the ruins, the forest, the tower and the factory, each marked as a branch.
TEST_F(LevelGeneratorTest, EachFloorGoesToItsGenerator)
{
    const auto world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    ResourceManager::setBuiltInRoomDatabase(world);
    struct Case {
        bool branch;
        int32_t floor;
        int32_t levelType;
    };
    // The floors sit on the edges of each range. Branch floors change kind every three floors (0
    // to 2, 3 to 5, 6 to 8), and from 9 on the kind stays the fourth, which is why floor 14 is
    // tried too.
    const Case cases[] = { { false, 8, ACT_THREE }, { false, 9, ACT_FOUR }, { false, 11, ACT_FOUR },
        { false, 12, FINAL_FIGHT }, { false, 40, FINAL_FIGHT }, { true, 0, BRANCH_ONE }, { true, 2, BRANCH_ONE },
        { true, 3, BRANCH_TWO }, { true, 5, BRANCH_TWO }, { true, 6, BRANCH_THREE }, { true, 8, BRANCH_THREE },
        { true, 9, BRANCH_FOUR }, { true, 14, BRANCH_FOUR } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        LevelGenerator generator;
        // Adding one keeps the seed above zero for floor 0 and gives each floor number a
        // repeatable build.
        generator.seed(static_cast<uint32_t>(c.floor) + 1);
        LevelGenerator::EntityList floorEntities;
        const std::unique_ptr<Level> level = c.branch ? generator.generateBranchLevel(floorEntities, c.floor)
                                                      : generator.generateNextLevel(floorEntities, c.floor);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->levelType, c.levelType);
        EXPECT_EQ(level->isBranch, c.branch);
        // Once another test has registered the kinds, the rooms make their creatures (the final boss with its
        // weapons): they leave the world with the floor.
        leaveWorld(floorEntities);
    }
    ResourceManager::setBuiltInRoomDatabase(nullptr);
}

// The feel step: only a first-act floor gets a feel, each feel once per run, the damp one only offline.
TEST_F(LevelGeneratorTest, OnlyFirstActFloorsGetAFeelAndEachFeelOnce)
{
    struct Case {
        int32_t levelType;
        bool networked;
        std::set<int32_t> used;
        std::set<int32_t> possible; // empty: no feel
    };
    const Case cases[] = {
        { ACT_ONE, false, {}, { Level::FEEL_DAMP, Level::FEEL_SLIMY } },
        { ACT_ONE, true, {}, { Level::FEEL_SLIMY } },
        { ACT_ONE, false, { Level::FEEL_SLIMY }, { Level::FEEL_DAMP } },
        { ACT_ONE, false, { Level::FEEL_DAMP, Level::FEEL_SLIMY }, {} },
        { ACT_ONE, true, { Level::FEEL_SLIMY }, {} },
        { ACT_TWO, false, {}, {} },
        { BRANCH_ONE, false, {}, {} },
    };
    for (const Case& c : cases) {
        LevelGenerator generator;
        generator.networked = c.networked;
        generator.usedLevelFeels = c.used;
        // Every case gets a draw that passes, the second act and the branch included. Where no
        // feel is expected, it is therefore the floor type or the used feels that prevent it, not
        // luck.
        seedForAFeel(generator);
        Level level(1, 1, 12, 8, c.levelType);
        generator.postProcessLevel(level);
        if (c.possible.empty()) {
            EXPECT_EQ(level.levelFeel, Level::FEEL_NONE) << c.levelType;
            // A floor without a feel must not record one either.
            EXPECT_EQ(generator.usedLevelFeels, c.used);
        } else {
            // With two feels open either may come, so the test asks for membership; the chosen one
            // must then be recorded as used.
            EXPECT_EQ(c.possible.count(level.levelFeel), 1u) << level.levelFeel;
            EXPECT_EQ(generator.usedLevelFeels.count(level.levelFeel), 1u);
        }
    }

    // A draw above 0.025 gives no feel at all.
    LevelGenerator generator;
    // The search of seedForAFeel turned round: the first seed whose first draw is too high, set
    // again so that postProcessLevel meets that same draw.
    for (uint32_t s = 1;; ++s) {
        generator.seed(s);
        if (generator.randomFloat() > 0.025f) {
            generator.seed(s);
            break;
        }
    }
    Level level(1, 1, 12, 8, ACT_ONE);
    generator.postProcessLevel(level);
    EXPECT_EQ(level.levelFeel, Level::FEEL_NONE);
    EXPECT_TRUE(generator.usedLevelFeels.empty());
}

} // namespace
