// The statistics store and its file "savedata.sav": first start, the written text, the reading rules, the file
// that this build must not overwrite, and the store shared by two threads.
#include "progression/Stats.h"
#include "base/FileReplace.h"
#include "support/TempFolderTest.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class StatsTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
    }
    void TearDown() override
    {
        Stats::reset();
        setFileReplaceHook(nullptr);
        TempFolderTest::TearDown();
    }
};

// The loaded state in one line: points, integers, deaths by killer, kills, unlocked keys.
std::string summary()
{
    std::ostringstream out;
    out << "points " << Stats::getPoints() << "; integers";
    for (const char* key : { "deaths", "victory_count", "a", "c" })
        if (Stats::getInteger(key) != 0)
            out << ' ' << key << '=' << Stats::getInteger(key);
    out << "; died";
    for (const auto& [killer, count] : Stats::getDeathsToCount())
        out << ' ' << killer << '=' << count;
    out << "; kills";
    for (const char* boss : { "BossWorm", "BossGoblin" })
        if (Stats::getMonsterCount(boss, false) != 0)
            out << ' ' << boss << '=' << Stats::getMonsterCount(boss, false);
    out << "; unlocked";
    for (const auto& [key, unlock] : Stats::getUnlocks())
        if (unlock.unlocked)
            out << ' ' << key;
    return out.str();
}

const char* const EMPTY_FILE = R"({
    "file_format_version": 1,
    "points": 0,
    "accumulators": {},
    "deaths_to_count": {},
    "kill_count": {},
    "unlocks": {}
})";

TEST_F(StatsTest, FirstStartLogsTheMissingFileWritesNothingAndTheFirstSaveWritesAnEmptyStore)
{
    EXPECT_FALSE(Stats::init());
    EXPECT_TRUE(logContains("Stats :: savedata.sav not found, a new save file will be created."));
    EXPECT_FALSE(std::filesystem::exists("savedata.sav"));
    EXPECT_EQ(Stats::getInteger("deaths"), 0);
    EXPECT_EQ(Stats::getPoints(), 0);

    ASSERT_TRUE(Stats::save());
    EXPECT_EQ(readFile("savedata.sav"), EMPTY_FILE);
}

TEST_F(StatsTest, SaveWritesTheMembersInOrderWithKeysSortedAndOnlyWhatSurvivesARestart)
{
    Stats::buildUnlockTable();
    Stats::addPoints(120);
    Stats::addInteger("victory_count", 1);
    Stats::setIntegerIfGreater("highest_gold", 25);
    Stats::setIntegerIfGreater("highest_gold", 10);
    Stats::addInteger("Knight_deaths", 2);
    Stats::addDeathTo("BossWorm");
    Stats::addMonsterCount("BossWorm", 2, false);
    Stats::addMonsterCount("BossGoblin", 1, false);
    Stats::addMonsterCount("BossDragon", 1, true); // hard-mode kills are not saved
    Stats::resetRunAccumulators();
    Stats::addAccumulator("items_picked_up", 0, 3); // nor are the run's
    Stats::addAccumulator("items_picked_up", 4, 3); // a slot beyond the four changes nothing
    EXPECT_EQ(Stats::getAccumulator("items_picked_up", 0), 3);
    EXPECT_EQ(Stats::getAccumulator("items_picked_up", 4), 0);
    Stats::evaluateUnlocks();

    ASSERT_TRUE(Stats::save());
    EXPECT_EQ(readFile("savedata.sav"), R"({
    "file_format_version": 1,
    "points": 120,
    "accumulators": {
        "Knight_deaths": 2,
        "highest_gold": 25,
        "victory_count": 1
    },
    "deaths_to_count": {
        "BossWorm": 1
    },
    "kill_count": {
        "BossGoblin": 1,
        "BossWorm": 2
    },
    "unlocks": {
        "experienced": true,
        "hard_mode": true
    }
})");

    // A restart reads back what was written; the hard-mode kills are gone.
    const std::string before = summary();
    Stats::reset();
    Stats::init();
    EXPECT_EQ(summary(), before);
    EXPECT_EQ(Stats::getMonsterCount("BossDragon", true), 0);
}

TEST_F(StatsTest, LoadTakesOverOnlyWhatTheReadingRulesAllow)
{
    struct Case {
        const char* name;
        const char* file;
        const char* loaded;
    };
    const Case cases[] = {
        { "legacy keys migrate", R"({"file_format_version": 1, "points": 7, "integers": {"deaths": 3,
              "dieBossWorm": 2, "unlock_hard_mode": 1, "dieNoSuchCreature": 5, "unlock_no_such_unlock": 1}})",
            "points 7; integers deaths=3; died BossWorm=2; kills; unlocked hard_mode" },
        { "integers win over accumulators",
            R"({"file_format_version": 1, "integers": {"a": 1}, "accumulators": {"c": 2}})",
            "points 0; integers a=1; died; kills; unlocked" },
        { "accumulators when integers is no object",
            R"({"file_format_version": 1, "integers": [1], "accumulators": {"c": 2}})",
            "points 0; integers c=2; died; kills; unlocked" },
        { "unlocks are read last", R"({"file_format_version": 1, "integers": {"unlock_hard_mode": 1},
              "unlocks": {"hard_mode": false, "wildling": 1, "experienced": true, "nothing": true}})",
            "points 0; integers; died; kills; unlocked experienced" },
        { "values that are not int32 are skipped", R"({"file_format_version": 1, "points": "12",
              "integers": {"a": 1.5, "c": 7, "deaths": 5000000000, "victory_count": null},
              "deaths_to_count": {"BossWorm": "x", "BossGoblin": 4}, "kill_count": {"BossWorm": true, "BossGoblin": 2}})",
            "points 0; integers c=7; died BossGoblin=4; kills BossGoblin=2; unlocked" },
        { "another version loads nothing", R"({"file_format_version": 2, "points": 9, "integers": {"a": 1}})",
            "points 0; integers; died; kills; unlocked" },
        { "no version loads nothing", R"({"points": 9})", "points 0; integers; died; kills; unlocked" },
        { "a version that is no integer loads nothing", R"({"file_format_version": 1.0, "points": 9})",
            "points 0; integers; died; kills; unlocked" },
    };
    for (const Case& c : cases) {
        Stats::reset();
        writeFile("savedata.sav", c.file);
        Stats::buildUnlockTable();
        EXPECT_TRUE(Stats::load()) << c.name;
        EXPECT_EQ(summary(), c.loaded) << c.name;
    }
    EXPECT_TRUE(logContains("Stats::load Invalid unlock: nothing"));

    // The legacy keys are not written back.
    Stats::reset();
    writeFile("savedata.sav", cases[0].file);
    Stats::init();
    ASSERT_TRUE(Stats::save());
    EXPECT_NE(readFile("savedata.sav").find(R"("accumulators": {
        "deaths": 3
    },)"),
        std::string::npos);
}

TEST_F(StatsTest, AFileThisBuildCannotReadIsKeptAsideBeforeANewOneIsWritten)
{
    struct Case {
        const char* file;
        bool loads;
        const char* logged;
    };
    const Case cases[] = {
        { R"({"file_format_version": 1, "points": )", false, "Stats::load() - Error parsing savedata.sav" },
        { R"({"file_format_version": 2, "points": 500})", true, "is not of file format version 1" },
        { "", false, "Stats::load() - Error parsing savedata.sav" },
    };
    // An earlier kept file is never replaced either.
    writeFile("savedata.sav.kept", "older");
    int kept = 1;
    for (const Case& c : cases) {
        Stats::reset();
        writeFile("savedata.sav", c.file);
        EXPECT_EQ(Stats::init(), c.loads) << c.file;
        EXPECT_TRUE(logContains(c.logged)) << c.file;
        // Until something is saved the file stays where it is.
        EXPECT_EQ(readFile("savedata.sav"), c.file);

        ASSERT_TRUE(Stats::save());
        const std::string keptName = "savedata.sav.kept" + std::to_string(++kept);
        EXPECT_EQ(readFile(keptName), c.file);
        EXPECT_TRUE(logContains("kept aside as " + keptName)) << c.file;
        EXPECT_EQ(readFile("savedata.sav"), EMPTY_FILE);
        // The file now written is ours: the next save replaces it.
        ASSERT_TRUE(Stats::save());
        EXPECT_FALSE(std::filesystem::exists("savedata.sav.kept" + std::to_string(kept + 1)));
    }
    EXPECT_EQ(readFile("savedata.sav.kept"), "older");
}

TEST_F(StatsTest, SaveNeverTruncatesTheFileInPlace)
{
    writeFile("savedata.sav", EMPTY_FILE);
    Stats::init();
    Stats::addPoints(5);
    // Called when the new text is complete beside the file and not yet renamed over it.
    static std::string seenAtReplace;
    setFileReplaceHook([](const std::filesystem::path&, const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        seenAtReplace = text.str();
    });
    ASSERT_TRUE(Stats::save());
    EXPECT_EQ(seenAtReplace, EMPTY_FILE);
    EXPECT_NE(readFile("savedata.sav").find("\"points\": 5,"), std::string::npos);

    // A save that cannot write keeps the statistics and the previous file.
    setFileReplaceHook(nullptr);
    std::filesystem::create_directory("savedata.sav.new");
    writeFile("savedata.sav.new/blocker", "x");
    Stats::addPoints(1);
    EXPECT_FALSE(Stats::save());
    EXPECT_TRUE(logContains("Stats::save() - Unable to open savedata.sav for writing!"));
    EXPECT_EQ(Stats::getPoints(), 6);
    EXPECT_NE(readFile("savedata.sav").find("\"points\": 5,"), std::string::npos);
}

TEST_F(StatsTest, TheMainAndTheServerThreadCountAndSaveTogether)
{
    Stats::init();
    Stats::resetRunAccumulators();
    constexpr int ROUNDS = 20000;
    std::atomic<int> ready { 0 };
    auto count = [&ready](int player) {
        ++ready;
        while (ready < 2) { }
        for (int i = 0; i < ROUNDS; ++i) {
            // Both threads add the same new keys at about the same time.
            Stats::addMonsterCount("Boss" + std::to_string(i), 1, false);
            Stats::addInteger("total_gold", 1);
            Stats::setIntegerIfGreater("furthest_floor", i);
            Stats::addAccumulator("items_picked_up", player, 1);
            if (i % 4000 == 0) {
                Stats::evaluateUnlocks();
                Stats::save();
            }
        }
    };
    std::thread server(count, 1);
    count(0);
    server.join();
    EXPECT_EQ(Stats::getInteger("total_gold"), 2 * ROUNDS);
    EXPECT_EQ(Stats::getInteger("furthest_floor"), ROUNDS - 1);
    int wrong = 0;
    for (int i = 0; i < ROUNDS; ++i)
        wrong += Stats::getMonsterCount("Boss" + std::to_string(i), false) != 2;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Stats::getAccumulator("items_picked_up", 1), ROUNDS);
    ASSERT_TRUE(Stats::save());
    EXPECT_EQ(Stats::loadText(readFile("savedata.sav")), Stats::TextResult::Loaded);
}

TEST_F(StatsTest, CountersHoldAtTheirLimitsAndIgnoreEmptyKills)
{
    Stats::addInteger("total_gold", 2147483000);
    Stats::addInteger("total_gold", 2000);
    EXPECT_EQ(Stats::getInteger("total_gold"), 2147483647);
    Stats::addMonsterCount("BossWorm", 0, false);
    Stats::addMonsterCount("BossWorm", -3, false);
    EXPECT_EQ(Stats::getMonsterCount("BossWorm", false), 0);
    EXPECT_EQ(Stats::getMonsterCountOfType(51), 0);
    Stats::addMonsterCount("BossWorm", 2, false);
    EXPECT_EQ(Stats::getMonsterCountOfType(51), 2); // 51 is the worm boss
    EXPECT_EQ(Stats::getMonsterCountOfType(8), 0); // an unassigned value
}

} // namespace
