// The statistics store and its file "savedata.sav": first start, the written text, the reading rules, the file
// that this build must not overwrite (unparsable, unreadable, or partly lost on loading), and the store shared
// by two threads.
#include "progression/Stats.h"
#include "base/FileReplace.h"
#include "support/TempFolderTest.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// Runs body in a child process as a user who may not read a file that is not open to everybody: the tests may
// run as root, who reads everything, so a child that is root gives that up for "nobody" (and is given the
// folder). body returns what went wrong, one line each; the result is that text ("" when all went well).
std::string runUnprivileged(const std::filesystem::path& folder, const std::function<std::string()>& body)
{
    const std::filesystem::path report = folder / "child-report.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        std::string problems;
        if (geteuid() == 0) {
            constexpr uid_t NOBODY = 65534;
            if (chown(folder.c_str(), NOBODY, NOBODY) != 0 || setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0
                || setuid(NOBODY) != 0)
                problems = "could not become an ordinary user\n";
        }
        if (problems.empty())
            problems = body();
        std::ofstream(report) << problems;
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return "the child did not finish";
    std::ifstream in(report);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : "the child wrote no report";
}

// A file that is there but cannot be read may hold the player's whole history: nothing is loaded, an ERROR names
// it and why, and no save writes over it while it stands there. Once the player takes it away, saving works again.
TEST_F(StatsTest, AFileThatCannotBeReadIsNeverSavedOver)
{
    // Start-up and two saves over the unreadable file; what went wrong, one line each.
    const auto startAndSave = [this](const std::string& reason) {
        std::string wrong;
        const auto expect = [&wrong](bool holds, const std::string& what) {
            if (!holds)
                wrong += what + "\n";
        };
        expect(!Stats::init(), "init reports a load");
        expect(logContains("Stats::load() - savedata.sav exists but cannot be read (" + reason + ")"),
            "no ERROR names the file and why");
        expect(!logContains("savedata.sav not found"), "the file is taken for missing");
        Stats::addPoints(5);
        expect(!Stats::save(), "a save reports success");
        expect(!Stats::save(), "a second save reports success");
        expect(logContains("Stats::save() - savedata.sav could not be read at start-up and is not replaced"),
            "no ERROR says why nothing was saved");
        expect(Stats::getPoints() == 5, "the statistics are not kept in memory");
        return wrong;
    };
    const auto nothingBeside = [](const char* name) {
        for (const char* other : { "savedata.sav.new", "savedata.sav.kept", "savedata.sav.damaged" })
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(other))) << name << ": " << other;
    };

    // No permission to read it.
    const std::string history = R"({"file_format_version": 1, "points": 4000, "accumulators": {"deaths": 90}})";
    writeFile("savedata.sav", history);
    ASSERT_EQ(chmod("savedata.sav", 0), 0);
    EXPECT_EQ(runUnprivileged(folder, [&] { return startAndSave("Permission denied"); }), "");
    EXPECT_EQ(readFile("savedata.sav"), history);
    nothingBeside("no permission");

    // A link to a file that is not there (a drive that is not mounted).
    std::filesystem::remove("savedata.sav");
    Stats::reset();
    std::filesystem::create_symlink("elsewhere/savedata.sav", "savedata.sav");
    EXPECT_EQ(startAndSave("it links to nothing"), "");
    EXPECT_TRUE(std::filesystem::is_symlink("savedata.sav"));
    nothingBeside("a dangling link");

    // The player takes it away: the next save writes a new file.
    std::filesystem::remove("savedata.sav");
    ASSERT_TRUE(Stats::save());
    EXPECT_NE(readFile("savedata.sav").find("\"points\": 5,"), std::string::npos);
}

// A file that parses but of which something had to be left out (a misspelt section, a value of the wrong kind,
// a name the game does not know) is copied aside before the next save writes what was taken over, with a
// WARNING naming what was left out; an older copy is never replaced, and the same file loaded again is not
// copied twice.
TEST_F(StatsTest, AFileThatLosesPartsOnLoadingIsCopiedAsideFirst)
{
    struct Case {
        const char* name;
        const char* file;
        const char* loaded;
        const char* leftOut;
    };
    const Case cases[] = {
        { "a flipped letter in a section's name",
            R"({"file_format_version": 1, "points": 40, "accumulatprs": {"deaths": 3, "victory_count": 1},
                "kill_count": {"BossWorm": 2}})",
            "points 40; integers; died; kills BossWorm=2; unlocked", "the member \"accumulatprs\"" },
        { "a value of the wrong kind",
            R"({"file_format_version": 1, "points": 7, "accumulators": {"deaths": "3", "a": 1}})",
            "points 7; integers a=1; died; kills; unlocked", "accumulators \"deaths\" (not a whole number)" },
        { "a section that is no object", R"({"file_format_version": 1, "points": 7, "kill_count": [1, 2]})",
            "points 7; integers; died; kills; unlocked", "\"kill_count\" (not an object)" },
        { "an unlock the game does not know",
            R"({"file_format_version": 1, "unlocks": {"experienced": true, "hard_mod": true}})",
            "points 0; integers; died; kills; unlocked experienced", "unlocks \"hard_mod\" (no such unlock)" },
    };
    // A copy of some other file stands there already.
    writeFile("savedata.sav.damaged", "older");
    int copies = 1;
    for (const Case& c : cases) {
        Stats::reset();
        writeFile("savedata.sav", c.file);
        EXPECT_TRUE(Stats::init()) << c.name;
        EXPECT_EQ(summary(), c.loaded) << c.name;
        const std::string copy = "savedata.sav.damaged" + std::to_string(++copies);
        EXPECT_EQ(readFile(copy), c.file) << c.name;
        EXPECT_TRUE(logContains(std::string("left out: ") + c.leftOut + "; the file as it was is kept as " + copy))
            << c.name;

        // Started again before anything was saved: the same bytes are not copied again.
        Stats::reset();
        EXPECT_TRUE(Stats::init()) << c.name;
        EXPECT_FALSE(std::filesystem::exists("savedata.sav.damaged" + std::to_string(copies + 1))) << c.name;

        ASSERT_TRUE(Stats::save());
        EXPECT_EQ(readFile(copy), c.file) << c.name;
        // What was written reads back whole: no copy, no warning.
        Stats::reset();
        EXPECT_TRUE(Stats::init());
        EXPECT_FALSE(std::filesystem::exists("savedata.sav.damaged" + std::to_string(copies + 1))) << c.name;
    }
    EXPECT_EQ(readFile("savedata.sav.damaged"), "older");

    // When no copy can be written, the file itself is moved aside by the save, never written over.
    Stats::reset();
    const std::string misspelt = R"({"file_format_version": 1, "points": 41, "acumulators": {"deaths": 3}})";
    writeFile("savedata.sav", misspelt);
    writeFile("savedata.sav.damaged6.new/blocker", "x");
    EXPECT_TRUE(Stats::init());
    EXPECT_TRUE(logContains("it could not be copied to savedata.sav.damaged6"));
    ASSERT_TRUE(Stats::save());
    EXPECT_EQ(readFile("savedata.sav.kept"), misspelt);
    EXPECT_NE(readFile("savedata.sav").find("\"points\": 41,"), std::string::npos);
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
