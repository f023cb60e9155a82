// The run's score, the superlatives and what the end of a run writes into the statistics.

#include "game/EngineTestSupport.h"
#include "progression/Stats.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks how a run's score is computed and what the end of a run writes into the statistics. Most
// tests set the engine's run values by hand, give it a level and players, then call computeScore
// or recordGameStats and read the results back from the engine and from Stats. Stats is shared by
// the tests, so it is cleared before and after each one. Recording depends on the role of the
// engine: a local run scores and writes statistics, a server only scores, and a client writes
// statistics with the score it was given.
class GameEngineScoreTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        // The per-run accumulators have a reset of their own, next to the one for the lasting
        // statistics.
        Stats::resetRunAccumulators();
        Entity::initEntityStringIdentifiers();
    }
    void TearDown() override
    {
        Stats::reset();
        TempFolderTest::TearDown();
    }

    GameEngine engine;
};

TEST_F(GameEngineScoreTest, ScoreFormula)
{
    struct Case {
        std::int32_t partyLevel, experience, floorIndex, bosses, gold, score;
    };
    // After a combined first row the rows mostly isolate one term. Gold gives a point per 50, so
    // 49 gold is 0.98, and a boss level gives 7, together 7.98. The first row sums to 121.07 and
    // is cut to 121. Floors are not worth a fixed amount: floor index 4 gives 8 points, 9 gives
    // 27.
    const Case cases[] = {
        { 3, 50, 9, 2, 250, 121 }, // 75.07 + 27 + 14 + 5
        { 1, 0, 0, 0, 0, 0 },
        { 2, 0, 0, 0, 0, 25 },
        { 1, 0, 4, 0, 0, 8 },
        { 1, 0, 0, 1, 49, 7 }, // 7.98 is cut toward zero
        { 1, 0, 0, 0, 50, 1 },
        { 0, 0, 0, 0, 50, 1 }, // a client's party before the server's level reached it scores no experience
        { 0, 99, 4, 0, 0, 8 },
    };
    giveEngineLevel(engine);
    for (const Case& c : cases) {
        engine.partyLevel = c.partyLevel;
        engine.experience = c.experience;
        engine.floorIndex = c.floorIndex;
        engine.bossLevelsCleared = c.bosses;
        engine.gold = c.gold;
        EXPECT_EQ(engine.computeScore(), c.score) << c.partyLevel << "/" << c.floorIndex << "/" << c.gold;
    }
    // The last row left values worth 8 points in the engine, so the 0 comes from the missing level
    // alone.
    engine.currLevel.reset();
    EXPECT_EQ(engine.computeScore(), 0);
}

TEST_F(GameEngineScoreTest, LevelKillsJoinTheRunTotals)
{
    Level level(1, 1, 10, 10, 0);
    level.killCounts[EntityType::BAT] = 2;
    level.killCounts[EntityType::SLIME] = 1;
    level.bossKilled = true;
    engine.runKillTotals[EntityType::BAT] = 3;
    // Kills are added per monster type: 3 bats so far and 2 from the level make 5, and a type new
    // to the run starts from zero.
    engine.mergeLevelKills(level);
    EXPECT_EQ(engine.runKillTotals[EntityType::BAT], 5);
    EXPECT_EQ(engine.runKillTotals[EntityType::SLIME], 1);
    EXPECT_EQ(engine.bossLevelsCleared, 1);
}

// The final boss dies on the level the run ends on, which joins the run's totals only when the run is recorded:
// its boss counts in the score once, as every earlier boss level does.
TEST_F(GameEngineScoreTest, TheBossOfTheLastLevelCountsInTheScore)
{
    GameEngine run;
    Level& level = giveEngineLevel(run);
    seatPlayer(run, 0, CLASS_KNIGHT);
    run.bossLevelsCleared = 1;
    level.bossKilled = true; // as the boss's death marks its level
    // The level has to be merged before the score is computed: 2 boss levels at 7 points give 14,
    // while scoring first would give 7.
    run.recordGameStats(false, true);
    EXPECT_EQ(run.score, 14) << "two boss levels";
    EXPECT_EQ(run.bossLevelsCleared, 2);
}

TEST_F(GameEngineScoreTest, SuperlativeNeedsASingleLeaderAtTheThreshold)
{
    struct Case {
        const char* name;
        std::int32_t threshold;
        std::vector<std::int32_t> values; // per slot
        int winner; // -1: nobody
    };
    // The threshold itself is enough: 2 meals at threshold 2 win, 2 deaths at threshold 3 do not.
    // A lead of one suffices, as 5 against 4 shows.
    const Case cases[] = {
        { "items_picked_up", 3, { 4, 4, 0, 0 }, -1 }, // a tie earns nobody
        { "items_picked_up", 3, { 4, 5, 0, 0 }, 1 }, { "food_cooked", 2, { 0, 0, 2, 0 }, 2 },
        { "deaths", 3, { 2, 0, 0, 0 }, -1 }, // below the threshold
    };
    for (const Case& c : cases) {
        // Amounts add up per name and slot, so the second items_picked_up row would otherwise
        // start from the first row's 4 and 4.
        Stats::resetRunAccumulators();
        for (int slot = 0; slot < 4; ++slot)
            Stats::addAccumulator(c.name, slot, c.values[static_cast<std::size_t>(slot)]);
        std::vector<std::vector<int>> lists(4);
        // The 4 is the number appended to the winner's list, not the count of slots.
        engine.awardSuperlative(c.name, 4, c.threshold, lists);
        for (int slot = 0; slot < 4; ++slot) {
            // A winner of -1 matches no slot, so all four lists must then stay empty.
            const std::vector<int> expected = slot == c.winner ? std::vector<int> { 4 } : std::vector<int> {};
            EXPECT_EQ(lists[static_cast<std::size_t>(slot)], expected) << c.name << " slot " << slot;
        }
    }
}

TEST_F(GameEngineScoreTest, RecordedRunsCountWhatTheirEndingEarned)
{
    struct Case {
        const char* what;
        bool gameOver, victory, hard, good;
        std::vector<std::string> counted; // each +1
        std::vector<std::string> untouched;
    };
    // An outcome is counted twice, once overall and once under the class name. A good victory also
    // counts as a victory, and hard mode moves both to the keys ending in _hard, leaving the plain
    // ones at 0.
    const std::vector<Case> cases = {
        { "game over", true, false, false, false, { "deaths", "Mage_deaths" },
            { "victory_count", "Mage_victory_count" } },
        { "left through the menu", false, false, false, false, {},
            { "deaths", "Mage_deaths", "victory_count", "Mage_victory_count" } },
        { "plain victory", false, true, false, false, { "victory_count", "Mage_victory_count" },
            { "good_victory_count", "Mage_good_victory_count", "deaths" } },
        { "hard good victory", false, true, true, true,
            { "Mage_good_victory_count_hard", "Mage_victory_count_hard", "good_victory_count_hard",
                "victory_count_hard" },
            { "Mage_good_victory_count", "Mage_victory_count", "good_victory_count", "victory_count" } },
    };
    for (const Case& c : cases) {
        // Each row starts from empty statistics and a new engine, so the expected values are those
        // of a single run.
        Stats::reset();
        GameEngine run;
        Level& level = giveEngineLevel(run);
        level.hardMode = c.hard;
        level.goodEnding = c.good;
        level.killCounts[EntityType::BAT] = 2;
        // The last damage source names the monster a death is booked to. It is set in every row,
        // but only the game over may count it.
        seatPlayer(run, 1, CLASS_MAGE)->lastDamageSourceType = static_cast<std::uint8_t>(EntityType::BAT);
        run.partyLevel = 3;
        run.experience = 50;
        run.floorIndex = 9;
        run.bossLevelsCleared = 2;
        run.gold = 250;

        run.recordGameStats(c.gameOver, c.victory);

        for (const std::string& key : c.counted)
            EXPECT_EQ(Stats::getInteger(key), 1) << c.what << ": " << key;
        for (const std::string& key : c.untouched)
            EXPECT_EQ(Stats::getInteger(key), 0) << c.what << ": " << key;
        // Kills, points and gold count however the run ended.
        EXPECT_EQ(Stats::getMonsterCount("Bat", c.hard), 2) << c.what;
        EXPECT_EQ(run.score, 121) << c.what;
        // The points from before the run are kept apart from the new total: 0 after the reset,
        // while Stats already holds 121.
        EXPECT_EQ(run.pointsBefore, 0) << c.what;
        EXPECT_EQ(Stats::getPoints(), 121) << c.what;
        EXPECT_EQ(Stats::getInteger("total_gold"), 250) << c.what;
        EXPECT_EQ(Stats::getInteger("highest_gold"), 250) << c.what;
        EXPECT_EQ(Stats::getDeathsTo("Bat"), c.gameOver ? 1 : 0) << c.what;
        EXPECT_TRUE(std::filesystem::exists(Stats::SAVE_PATH)) << c.what;
        // With the file gone, the next row's check can only pass if that run saved again.
        std::filesystem::remove(Stats::SAVE_PATH);
    }
}

TEST_F(GameEngineScoreTest, TheServerScoresButKeepsNoStatistics)
{
    // Networked but not on the client side is the server's role.
    engine.networked = true;
    engine.clientSide = false;
    giveEngineLevel(engine).killCounts[EntityType::BAT] = 2;
    // A fallen player and two bat kills give the run something to record, so the zeros below show
    // that it was held back.
    fell(*seatPlayer(engine, 0));
    engine.partyLevel = 2;
    engine.gold = 100;
    engine.recordGameStats(true, false);
    // Party level 2 gives 25 points and 100 gold gives 2.
    EXPECT_EQ(engine.score, 27);
    EXPECT_EQ(Stats::getPoints(), 0);
    EXPECT_EQ(Stats::getInteger("deaths"), 0);
    EXPECT_EQ(Stats::getMonsterCount("Bat", false), 0);
    EXPECT_FALSE(std::filesystem::exists(Stats::SAVE_PATH));
}

TEST_F(GameEngineScoreTest, ANetworkedClientRecordsOnlyItsOwnPlayersWithTheReceivedScore)
{
    engine.networked = true;
    engine.clientSide = true;
    giveEngineLevel(engine);
    // Stands for the score the server sent. Computing it again on the client would overwrite the
    // 40.
    engine.score = 40;
    auto own = seatPlayer(engine, 0, CLASS_ROGUE);
    // This flag decides whose death is recorded here; the knight in slot 1 is not given it and
    // must stay at 0.
    own->locallyControlled = true;
    seatPlayer(engine, 1, CLASS_KNIGHT);
    engine.recordGameStats(true, false);
    EXPECT_EQ(engine.score, 40);
    EXPECT_EQ(Stats::getPoints(), 40);
    EXPECT_EQ(Stats::getInteger("Rogue_deaths"), 1);
    EXPECT_EQ(Stats::getInteger("Knight_deaths"), 0);
}

} // namespace
