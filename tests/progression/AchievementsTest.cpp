// The achievements on the in-process Steam: nothing is judged before Steam's state arrives, each is set and
// stored once, and Steam's answers are followed.
#include "progression/Achievements.h"
#include "platform/Steam.h"
#include "progression/Stats.h"
#include "support/TempFolderTest.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

// Feeds statistic changes through Stats and checks what reaches a fake Steam. Most tests queue
// Steam's answers on the fake, deliver them with SteamStats::runCallbacks(), then change a
// statistic, because that change is what starts the judging. The fake's setCalls, storedBatches,
// stores and requests then show the outcome. The last test does without the fixture and runs a
// separate program, since its subject is the order of teardown at exit.
class AchievementsTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Steam::enableFake();
        steam = &SteamStats::enableFake();
    }
    void TearDown() override
    {
        Stats::reset();
        SteamStats::disableFake();
        Steam::disableFake();
        TempFolderTest::TearDown();
    }

    // Start-up with Steam's state delivered.
    void startWithState()
    {
        // Stats::init() sends the request, and the answer queued next takes effect only once the
        // callbacks run.
        Stats::init();
        steam->queueStatsReceived(STEAM_RESULT_OK);
        SteamStats::runCallbacks();
    }

    // Not owned here: it points at the fake that SteamStats holds, and must be fetched again
    // whenever enableFake() is called.
    SteamUserStatsFake* steam = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(AchievementsTest, NothingIsJudgedBeforeSteamsStateThenEverythingReachedIsSetAndStoredOnce)
{
    Stats::init();
    EXPECT_EQ(steam->requests, 1);
    Stats::addMonsterCount("BossWorm", 1, false);
    // The kill and the floor are recorded although nothing can be judged yet; both count later,
    // once the state is in.
    Stats::setIntegerIfGreater("furthest_floor", 13);
    EXPECT_TRUE(steam->setCalls.empty());

    // Another game's answer is not ours.
    steam->queueStatsReceived(STEAM_RESULT_OK, steam->gameId() + 1);
    SteamStats::runCallbacks();
    Stats::addInteger("total_gold", 1);
    EXPECT_TRUE(steam->setCalls.empty());

    steam->queueStatsReceived(STEAM_RESULT_OK);
    SteamStats::runCallbacks();
    EXPECT_TRUE(logContains("Achievements::OnUserStatsReceived Received stats and achievements from Steam"));
    // The arrival itself judges nothing: the next change of a statistic does.
    EXPECT_TRUE(steam->setCalls.empty());
    // Gold earns nothing itself here, but the change has everything recorded so far judged. Floor
    // 13 passes four floor goals, and they come before the worm although its kill was counted
    // first.
    Stats::addInteger("total_gold", 1);
    const Names reached
        = { "ACH_BEAT_CAVES", "ACH_BEAT_FOREST", "ACH_BEAT_CATACOMBS", "ACH_BEAT_RIFT", "ACH_BOSS_WORM" };
    EXPECT_EQ(steam->setCalls, reached);
    // All five go out in a single store, not one store each.
    EXPECT_EQ(steam->storedBatches, std::vector<Names> { reached });
    EXPECT_TRUE(logContains("Achievements::UnlockAchievement (DEBUG) \t\tAchievement ACH_BOSS_WORM unlocked!"));

    // Both goals are met again, but what is already achieved is neither set nor stored a second
    // time.
    Stats::addMonsterCount("BossWorm", 1, false);
    Stats::setIntegerIfGreater("furthest_floor", 14);
    EXPECT_EQ(steam->setCalls, reached);
    EXPECT_EQ(steam->stores, 1);
    EXPECT_EQ(steam->requests, 1);
}

TEST_F(AchievementsTest, EachStatisticReachesItsOwnAchievements)
{
    struct Case {
        std::function<void()> change;
        Names set;
    };
    // The first rows pin the edge of a floor goal: 4 earns the caves, 3 earns nothing. Hard
    // statistics earn only the _HARD names, and a death to a boss does not count as a kill of it.
    const Case cases[] = {
        { [] { Stats::setIntegerIfGreater("furthest_floor", 4); }, { "ACH_BEAT_CAVES" } },
        { [] { Stats::setIntegerIfGreater("furthest_floor", 3); }, {} },
        { [] { Stats::setIntegerIfGreater("furthest_floor_hard", 10); },
            { "ACH_BEAT_CAVES_HARD", "ACH_BEAT_FOREST_HARD", "ACH_BEAT_CATACOMBS_HARD" } },
        { [] { Stats::addMonsterCount("BossWorm", 1, true); }, { "ACH_BOSS_WORM_HARD" } },
        { [] { Stats::addMonsterCount("BossSpriggan", 1, false); }, { "ACH_BOSS_PLANT" } },
        { [] { Stats::addMonsterCount("BossWisp", 1, true); }, { "ACH_BOSS_WISP_HARD" } },
        { [] { Stats::addMonsterCount("BossEvilMage", 2, false); }, { "ACH_BOSS_MAGE" } },
        { [] { Stats::addMonsterCount("BossBroodDemon", 1, true); }, { "ACH_BOSS_BROOD_DEMON_HARD" } },
        { [] { Stats::addInteger("victory_count", 1); }, { "ACH_ENDING" } },
        { [] { Stats::addInteger("good_victory_count_hard", 1); }, { "ACH_TRUE_ENDING_HARD" } },
        { [] { Stats::addDeathTo("BossWorm"); }, {} },
    };
    for (const Case& c : cases) {
        // Each row starts from empty statistics and a newly enabled fake, so that no row's
        // progress or set calls leak into the next.
        Stats::reset();
        steam = &SteamStats::enableFake();
        startWithState();
        c.change();
        // The label checks for an empty list first, because front() on one is undefined.
        EXPECT_EQ(steam->setCalls, c.set) << (c.set.empty() ? "" : c.set.front());
        EXPECT_EQ(steam->stores, c.set.empty() ? 0 : 1);
    }
}

TEST_F(AchievementsTest, SteamsOwnStateIsReadAndReadAgainWhenAStoreFailsToValidate)
{
    steam->achieved["ACH_BOSS_WORM"] = true;
    steam->displayAttributes[{ "ACH_BOSS_WORM", "name" }] = "Wurm";
    // Longer than the record's description can hold: 255 of the 300 characters are kept.
    steam->displayAttributes[{ "ACH_BOSS_WORM", "desc" }] = std::string(300, 'd');
    startWithState();
    const AchievementRecord worm = Achievements::records().at(11);
    EXPECT_TRUE(worm.achieved);
    EXPECT_STREQ(worm.displayName, "Wurm");
    EXPECT_EQ(std::string(worm.description), std::string(255, 'd'));

    // The worm's goal is met too, but Steam already reported it achieved, so only the goblin is
    // set.
    Stats::addMonsterCount("BossWorm", 1, false);
    Stats::addMonsterCount("BossGoblin", 1, false);
    EXPECT_EQ(steam->setCalls, Names { "ACH_BOSS_GOBLIN" });

    // Steam refused the goblin: its state is read again, and the next change sets it again.
    steam->achieved["ACH_BOSS_GOBLIN"] = false;
    steam->queueStatsStored(STEAM_RESULT_INVALID_PARAM);
    // Steam still announces the goblin, which is logged as unlocked, yet the record follows the
    // state read again and ends up not achieved.
    steam->queueAchievementStored("ACH_BOSS_GOBLIN", 0, 0);
    SteamStats::runCallbacks();
    EXPECT_TRUE(logContains("Achievements::OnUserStatsStored some failed to validate"));
    EXPECT_TRUE(logContains("Achievement 'ACH_BOSS_GOBLIN' unlocked!"));
    EXPECT_FALSE(Achievements::records().at(12).achieved);
    Stats::addInteger("total_gold", 1);
    EXPECT_EQ(steam->setCalls, (Names { "ACH_BOSS_GOBLIN", "ACH_BOSS_GOBLIN" }));

    steam->queueStatsStored(5);
    SteamStats::runCallbacks();
    EXPECT_TRUE(logContains("Achievements::OnUserStatsStored failed, 5"));
}

TEST_F(AchievementsTest, AFailedRequestIsRetriedByEveryChangeAndAnEmptyKillIsNoChange)
{
    steam->requestSucceeds = false;
    Stats::init();
    EXPECT_EQ(steam->requests, 1);
    // A kill count of zero changes nothing, so it does not retry the request; the real kill below
    // does, taking the count from 1 to 2.
    Stats::addMonsterCount("BossWorm", 0, false);
    EXPECT_EQ(steam->requests, 1);
    Stats::addMonsterCount("BossWorm", 1, false);
    Stats::addAccumulator("items_picked_up", 4, 1); // no such slot: no change
    EXPECT_EQ(steam->requests, 2);

    steam->requestSucceeds = true;
    // The first change sends the request that succeeds, the third in all. The second change sends
    // none, as an answer is now awaited.
    Stats::addInteger("total_gold", 1);
    Stats::addInteger("total_gold", 1);
    EXPECT_EQ(steam->requests, 3);
    steam->queueStatsReceived(2);
    SteamStats::runCallbacks();
    EXPECT_TRUE(logContains("Achievements::OnUserStatsReceived failed, 2"));
    // After a failed answer the worm kill recorded above still may not be judged.
    Stats::addInteger("total_gold", 1);
    EXPECT_TRUE(steam->setCalls.empty());
}

TEST_F(AchievementsTest, WithoutSteamNothingIsAskedOrSet)
{
    // Steam's user interface is missing: the statistics interface alone is not enough.
    Steam::disableFake();
    Stats::init();
    // The records and their built-in display names exist even without Steam.
    EXPECT_TRUE(Achievements::exists());
    EXPECT_STREQ(Achievements::records().at(43).displayName, "Nothing to Brood About (Hard)");
    steam->queueStatsReceived(STEAM_RESULT_OK);
    SteamStats::runCallbacks();
    Stats::addMonsterCount("BossWorm", 1, false);
    EXPECT_EQ(steam->requests, 0);
    EXPECT_TRUE(steam->setCalls.empty());
}

// The game leaves the achievements in place when it ends. A program that starts (and so tears down) the
// achievements' statics before the Steam facade's ends cleanly under the sanitizers: at exit the achievements
// never unregister from a listener list that is already gone.
TEST(AchievementsAtExitTest, TheProgramEndsCleanlyWhenSteamsListenerListIsTornDownFirst)
{
    // popen() captures standard output only, so standard error is merged in to get the sanitizers'
    // reports into the failure message.
    const std::string command = std::string(TARNVEL_PROBE_AchievementsAtExit) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char block[512];
    // Reads until the pipe is at its end, so the program can finish writing before pclose() waits
    // for it.
    for (size_t n; (n = fread(block, 1, sizeof block, pipe)) > 0;)
        output.append(block, n);
    const int status = pclose(pipe);
    // The exit code means something only after a normal exit, so WIFEXITED comes first; a program
    // killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

} // namespace
