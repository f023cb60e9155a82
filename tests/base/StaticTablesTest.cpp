/*
 * Pins the constant tables and the lookups over them: name arrays read through nameOf, condition
 * names mapped back to numbers, and monster maps keyed by plain type or area numbers. The spawn
 * tests also hold the maps to each other, since a type listed in one needs entries in others.
 * Condition lookups share one name table per process, so its first build is tested in a child
 * process and its concurrent use with threads.
 */
#include "base/StaticTables.h"
#include "level/Condition.h"
#include "support/TempFolderTest.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class ConditionNameTest : public TempFolderTest { };

TEST(StaticTablesTest, TablesHaveTheirFullSize)
{
    EXPECT_EQ(std::size(SAW_BLADE_MOVEMENT_NAMES), 3u);
    EXPECT_EQ(std::size(ACT_NAMES), 12u);
    EXPECT_EQ(std::size(GOD_NAMES), 7u);
    EXPECT_EQ(std::size(SLIME_COLOR_NAMES), 6u);
    EXPECT_EQ(std::size(CONDITION_TYPE_NAMES), 27u);
    EXPECT_EQ(monsterSpawnWeights().size(), 58u);
    EXPECT_EQ(monsterSpawnLocationKinds().size(), 28u);
    EXPECT_EQ(monsterRespawnPools().size(), 8u);
    EXPECT_EQ(monsterMinimumActFloors().size(), 4u);
}

TEST(StaticTablesTest, NamesByValueWithOutOfRangeValuesEmpty)
{
    struct Case {
        const char* got;
        std::string expected;
    };
    const Case cases[] = {
        { nameOf(CONDITION_TYPE_NAMES, 26), "SPECIAL_EXTINGUISH_TORCH" },
        { nameOf(CONDITION_TYPE_NAMES, Condition::UNKNOWN_TYPE), "" },
        { nameOf(CONDITION_TYPE_NAMES, -1), "" },
        { nameOf(ACT_NAMES, 5), "BRANCH_THREE" }, // the branches are not in numeric order
        { nameOf(ACT_NAMES, 11), "FINAL_FIGHT" },
        { nameOf(ACT_NAMES, 12), "" },
        { nameOf(GOD_NAMES, 6), "GOD_UNKNOWN" },
        { nameOf(SLIME_COLOR_NAMES, 3), "default" },
        { nameOf(SAW_BLADE_MOVEMENT_NAMES, 2), "VERTICAL" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(StaticTablesTest, InterfaceColours)
{
    EXPECT_EQ(GUI_HIGHLIGHT_COLOR, sf::Color(90, 255, 255, 255));
    EXPECT_EQ(GUI_DIMMED_COLOR, sf::Color(100, 100, 100, 255));
}

// The name table is built by the first lookup in the process, so this runs in a fresh child process.
TEST(StaticTablesDeathTest, FirstConditionLookupBuildsTheNameTable)
{
    // The threadsafe style runs the test program again for the child instead of merely forking, so
    // lookups made earlier by other tests are not inherited. The count must go from 0 to 27
    // through this single lookup.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::size_t before = Condition::getKnownTypeNameCount();
            int type = Condition::getTypeFromString("OR");
            std::size_t after = Condition::getKnownTypeNameCount();
            std::exit(before == 0 && type == 1 && after == 27 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ConditionNameTest, EveryNameGivesItsType)
{
    for (int type = 0; type < 27; ++type)
        EXPECT_EQ(Condition::getTypeFromString(CONDITION_TYPE_NAMES[type]), type) << CONDITION_TYPE_NAMES[type];
    EXPECT_EQ(Condition::getKnownTypeNameCount(), 27u);
    EXPECT_FALSE(logContains("Unable to find type"));
}

TEST_F(ConditionNameTest, UnknownNameIsLoggedAndGivesTheUnknownType)
{
    // "or" differs from the known name "OR" only in case, so the match is case-sensitive.
    for (const std::string name : { "", "or", "TOUCHING_PLAYER ", "NOT_A_CONDITION" }) {
        EXPECT_EQ(Condition::getTypeFromString(name), Condition::UNKNOWN_TYPE) << "'" << name << "'";
        EXPECT_TRUE(logContains("Condition::getTypeFromString Unable to find type for string: " + name));
    }
}

TEST_F(ConditionNameTest, LookupsFromSeveralThreadsAgree)
{
    // Each thread counts only in its own element, so the counters need no lock, and they are read
    // after the joins.
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                // Thread t starts at type t and wraps: thread 3 reaches type 0 at i = 24, as (3 +
                // 24) % 27 = 0. In 200 steps each thread goes through all 27 names.
                int type = (t + i) % 27;
                if (Condition::getTypeFromString(CONDITION_TYPE_NAMES[type]) != type)
                    ++wrong[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(MonsterSpawnTablesTest, MinnowWeighsExactlyOneSixth)
{
    // The quotient is taken in double and rounded once to float, so a shortened decimal such as
    // 0.1667 in the table would fail this exact comparison.
    EXPECT_EQ(monsterSpawnWeights().at(17), static_cast<float>(1.0 / 6.0));
    EXPECT_EQ(monsterSpawnWeights().at(37), 2.5f); // Juggernaut, the heaviest
}

TEST(MonsterSpawnTablesTest, BossesWeighNothingAndTheSprigganWeightHasNoEntry)
{
    const auto& weights = monsterSpawnWeights();
    for (int type = 49; type <= 67; ++type) {
        if (type == 54) {
            // An absent key and a stored zero are told apart: 54 must be missing, its neighbours
            // present with 0.
            EXPECT_EQ(weights.count(type), 0u) << "BossSprigganWeight";
            continue;
        }
        auto found = weights.find(type);
        ASSERT_NE(found, weights.end()) << "type " << type;
        EXPECT_EQ(found->second, 0.0f) << "type " << type;
    }
}

TEST(MonsterSpawnTablesTest, FishManAppearsOnGroundThenInWater)
{
    EXPECT_EQ(monsterSpawnLocationKinds().at(40), (std::vector<std::uint8_t> { 0, 3 }));
}

// A refill adds monsters until their weights reach the room's budget: every pooled type needs a place to
// appear on and a weight above zero, or the refill could never finish.
TEST(MonsterSpawnTablesTest, EveryPooledTypeHasKindsAndAWeight)
{
    const auto& kinds = monsterSpawnLocationKinds();
    const auto& weights = monsterSpawnWeights();
    for (const auto& [area, types] : monsterRespawnPools()) {
        EXPECT_FALSE(types.empty()) << "area " << area;
        for (int type : types) {
            auto kind = kinds.find(type);
            // ASSERT leaves the test at the first missing type, because kind is dereferenced just
            // below and end() must not be.
            ASSERT_NE(kind, kinds.end()) << "type " << type << " of area " << area;
            EXPECT_FALSE(kind->second.empty());
            for (auto k : kind->second)
                EXPECT_LE(k, 5) << "type " << type;
            auto weight = weights.find(type);
            ASSERT_NE(weight, weights.end()) << "type " << type;
            EXPECT_GT(weight->second, 0.0f) << "type " << type;
        }
    }
}

TEST(MonsterSpawnTablesTest, PoolsByArea)
{
    const auto& pools = monsterRespawnPools();
    EXPECT_EQ(pools.at(0), (std::vector<int> { 10, 14, 16, 12, 9, 11 }));
    EXPECT_EQ(pools.at(4), (std::vector<int> { 10, 26 })); // the Bat again
    // With eight pools in the map, lowest key 0 and highest 7, the area numbers have no gaps.
    EXPECT_EQ(pools.begin()->first, 0);
    EXPECT_EQ(pools.rbegin()->first, 7);
    EXPECT_EQ(pools.count(8), 0u);
}

TEST(MonsterSpawnTablesTest, LateFloorTypesWaitForTheSecondFloorOfTheAct)
{
    const auto& floors = monsterMinimumActFloors();
    // These four types are the whole table, which has size 4. Act floors count from 0, so 1 is the
    // second floor.
    for (int type : { 14, 23, 32, 37 })
        EXPECT_EQ(floors.at(type), 1) << "type " << type;
    EXPECT_EQ(floors.count(10), 0u); // the Bat joins on every floor
}

} // namespace
