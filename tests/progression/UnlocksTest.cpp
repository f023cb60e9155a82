// The unlock table: thresholds of the progression levels, the order in which new unlocks are listed, the
// backgrounds each class is offered, and names that follow the language chosen after start-up.
#include "input/Config.h"
#include "progression/Stats.h"
#include "support/TempFolderTest.h"

#include <locale>

namespace {

// Drives the static Stats table through points, counters and direct unlocks, then checks what
// evaluateUnlocks and the getters report. Stats is shared by the whole process, so the fixture
// gives each test a freshly built table and clears it afterwards. Tests change statistics first
// and call evaluateUnlocks next, since the list of new unlocks reflects the latest evaluation.
class UnlocksTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
    }
    void TearDown() override
    {
        Stats::reset();
        // The global locale belongs to the whole process, so one left behind by a language change
        // would reach the tests that run later.
        std::locale::global(std::locale::classic());
        TempFolderTest::TearDown();
    }
};

TEST_F(UnlocksTest, ProgressionThresholdsGrowByTheTableIncrements)
{
    // Thresholds are running totals: 100, then 100 + 110 = 210, then 210 + 117 = 327. Comparing
    // whole vectors checks the order too, and an entry's position is its level, so "ranger" in
    // 18th place has level 18.
    const std::vector<std::pair<std::string, int32_t>> expected = { { "experienced", 100 }, { "survivor", 210 },
        { "wildling", 327 }, { "strong", 451 }, { "nimble", 581 }, { "dummy", 717 }, { "bookworm", 858 },
        { "illiterate", 1005 }, { "merchant", 1157 }, { "ascetic", 1314 }, { "farsighted", 1477 },
        { "snakeeater", 1645 }, { "wanted", 1818 }, { "potion_addict", 1995 }, { "stoic", 2177 }, { "boomerang", 2364 },
        { "random", 2555 }, { "ranger", 2751 }, { "mimic", 2951 }, { "bloody", 3156 }, { "smith", 3365 },
        { "scholar", 3579 }, { "shackled", 3797 }, { "light", 4019 }, { "chaos", 4246 }, { "faithless", 4477 } };
    EXPECT_EQ(Stats::getProgressionTable(), expected);
    const auto unlocks = Stats::getUnlocks();
    EXPECT_EQ(unlocks.size(), 39u);
    EXPECT_EQ(unlocks.at("ranger").level, 18);
    EXPECT_EQ(unlocks.at("ranger").requirement, "Reach progression level 18.");
    // Level 0 marks an unlock that is reached by another condition than points.
    EXPECT_EQ(unlocks.at("hard_mode").level, 0);

    // Points -> highest level and the number of progression unlocks reached; each on a fresh table.
    const std::tuple<int32_t, int32_t> reached[] = { { 99, 0 }, { 100, 1 }, { 4476, 25 }, { 4477, 26 } };
    // Both sides of a threshold are tried: 4476 is one point short of the last level and gives 25,
    // 4477 gives 26. Without the reset, points would add up across rows and levels reached in an
    // earlier row would no longer count as new.
    for (const auto& [points, level] : reached) {
        Stats::reset();
        Stats::buildUnlockTable();
        Stats::addPoints(points);
        Stats::evaluateUnlocks();
        EXPECT_EQ(Stats::getHighestProgressionLevel(), level) << points;
        EXPECT_EQ(Stats::getNewUnlocks().size(), static_cast<size_t>(level)) << points;
    }

    // A range includes its upper bound: exactly 100 points still lie in 0 to 100, although level 1
    // is reached there, and 101 moves on to 100 to 210. Past the last threshold both bounds are
    // 4477, so the range has zero width.
    const std::tuple<int32_t, int32_t, int32_t> ranges[]
        = { { 0, 0, 100 }, { 100, 0, 100 }, { 101, 100, 210 }, { 4477, 4246, 4477 }, { 5000, 4477, 4477 } };
    for (const auto& [points, lower, upper] : ranges)
        EXPECT_EQ(Stats::getProgressionRange(points), std::make_pair(lower, upper)) << points;
}

TEST_F(UnlocksTest, NewUnlocksAreListedInTheOrderTheyWereReachedAndOnlyOnce)
{
    Stats::addPoints(90);
    Stats::evaluateUnlocks();
    EXPECT_TRUE(Stats::getNewUnlocks().empty());

    // A run brings the points to 330 and is won as a knight.
    Stats::addPoints(240);
    Stats::addInteger("Knight_victory_count", 1);
    Stats::addInteger("victory_count", 1);
    Stats::evaluateUnlocks();
    // 90 + 240 = 330 points pass 327 but not 451, which gives three levels. These come first in
    // table order, followed by the unlocks earned through the victory counters.
    EXPECT_EQ(Stats::getNewUnlocks(),
        (std::vector<std::string> { "experienced", "survivor", "wildling", "hard_mode", "knight_armored" }));
    EXPECT_EQ(Stats::getHighestProgressionLevel(), 3);
    EXPECT_TRUE(Stats::isUnlocked("wildling"));
    EXPECT_FALSE(Stats::isUnlocked("strong"));

    // A second evaluation with unchanged statistics empties the list, while what was reached stays
    // unlocked.
    Stats::evaluateUnlocks();
    EXPECT_TRUE(Stats::getNewUnlocks().empty());

    // An unknown key is logged and leaves no entry behind.
    Stats::unlock("no_such_unlock");
    EXPECT_TRUE(logContains("Stats::unlock Invalid unlock key: no_such_unlock"));
    EXPECT_FALSE(Stats::isUnlocked("no_such_unlock"));
}

TEST_F(UnlocksTest, ConditionsCountNormalLevelKillsAndTheirOwnStatistics)
{
    struct Case {
        const char* unlock;
        std::function<void()> partly; // not enough
        std::function<void()> enough;
    };
    // The flag on addMonsterCount decides whether a kill counts here: true leaves "tinkerer"
    // locked, false unlocks it. "music_cave" needs the third boss on top of the first two.
    // setIntegerIfGreater keeps the larger value, so "death" goes from 2 to 3 and not to 5.
    const Case cases[] = {
        { "tinkerer", [] { Stats::addMonsterCount("BossSpriggan", 1, true); },
            [] { Stats::addMonsterCount("BossSpriggan", 1, false); } },
        { "music_cave",
            [] {
                Stats::addMonsterCount("BossGoblin", 1, false);
                Stats::addMonsterCount("BossDragon", 1, false);
            },
            [] { Stats::addMonsterCount("BossWorm", 1, false); } },
        { "death", [] { Stats::setIntegerIfGreater("mortality_floors", 2); },
            [] { Stats::setIntegerIfGreater("mortality_floors", 3); } },
        { "boss_trophy", [] { Stats::addInteger("victory_count", 1); },
            [] { Stats::addInteger("good_victory_count", 1); } },
        { "houndmaster_flail", [] { Stats::addInteger("Ranger_deaths", 1); },
            [] { Stats::addInteger("Ranger_victory_count", 1); } },
    };
    for (const Case& c : cases) {
        Stats::reset();
        Stats::buildUnlockTable();
        c.partly();
        Stats::evaluateUnlocks();
        EXPECT_FALSE(Stats::isUnlocked(c.unlock)) << c.unlock;
        // There is no reset after the partial step, so this step builds on its statistics.
        c.enough();
        Stats::evaluateUnlocks();
        EXPECT_TRUE(Stats::isUnlocked(c.unlock)) << c.unlock;
    }
}

TEST_F(UnlocksTest, EachClassIsOfferedTheSharedBackgroundsAndItsOwn)
{
    using Offered = std::vector<std::pair<uint8_t, uint8_t>>;
    // Drops the unlocked flag and widens the type to int, so that an offer can be compared with
    // the plain lists below.
    auto backgrounds = [](const Offered& offered) {
        std::vector<int> types;
        for (const auto& [type, unlocked] : offered)
            types.push_back(type);
        return types;
    };
    const std::vector<int> shared
        = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 };
    const std::pair<int32_t, int> ownBackground[] = { { 0, 17 }, { 1, 16 }, { 2, 15 }, { 3, 18 }, { 4, 19 } };
    for (const auto& [playerClass, own] : ownBackground) {
        std::vector<int> expected = shared;
        // Inserting at the lower bound keeps the list ascending, as the offer is expected to be:
        // for class 0, 17 lands between 14 and 20.
        expected.insert(std::lower_bound(expected.begin(), expected.end(), own), own);
        const Offered offered = Stats::getUnlocksOfGroup(playerClass, false);
        EXPECT_EQ(backgrounds(offered), expected) << playerClass;
        for (const auto& entry : offered)
            EXPECT_EQ(entry.second, 0);
    }
    // Class 5 has no background of its own and gets just the shared ones; class 6 gets an empty
    // list even with the flag set.
    EXPECT_EQ(backgrounds(Stats::getUnlocksOfGroup(5, false)), shared);
    EXPECT_TRUE(Stats::getUnlocksOfGroup(6, true).empty());

    // With the flag set, the offer holds the 24 shared backgrounds and the five class-bound ones,
    // 29 together, each marked as unlocked.
    const Offered all = Stats::getUnlocksOfGroup(0, true);
    EXPECT_EQ(all.size(), 29u);
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const auto& entry) { return entry.second == 1; }));

    // Reached backgrounds come first.
    Stats::unlock("wanted"); // 7
    // Unlocked in the order 7, 2 but expected as 2, 7: reached backgrounds are sorted by number,
    // not by time. The locked ones follow, starting again at 1.
    Stats::unlock("experienced"); // 2
    const Offered mixed = Stats::getUnlocksOfGroup(0, false);
    // Stops the test before the indexing below could run past the end.
    ASSERT_GE(mixed.size(), 3u);
    EXPECT_EQ(mixed[0], std::make_pair(uint8_t(2), uint8_t(1)));
    EXPECT_EQ(mixed[1], std::make_pair(uint8_t(7), uint8_t(1)));
    EXPECT_EQ(mixed[2], std::make_pair(uint8_t(1), uint8_t(0)));
}

TEST_F(UnlocksTest, NamesAreTranslatedInTheLanguageChosenAfterTheTableWasBuilt)
{
    // Without the recursive option, copy would leave out the subfolders of the catalogues.
    std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
        std::filesystem::copy_options::recursive);
    // The table is built at start-up, before the settings choose a language. A name the German catalogue
    // holds shows whether the text is looked up when it is shown or was fixed when the table was built.
    Stats::createUnlock(GROUP_SPECIAL, "probe", "Tarnvel Unresponsive");
    Config config;
    config.setLanguage(1);
    const auto unlocks = Stats::getUnlocks();
    EXPECT_EQ(unlocks.at("probe").displayName(), "Tarnvel reagiert nicht");
    // The stored name stays the source text, which displayName needs as the key for its lookup.
    EXPECT_EQ(unlocks.at("probe").name, "Tarnvel Unresponsive");
    // Texts without a translation come back as written, the level filled in.
    EXPECT_EQ(unlocks.at("ranger").displayRequirement(), "Reach progression level 18.");
    EXPECT_EQ(unlocks.at("hard_mode").displayRequirement(), "Beat the game on normal difficulty.");
}

} // namespace
