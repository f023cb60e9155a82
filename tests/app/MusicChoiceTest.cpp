// The client's music choice: the tables from a level to its tracks, and from game states to the requests
// made of the music layer, step by step.

#include "app/MusicChoice.h"

#include "level/Act.h"
#include "resources/AudioFixture.h"

#include <functional>

namespace {

using A = MusicAction;

// Builds the PLAY request a step is expected to make. The value field is not set here, so it keeps
// MusicAction's own default.
MusicAction play(const std::string& track, bool transition, bool restart)
{
    MusicAction action;
    action.type = A::PLAY;
    action.track = track;
    action.transition = transition;
    action.restart = restart;
    return action;
}

// Builds the requests other than PLAY. Track and value have defaults because a request such as
// STOP_ALL or FADE_OUT names neither; transition and restart keep MusicAction's defaults.
MusicAction request(A::Type type, const std::string& track = "", float value = 0.0f)
{
    MusicAction action;
    action.type = type;
    action.track = track;
    action.value = value;
    return action;
}

// Turns a list of requests into one line for a failure message. The type appears as its number and
// the value with six decimals, so a volume of 1 ends in "1.000000; ". An empty list gives an empty
// string.
std::string describe(const std::vector<MusicAction>& actions)
{
    std::string out;
    for (const MusicAction& a : actions)
        out += std::to_string(a.type) + ":" + a.track + (a.transition ? " t" : "") + (a.restart ? " r" : "") + " "
            + std::to_string(a.value) + "; ";
    return out;
}

// The plain starting input: a level of the given act with one local player outside the shop, and
// all else at its default. Tests then change only the fields they are about.
MusicChoiceInput onLevel(int act)
{
    MusicChoiceInput in;
    in.hasLevel = true;
    in.act = act;
    in.playersInShop = { false };
    return in;
}

// Feel 13 overrides the alternate flag on ACT_ONE, where both rows give the catacombs track, but
// has no such effect on ACT_TWO. The tutorial flag brings the caves tracks even to INTERMISSION,
// and the unknown act 99 falls back to the forest theme.
TEST(MusicChoiceTables, LevelThemes)
{
    struct Row {
        int act;
        bool alternate, tutorial;
        int feel;
        const char* track;
    };
    // Both TUTORIAL and INTERMISSION appear with the tutorial flag on and off, since the same act
    // gives a caves track with it and a forest track without it.
    const Row rows[] = {
        { ACT_ONE, false, false, 0, "caves_theme.ogg" },
        { ACT_ONE, true, false, 0, "caves_alternate.ogg" },
        { ACT_ONE, false, false, 13, "catacombs_alternate.ogg" },
        { ACT_ONE, true, false, 13, "catacombs_alternate.ogg" },
        { TUTORIAL, false, true, 0, "caves_theme.ogg" },
        { INTERMISSION, true, true, 0, "caves_alternate.ogg" },
        { TUTORIAL, false, false, 0, "forest_theme.ogg" },
        { ACT_TWO, false, false, 0, "forest_theme.ogg" },
        { ACT_TWO, true, false, 13, "forest_alternate.ogg" },
        { ACT_THREE, false, false, 0, "catacombs_theme.ogg" },
        { ACT_THREE, true, false, 0, "catacombs_alternate.ogg" },
        { ACT_FOUR, false, false, 0, "plane_theme.ogg" },
        { ACT_FOUR, true, false, 0, "plane_alternate.ogg" },
        { BRANCH_ONE, true, false, 0, "ruins_theme.ogg" },
        { BRANCH_THREE, true, false, 0, "tower_theme.ogg" },
        { BRANCH_TWO, true, false, 0, "forest_temple.ogg" },
        { BRANCH_FOUR, false, false, 0, "factory_edited.ogg" },
        { FINAL_FIGHT, true, false, 0, "ambience/plane_ambience.ogg" },
        { INTERMISSION, false, false, 0, "forest_theme.ogg" },
        { ARENA, true, false, 0, "forest_alternate.ogg" },
        { 99, false, false, 0, "forest_theme.ogg" },
    };
    // The message repeats the four arguments in call order, because the rows carry no name to tell
    // them apart.
    for (const Row& row : rows)
        EXPECT_EQ(MusicChoice::levelTheme(row.act, row.alternate, row.tutorial, row.feel), row.track)
            << row.act << " " << row.alternate << " " << row.tutorial << " " << row.feel;
}

TEST(MusicChoiceTables, BossThemesAndIntermissionAmbiences)
{
    // An empty track means the act has no boss theme of its own. That agrees with the step row in
    // which a boss fight in BRANCH_THREE leaves the level's theme playing.
    const std::pair<int, const char*> bosses[]
        = { { ACT_ONE, "caves_boss.ogg" }, { ACT_TWO, "forest_boss.ogg" }, { BRANCH_TWO, "forest_boss.ogg" },
              { ACT_THREE, "catacombs_boss.ogg" }, { ACT_FOUR, "plane_boss.ogg" }, { BRANCH_FOUR, "plane_boss.ogg" },
              { BRANCH_THREE, "" }, { BRANCH_ONE, "caves_boss.ogg" }, { ARENA, "caves_boss.ogg" } };
    for (const auto& [act, track] : bosses)
        EXPECT_EQ(MusicChoice::bossTheme(act), track) << act;
    // The position in this array is the intermission type, so the order matters: type 6 is the
    // first catacombs entry. Empty entries, such as type 3, are intermissions without an ambience.
    const char* const ambiences[] = { "ambience/dark_caves_ambience.ogg", "ambience/forest_ambience.ogg",
        "ambience/dark_caves_ambience.ogg", "", "", "ambience/forest_ambience.ogg", "ambience/catacombs_ambience.ogg",
        "ambience/catacombs_ambience.ogg", "ambience/plane_ambience.ogg", "", "ambience/plane_ambience.ogg",
        "ambience/plane_ambience.ogg", "", "ambience/plane_ambience.ogg", "" };
    // The bound repeats the array's length. A type added to the array goes unchecked until the
    // bound is raised too, and raising the bound alone would read past the array's end.
    for (int type = 0; type < 15; ++type)
        EXPECT_EQ(MusicChoice::intermissionAmbience(type), ambiences[type]) << type;
    // A type below the table's range must give an empty track.
    EXPECT_EQ(MusicChoice::intermissionAmbience(-1), "");
}

// One step of the choice from a given family, and what it asks for.
struct StepRow {
    const char* what;
    int musicStateBefore;
    // Runs on an input that onLevel(ACT_ONE) has already filled, so a row states only how it
    // differs from an ordinary cave floor.
    std::function<void(MusicChoiceInput&)> setUp;
    // Compared as a whole list, so the order of the requests counts, as does an extra one.
    std::vector<MusicAction> expected;
    // Checked apart from the requests because the two can move separately: intermission type 3
    // changes the state without a request, while a recorded victory asks for a fade-out and leaves
    // the state alone.
    int musicStateAfter;
};

// The state remembers which family of music was chosen last, and a track is asked for when the
// family changes. From NONE a cave floor requests its theme and moves to 0; from 0 the same input
// requests nothing.
TEST(MusicChoiceSteps, FromStateToTrack)
{
    const int NONE = MusicChoice::NONE;
    const StepRow rows[] = {
        { "no level, nothing", NONE, [](MusicChoiceInput& in) { in.hasLevel = false; }, {}, NONE },
        { "a cave floor", NONE, [](MusicChoiceInput&) {}, { play("caves_theme.ogg", true, false) }, 0 },
        { "the same family again", 0, [](MusicChoiceInput&) {}, {}, 0 },
        { "the tower keeps its drums silent", NONE, [](MusicChoiceInput& in) { in.act = BRANCH_THREE; },
            { play("tower_theme.ogg", true, false), request(A::CHILD_PERCENT, "tower_theme.ogg", 0.0f) }, 0 },
        { "a boss fight", 0, [](MusicChoiceInput& in) { in.act = ACT_THREE, in.engagedBossCount = 1; },
            { play("catacombs_boss.ogg", true, false) }, 1 },
        { "a boss fight in the tower keeps the theme", 0,
            [](MusicChoiceInput& in) { in.act = BRANCH_THREE, in.engagedBossCount = 2; }, {}, 0 },
        { "a client-side level reads the replicated flag", 1,
            [](MusicChoiceInput& in) {
                // The engaged boss is ignored here: the replicated flag is left unset, so the
                // choice goes from boss music back to the level theme.
                in.clientSideLevel = true;
                in.engagedBossCount = 1;
            },
            { play("caves_theme.ogg", true, false) }, 0 },
        { "replicated boss fight", 0,
            [](MusicChoiceInput& in) {
                // The reverse case: no engaged boss is counted, yet the replicated flag alone
                // brings the boss theme.
                in.clientSideLevel = true;
                in.replicatedBossFight = true;
                in.act = ACT_FOUR;
            },
            { play("plane_boss.ogg", true, false) }, 1 },
        { "both local players in shops", 0,
            [](MusicChoiceInput& in) {
                // Each local player has to be in a shop before the music changes; the next row,
                // with one of two inside, keeps the level's theme.
                in.playersInShop = { true, true };
            },
            { play("shop_theme.ogg", true, false) }, 2 },
        { "one of two local players in a shop", 0,
            [](MusicChoiceInput& in) {
                in.playersInShop = { true, false };
            },
            {}, 0 },
        { "networked: the own player decides", 0,
            [](MusicChoiceInput& in) {
                // The list says nobody is in a shop, so the shop theme can only come from the own
                // player's flag.
                in.networked = true;
                in.playersInShop = { false, false };
                in.hasMyPlayer = true;
                in.myPlayerInShop = true;
            },
            { play("shop_theme.ogg", true, false) }, 2 },
        { "leaving the shop", 2, [](MusicChoiceInput&) {}, { play("caves_theme.ogg", true, false) }, 0 },
        { "character selection", 0, [](MusicChoiceInput& in) { in.runStarting = true; },
            { play("ambience/char_select_ambience.ogg", true, false) }, 5 },
        { "intermission of type 6", 5,
            [](MusicChoiceInput& in) {
                in.inIntermission = true;
                in.intermissionType = 6;
            },
            { play("ambience/catacombs_ambience.ogg", true, false) }, 3 },
        { "intermission of type 3 plays nothing", 0,
            [](MusicChoiceInput& in) {
                // Type 3 has an empty ambience, so nothing is requested, but the state still moves
                // to 3.
                in.inIntermission = true;
                in.intermissionType = 3;
            },
            {}, 3 },
        { "a level fade-out starts nothing", NONE, [](MusicChoiceInput& in) { in.fadeOut = true; }, {}, NONE },
        { "game over, countdown above 90", 0,
            [](MusicChoiceInput& in) {
                // 91 is the last countdown value that still silences everything. The state falls
                // back to NONE, so the ambience counts as a new choice once the countdown reaches
                // 90.
                in.gameOver = true;
                in.victoryCountdown = 91;
            },
            { request(A::STOP_ALL) }, NONE },
        { "game over, countdown at 90", NONE,
            [](MusicChoiceInput& in) {
                in.gameOver = true;
                in.victoryCountdown = 90;
            },
            { play("ambience/game_over.ogg", false, true) }, 4 },
        { "game over once the screen is covered", 4,
            [](MusicChoiceInput& in) {
                // With the victory recorded, the fade-out replaces the ambience, and the state
                // stays at 4.
                in.gameOver = true;
                in.victoryRecorded = true;
            },
            { request(A::FADE_OUT) }, 4 },
        { "victory recorded", 0, [](MusicChoiceInput& in) { in.victoryRecorded = true; }, { request(A::FADE_OUT) }, 0 },
        { "credits after a victory", 0,
            [](MusicChoiceInput& in) {
                // The volume request comes before the play request, and the order is part of the
                // expectation.
                in.creditsActive = true;
                in.victory = true;
            },
            { request(A::SPECIFIC_VOLUME, "credits-victory.ogg", 1.0f), play("credits-victory.ogg", true, true) }, 8 },
        { "credits without a level", 7,
            [](MusicChoiceInput& in) {
                // Victory is set here as well, but without a level the ordinary credits track is
                // chosen.
                in.creditsActive = true;
                in.hasLevel = false;
                in.victory = true;
            },
            { request(A::SPECIFIC_VOLUME, "credits.ogg", 1.0f), play("credits.ogg", true, true) }, 8 },
        { "custom world, fading in", 0,
            [](MusicChoiceInput& in) {
                // The level's track is known, yet nothing starts during the fade-in. The state
                // drops to NONE, so a later step can start the track, as the next row shows.
                in.customTracks = true;
                in.fadeIn = true;
                in.levelTrack = "mine.ogg";
            },
            {}, NONE },
        { "custom world level track", NONE,
            [](MusicChoiceInput& in) {
                in.customTracks = true;
                in.levelTrack = "mine.ogg";
            },
            { play("mine.ogg", true, false) }, 0 },
        { "custom world boss without a track", 0,
            [](MusicChoiceInput& in) {
                // Without a boss track nothing is requested, but the state still becomes 1, unlike
                // the tower's boss fight, which stays at 0.
                in.customTracks = true;
                in.engagedBossCount = 1;
            },
            {}, 1 },
        { "custom world boss track", 0,
            [](MusicChoiceInput& in) {
                in.customTracks = true;
                in.engagedBossCount = 1;
                in.bossTrack = "big.ogg";
            },
            { play("big.ogg", true, true) }, 1 },
        { "the final boss's cut-scene", 0, [](MusicChoiceInput& in) { in.cutsceneStage = 1; },
            { play("final-boss-phase-1.ogg", true, true) }, 6 },
        { "final boss, first phase", 6,
            [](MusicChoiceInput& in) {
                in.hasFinalBoss = true;
                in.engagedBossCount = 1;
            },
            {}, 6 },
        { "final boss changing form", 6,
            [](MusicChoiceInput& in) {
                // The form change alone only fades the music out and keeps state 6; the second
                // track waits for the stage to become 1, as in the next row.
                in.hasFinalBoss = true;
                in.finalBossFormChange = 1;
            },
            { request(A::FADE_OUT) }, 6 },
        { "final boss, second stage", 6,
            [](MusicChoiceInput& in) {
                in.hasFinalBoss = true;
                in.finalBossFormChange = 1;
                in.finalBossStage = 1;
            },
            { play("final-boss-phase-2-with-intro.ogg", true, true) }, 7 },
        { "final boss alive in its second phase", 7, [](MusicChoiceInput& in) { in.hasFinalBoss = true; }, {}, 7 },
        { "final boss dead", 7,
            [](MusicChoiceInput& in) {
                in.hasFinalBoss = true;
                in.finalBossDead = true;
            },
            { request(A::FADE_OUT) }, 7 },
    };
    for (const StepRow& row : rows) {
        // A fresh object for each row, so that nothing but the state set below carries into the
        // step.
        MusicChoice choice;
        choice.musicState = row.musicStateBefore;
        MusicChoiceInput in = onLevel(ACT_ONE);
        row.setUp(in);
        const std::vector<MusicAction> actions = choice.decide(in);
        EXPECT_EQ(actions, row.expected) << row.what << ": " << describe(actions);
        EXPECT_EQ(choice.musicState, row.musicStateAfter) << row.what;
    }
}

TEST(MusicChoiceSteps, BossTracksRestartWhenAsked)
{
    MusicChoice choice;
    // The flag turns the restart part of the request on; the ACT_THREE boss row, which leaves it
    // alone, expects false.
    choice.restartBossMusic = true;
    MusicChoiceInput in = onLevel(ACT_TWO);
    in.engagedBossCount = 1;
    EXPECT_EQ(choice.decide(in), std::vector<MusicAction> { play("forest_boss.ogg", true, true) });
}

TEST(MusicChoiceSteps, TheCampfireAmbienceFollowsTheIntermissionsFire)
{
    MusicChoice choice;
    MusicChoiceInput in = onLevel(INTERMISSION);
    in.inIntermission = true;
    // Type 3 has no ambience, so the only requests that can appear here are the campfire's own.
    in.intermissionType = 3;
    in.campfire = true;
    in.fadeOut = true; // still started during a fade-out
    EXPECT_EQ(choice.decide(in), std::vector<MusicAction> { request(A::PLAY_ALT, "ambience/campfire.ogg") });
    EXPECT_EQ(choice.campfireAmbienceStopped, 0);
    EXPECT_TRUE(choice.decide(in).empty()); // once
    in.fadeOut = false;
    EXPECT_TRUE(choice.decide(in).empty()); // type 3 has no ambience of its own
    EXPECT_EQ(choice.musicState, MusicChoice::INTERMISSION);

    // The fade-out is switched on again to show that the fire's ambience is also stopped during
    // one.
    in.fadeOut = true;
    in.campfire = false;
    EXPECT_EQ(choice.decide(in), std::vector<MusicAction> { request(A::STOP_ALT) });
    EXPECT_EQ(choice.campfireAmbienceStopped, 1);
    EXPECT_TRUE(choice.decide(in).empty());
}

TEST(MusicChoiceSteps, AGameOverSilencesTheMusicThenPlaysItsAmbienceOnce)
{
    MusicChoice choice;
    choice.musicState = MusicChoice::LEVEL;
    MusicChoiceInput in = onLevel(ACT_ONE);
    in.gameOver = true;
    std::vector<std::vector<MusicAction>> steps;
    // Six steps, so steps[0] is countdown 93 and steps[5] is 88. The stop is still requested at 91
    // (steps[2]), the ambience starts at 90 (steps[3]), and 89 and 88 ask for nothing more.
    for (int countdown = 93; countdown >= 88; --countdown) {
        in.victoryCountdown = countdown;
        steps.push_back(choice.decide(in));
    }
    const std::vector<MusicAction> stop { request(A::STOP_ALL) };
    EXPECT_EQ(steps[0], stop);
    EXPECT_EQ(steps[2], stop);
    EXPECT_EQ(steps[3], std::vector<MusicAction> { play("ambience/game_over.ogg", false, true) });
    EXPECT_TRUE(steps[4].empty());
    EXPECT_TRUE(steps[5].empty());
}

// The requests reach the music layer, and the layer steps.
class MusicChoiceTest : public AudioFixture { };

TEST_F(MusicChoiceTest, TheChoicePlaysThroughTheMusicLayer)
{
    // The track files have to exist before the load tasks below name them.
    for (const char* name : { "caves_theme.ogg", "caves_boss.ogg", "ambience/campfire.ogg" })
        writeTrack(name);
    loadInline({ task(Task::MUSIC, "caves_theme.ogg"), task(Task::MUSIC, "caves_boss.ogg"),
        task(Task::MUSIC, "ambience/campfire.ogg") });
    EMusic* theme = ResourceManager::getMusic("caves_theme.ogg", false);
    EMusic* boss = ResourceManager::getMusic("caves_boss.ogg", false);

    MusicChoice choice;
    MusicChoiceInput in = onLevel(ACT_ONE);
    choice.update(in); // queued, and taken up at once by the silent music layer
    EXPECT_EQ(ResourceManager::getCurrentMusic(), theme);
    EXPECT_EQ(theme->getStatus(), sf::SoundSource::Playing);
    // The choice asks for nothing new in these steps; they give the music layer time to bring the
    // theme to its full volume of 50.
    for (int step = 0; step < 30; ++step)
        choice.update(in);
    EXPECT_FLOAT_EQ(theme->getVolume(), 50.0f);

    in.engagedBossCount = 1;
    choice.update(in);
    // After one step the boss track is only next in line. It becomes the current music during the
    // steps that follow, and the theme is then paused, not stopped.
    EXPECT_EQ(ResourceManager::getNextMusic(), boss);
    for (int step = 0; step < 26; ++step)
        choice.update(in);
    EXPECT_EQ(ResourceManager::getCurrentMusic(), boss);
    EXPECT_EQ(theme->getStatus(), sf::SoundSource::Paused);

    // The intermission camp with its fire, and a missing ambience: the campfire is logged once.
    in = onLevel(INTERMISSION);
    in.inIntermission = true;
    in.campfire = true;
    // Type 0 asks for the dark caves ambience, which was never written or loaded in this test,
    // hence the logged message.
    in.intermissionType = 0;
    choice.update(in);
    EXPECT_EQ(ResourceManager::getAltMusic(), ResourceManager::getMusic("ambience/campfire.ogg", false));
    EXPECT_TRUE(logContains("ResourceManager::playMusic Music ambience/dark_caves_ambience.ogg does not exist!"));
    choice.update(in);
    // The second update stays in the same family and makes no new request, so the message is not
    // repeated.
    EXPECT_EQ(countLines("dark_caves_ambience.ogg does not exist"), 1);
    in.campfire = false;
    choice.update(in);
    EXPECT_EQ(ResourceManager::getAltMusic()->getStatus(), sf::SoundSource::Stopped);
}

} // namespace
