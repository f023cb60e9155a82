// The state logic of the GUI pass over a running game, the presence test and the per-player debug actions,
// without a window.
#include "app/ClientGui.h"
#include "app/ClientDebug.h"
#include "entity/EntityTestSupport.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "resources/gfx/TimedTween.h"

#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture for the tests below that build a GameEngine, a Level or a TestPlayer; the tests of plain
// functions and tweens use TEST without it.
class ClientGuiTest : public TempFolderTest { };

// ---- Timed tween ----

TEST(TimedTween, AdvanceUsesTheDelayFirstAndCarriesItsOvershootIntoTheTime)
{
    // The delay loses d whole and may go negative; only the part below zero is added to the time.
    // For delay 1 and d 1.5 the delay ends at -0.5 and the time at 0.5, so no part of a step is
    // lost when the wait ends inside it.
    struct Case {
        float delay, d;
        float delayAfter, timeAfter;
    } cases[] = {
        { 0.0f, 0.5f, 0.0f, 0.5f }, // no delay: time runs
        { 2.0f, 0.5f, 1.5f, 0.0f }, // delay left: time waits
        { 1.0f, 1.0f, 0.0f, 0.0f }, // delay used up exactly: no overshoot
        { 1.0f, 1.5f, -0.5f, 0.5f }, // overshoot goes into the time
        { 0.25f, 1.0f, -0.75f, 0.75f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " d " << c.d);
        // The inner braces hold the curve, its time, start value, change and duration; the hold
        // and the delay follow. Only the delay matters to these cases.
        TimedTween tween { { LINEAR, 0.0f, 0.0f, 10.0f, 10.0f }, 0.0f, c.delay };
        tween.advance(c.d);
        EXPECT_FLOAT_EQ(tween.delay, c.delayAfter);
        EXPECT_FLOAT_EQ(tween.time, c.timeAfter);
    }
    // A negative delay left by an overshoot is not used again.
    TimedTween tween { { LINEAR, 0.5f, 0.0f, 10.0f, 10.0f }, 0.0f, -0.5f };
    // The time goes from 0.5 to 1.5, by the step alone. Taking the old overshoot into account a
    // second time would give 2.
    tween.advance(1.0f);
    EXPECT_FLOAT_EQ(tween.time, 1.5f);
}

TEST(TimedTween, RunsThroughItsHold)
{
    // A duration of 4 and a hold of 2 keep the tween running for any time below 6. During the hold
    // the value stays at its end: at 5.9 it is 1, not the 1.475 that the line would reach if it
    // went on past its duration.
    TimedTween tween { { LINEAR, 0.0f, 0.0f, 1.0f, 4.0f }, 2.0f, 0.0f };
    tween.time = 5.9f;
    EXPECT_TRUE(tween.isRunning());
    EXPECT_FLOAT_EQ(tween.getValue(), 1.0f);
    tween.time = 6.0f;
    EXPECT_FALSE(tween.isRunning());
}

// ---- On-screen messages ----

// Every name is drawn 4 pixels per character wide.
float fourPerCharacter(const std::string& s)
{
    // Handed to advanceScreenMessages as its measure of text width, so the layout can be worked
    // out without a font and the expected positions are simple sums.
    return 4.0f * static_cast<float>(s.size());
}

// The indent is state carried from line to line within one call: a line that draws a name replaces
// the measured width, and a line without one reuses whatever width was measured last.
TEST(ScreenMessages, AnUnnamedLineAfterANamedOneIsIndentedByThatName)
{
    // The index is the player slot, so slot 1 is "Bartholomew". A message's player picks the name
    // from here, and a slot past the end must be caught before the lookup.
    const std::vector<std::string> names { "Ann", "Bartholomew", "", "" };
    std::vector<ScreenMessage> messages(4);
    messages[0].text = "before any name";
    messages[1].text = "hello";
    messages[1].player = 1; // 11 characters: 44 pixels
    messages[2].text = "debug";
    messages[2].boxed = true;
    messages[3].text = "from slot 7";
    messages[3].player = 7; // no such slot: no name, colour of its own
    // A step of 1 is one full frame. It also moves the slots, which is why the heights checked at
    // the end are those after one easing step: record 3 stands at slot 1.5, or 1.5 * 9 + 56 =
    // 69.5.
    const std::vector<ScreenMessageLine> lines = advanceScreenMessages(messages, 1.0f, names, fourPerCharacter);
    ASSERT_EQ(lines.size(), 4u);

    EXPECT_FALSE(lines[0].drawName);
    // No name has been measured yet, so the indent is the bare margin of 4.
    EXPECT_FLOAT_EQ(lines[0].linePosition.x, 4.0f);

    EXPECT_TRUE(lines[1].drawName);
    EXPECT_EQ(lines[1].name, "Bartholomew");
    EXPECT_FLOAT_EQ(lines[1].namePosition.x, 4.0f);
    // Half of the 44 measured pixels, a gap of 6 after the name and the margin of 4 make 32.
    EXPECT_FLOAT_EQ(lines[1].linePosition.x, 22.0f + 6.0f + 4.0f);

    // The name text still holds "Bartholomew": half its width, without the gap.
    EXPECT_FALSE(lines[2].drawName);
    EXPECT_FLOAT_EQ(lines[2].linePosition.x, 22.0f + 4.0f);
    EXPECT_TRUE(lines[2].boxed);
    EXPECT_EQ(lines[2].lineColor.r, 100);
    EXPECT_EQ(lines[2].lineColor.b, 255);

    // Slot 7 has no name to draw, so the width of "Bartholomew" still sets the indent here, two
    // lines further down.
    EXPECT_FALSE(lines[3].drawName);
    EXPECT_FLOAT_EQ(lines[3].linePosition.x, 22.0f + 4.0f);
    // The alpha is copied from the result because it comes from the message's fade; only the
    // colour is under test.
    EXPECT_EQ(lines[3].nameColor, sf::Color(255, 150, 100, lines[3].nameColor.a));

    // Slots ease halfway toward their index: the first frame puts record i at i / 2 lines.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_FLOAT_EQ(lines[i].linePosition.y, static_cast<float>(i) * 0.5f * 9.0f + 56.0f);
}

TEST(ScreenMessages, NameColoursBySlot)
{
    // The second argument passes through as the alpha. The four slots have fixed colours, and -1
    // shares the fallback colour that slot 7 got in the test above.
    EXPECT_EQ(screenMessageNameColor(0, 7), sf::Color(100, 100, 255, 7));
    EXPECT_EQ(screenMessageNameColor(1, 7), sf::Color(255, 100, 100, 7));
    EXPECT_EQ(screenMessageNameColor(2, 7), sf::Color(100, 255, 100, 7));
    EXPECT_EQ(screenMessageNameColor(3, 7), sf::Color(255, 255, 100, 7));
    EXPECT_EQ(screenMessageNameColor(-1, 7), sf::Color(255, 150, 100, 7));
}

TEST(ScreenMessages, FadeOverTheirLastStepsAndVanish)
{
    const std::vector<std::string> names(4);
    std::vector<ScreenMessage> messages(1);
    messages[0].text = "line";
    std::vector<uint8_t> alphas;
    int drawnFrames = 0;
    for (int frame = 0; frame < 260; ++frame) {
        const auto lines = advanceScreenMessages(messages, 1.0f, names, fourPerCharacter);
        if (lines.empty())
            continue;
        // Frames without a line are skipped, not taken as the end of the loop, so a message that
        // came back after vanishing would be counted and break the total of 239.
        ++drawnFrames;
        alphas.push_back(lines[0].lineColor.a);
    }
    // Alive for 239 frames (life 240 - 1 per frame, skipped at 0); the record itself stays.
    EXPECT_EQ(drawnFrames, 239);
    // Running out of life hides a message but does not erase it from the caller's vector.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_LE(messages[0].life, 0.0f);
    // Full (220) in the middle of its life, fading through its last ~171 steps, nearly gone at the end.
    EXPECT_EQ(alphas[30], 220);
    // Entry 60 is the 61st frame, where the life is 240 - 61 = 179, still just ahead of the fade.
    // Entry 140 has a life of 99 and is well inside it.
    EXPECT_EQ(alphas[60], 220);
    EXPECT_LT(alphas[140], 160);
    EXPECT_LT(alphas.back(), 10);
    // By entry 80 the life is 159 and the fade has begun; from there on the alpha may stay equal
    // between frames but must not rise.
    for (std::size_t i = 80; i < alphas.size(); ++i)
        EXPECT_LE(alphas[i], alphas[i - 1]);
}

TEST(ScreenMessages, AdvanceWithTheFrameFraction)
{
    const std::vector<std::string> names(4);
    std::vector<ScreenMessage> messages(1);
    advanceScreenMessages(messages, 0.25f, names, fourPerCharacter);
    // Life is spent by the frame's fraction of a step, not by the call: 240 - 0.25 = 239.75. A
    // fraction of 0 leaves it as it is.
    EXPECT_FLOAT_EQ(messages[0].life, 239.75f);
    advanceScreenMessages(messages, 0.0f, names, fourPerCharacter);
    EXPECT_FLOAT_EQ(messages[0].life, 239.75f);
}

// ---- Level fades ----

struct Party {
    // An engine at the start of a level's fade-in with count players in its first slots. The count
    // must not exceed the engine's four slots, since each player is stored by index.
    GameEngine engine;
    // The same objects as in the engine's slots, kept by their own type so that a test can read
    // what the fade did to them.
    std::vector<std::shared_ptr<TestPlayer>> players;

    explicit Party(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto player = std::make_shared<TestPlayer>(static_cast<uint8_t>(i));
            // These three values are the opposite of what the end of the fade-in sets, so a player
            // that was not released shows up in the checks.
            player->enteringLevel = true;
            player->inPlay = false;
            player->transitionFade = 0.0f;
            engine.players[static_cast<std::size_t>(i)] = player;
            players.push_back(player);
        }
        // With runStarting set, the fade-in could end on its first step, as the test of a new run
        // shows; the other fades need it off.
        engine.runStarting = false;
        engine.fadeIn = true;
    }
};

TEST_F(ClientGuiTest, FadeInRunsItsHundredStepsThenReleasesThePlayers)
{
    Party party(2);
    LevelFadeFrame frame;
    // One step short of the end: the players are still held, and each one's transitionFade follows
    // the fade value as a share of 256.
    for (int i = 0; i < 99; ++i)
        frame = advanceLevelFadeIn(party.engine, 1.0f, false, false);
    EXPECT_TRUE(party.engine.fadeIn);
    EXPECT_TRUE(frame.irisWipe);
    EXPECT_FALSE(frame.blackCover);
    EXPECT_GT(frame.fadeValue, 250.0f);
    EXPECT_FLOAT_EQ(party.players[1]->transitionFade, frame.fadeValue / 256.0f);
    EXPECT_TRUE(party.players[0]->enteringLevel);

    // The hundredth step both reports the full value and releases the players; no further call is
    // needed.
    frame = advanceLevelFadeIn(party.engine, 1.0f, false, false);
    EXPECT_FLOAT_EQ(frame.fadeValue, 256.0f);
    EXPECT_FALSE(party.engine.fadeIn);
    for (const auto& player : party.players) {
        EXPECT_FALSE(player->enteringLevel);
        EXPECT_TRUE(player->inPlay);
        EXPECT_FLOAT_EQ(player->transitionFade, 1.0f);
    }
}

TEST_F(ClientGuiTest, FadeInWaitsWhileHeldAndCoversBlackInAnIntermission)
{
    Party party(1);
    party.engine.inIntermission = true;
    // The third argument holds the fade: a whole step goes by and the record's time stays 0. In an
    // intermission the players count as fully faded in at once, because the black cover does the
    // fading in place of the iris.
    LevelFadeFrame frame = advanceLevelFadeIn(party.engine, 1.0f, true, false);
    EXPECT_FLOAT_EQ(party.engine.fadeInRecord.time, 0.0f);
    EXPECT_TRUE(frame.blackCover);
    EXPECT_FALSE(frame.irisWipe);
    EXPECT_EQ(frame.coverAlpha, 255);
    EXPECT_FLOAT_EQ(party.players[0]->transitionFade, 1.0f);

    // Halfway through the hundred steps the value is 128 of 256. The step of 0 below keeps the
    // time at exactly 50, and the cover's alpha runs the other way: 255 - 128 = 127.
    party.engine.fadeInRecord.time = 50.0f;
    frame = advanceLevelFadeIn(party.engine, 0.0f, false, false);
    EXPECT_NEAR(frame.fadeValue, 128.0f, 0.01f);
    EXPECT_EQ(frame.coverAlpha, 127);
}

TEST_F(ClientGuiTest, FadeInOfANewRunEndsAtOnceOutsideTheCharacterCreation)
{
    // Both flags are needed for the slow fade. With either one missing, the fade is ended and the
    // players are released within the first call.
    struct Case {
        bool startCampSide;
        bool characterCreationOpen;
        bool endsAtOnce;
    } cases[] = {
        { true, false, true },
        { false, true, true },
        { false, false, true },
        { true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startCampSide << c.characterCreationOpen);
        Party party(1);
        party.engine.runStarting = true;
        party.engine.startCampSide = c.startCampSide;
        // The value is still under 1 after one step, which shows that the curve starts slowly: a
        // straight line would give 2.56.
        const LevelFadeFrame frame = advanceLevelFadeIn(party.engine, 1.0f, false, c.characterCreationOpen);
        // This frame still shows the value before the jump.
        EXPECT_LT(frame.fadeValue, 1.0f);
        EXPECT_EQ(party.engine.fadeIn, !c.endsAtOnce);
        EXPECT_EQ(party.players[0]->enteringLevel, !c.endsAtOnce);
    }
}

TEST_F(ClientGuiTest, FadeInWithoutPlayersHasNoIrisWipe)
{
    // With no player in any slot the frame asks for neither effect, although the engine's fade-in
    // is set and the step is a normal one.
    Party party(0);
    const LevelFadeFrame frame = advanceLevelFadeIn(party.engine, 1.0f, false, false);
    EXPECT_FALSE(frame.irisWipe);
    EXPECT_FALSE(frame.blackCover);
}

TEST_F(ClientGuiTest, FadeOutWipesInPlayAndCoversBlackOverAGameOver)
{
    // An intermission, a game over and a victory each replace the iris by the black cover. Only
    // the last two also leave the players' transitionFade untouched, so it keeps the 0 that Party
    // gave it.
    struct Case {
        bool intermission, gameOver, victory;
        bool irisWipe, fadesSet;
    } cases[] = {
        { false, false, false, true, true },
        { true, false, false, false, true },
        { false, true, false, false, false },
        { false, false, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intermission << c.gameOver << c.victory);
        Party party(1);
        // Party sets up a fade-in, so it is switched off before the fade-out is started.
        party.engine.fadeIn = false;
        party.engine.fadeOut = true;
        party.engine.inIntermission = c.intermission;
        party.engine.gameOver = c.gameOver;
        party.engine.victoryRecorded = c.victory;
        // The single step below brings the time to 50, where the value is 128: alpha 127 for a
        // cover and 128 / 256 = 0.5 for the players.
        party.engine.fadeOutRecord.time = 49.0f;
        const LevelFadeFrame frame = advanceLevelFadeOut(party.engine, 1.0f);
        EXPECT_NEAR(frame.fadeValue, 128.0f, 0.01f);
        EXPECT_EQ(frame.irisWipe, c.irisWipe);
        EXPECT_EQ(frame.blackCover, !c.irisWipe);
        if (frame.blackCover) {
            // The alpha is compared only when a cover is asked for; its value during an iris wipe
            // is left open.
            EXPECT_EQ(frame.coverAlpha, 127);
        }
        EXPECT_FLOAT_EQ(party.players[0]->transitionFade, c.fadesSet ? 0.5f : 0.0f);
        // The engine reads the fade-out's end itself: it stays set here.
        EXPECT_TRUE(party.engine.fadeOut);
    }
}

// ---- Level-name banner ----

TEST(LevelNameBanner, ComesInHoldsThenGoesOutOnce)
{
    // Moves from 600 by -400 to 200 in 90 frames, then holds there for 60.
    TimedTween in { { SINE_IN_OUT, 0.0f, 600.0f, -400.0f, 90.0f }, 60.0f, 0.0f };
    TimedTween out { { QUART_IN, 0.0f, 200.0f, -400.0f, 50.0f }, 0.0f, 0.0f };
    // The outgoing tween must begin as finished. The banner function starts it when the incoming
    // one ends, and one that was already running would not tell whether it did.
    out.finish();
    std::vector<float> xs;
    // The limit of 260 ends the loop even if the banner never hides; the count of 200 then fails
    // instead of the test hanging.
    for (int frame = 0; frame < 260; ++frame) {
        const LevelNameBanner banner = advanceLevelNameBanner(in, out, 1.0f);
        if (!banner.visible)
            break;
        xs.push_back(banner.x);
    }
    // 150 frames in (90 moving, 60 held at 200), then 50 out from 200 to -200.
    ASSERT_EQ(xs.size(), 200u);
    EXPECT_NEAR(xs[0], 600.0f, 1.0f);
    EXPECT_FLOAT_EQ(xs[89], 200.0f);
    EXPECT_FLOAT_EQ(xs[149], 200.0f);
    // The fourth-power curve has moved by only 400 * (1/50)^4 = 0.000064 in its first frame, so
    // the check asks for no more than a value below 200.
    EXPECT_LT(xs[150], 200.0f);
    EXPECT_FLOAT_EQ(xs[199], -200.0f);
    // One more call after the end: the finished incoming tween must not start the outgoing one
    // again.
    EXPECT_FALSE(advanceLevelNameBanner(in, out, 1.0f).visible);
}

// ---- Frame-rate read-out ----

TEST(FrameRateReadout, FramesPerSecond)
{
    // A million microseconds divided by the step length times the ratio, cut to a whole number:
    // 1000000 / 16666 is 60.002 and gives 60. A ratio of 0.5 means two frames to a step and
    // doubles the rate.
    EXPECT_EQ(framesPerSecond(16666, 1.0f), 60);
    EXPECT_EQ(framesPerSecond(16666, 0.5f), 120);
    EXPECT_EQ(framesPerSecond(100000, 1.0f), 10);
    // A step length not set yet (or a ratio of 0) divides by zero: a large number, not undefined behaviour.
    EXPECT_EQ(framesPerSecond(0, 1.0f), INT_MAX);
    EXPECT_EQ(framesPerSecond(16666, 0.0f), INT_MAX);
    // Not a division by zero, but 1000000 / (10 * 0.000001) is 1e11, which does not fit an int and
    // is held at INT_MAX.
    EXPECT_EQ(framesPerSecond(10, 1e-6f), INT_MAX);
    EXPECT_EQ(wholeStepsPerSecond(59.9), 59);
    // Converting a double outside the int range, or a NaN, to int is undefined in C++, so both
    // must be caught before the cast.
    EXPECT_EQ(wholeStepsPerSecond(1e300), INT_MAX);
    EXPECT_EQ(wholeStepsPerSecond(std::nan("")), 0);
}

// ---- Engine ----

TEST_F(ClientGuiTest, ForEachPlayerSkipsEmptySlotsAndStopsAtFalse)
{
    GameEngine engine;
    // Guards the indexing below. Slot 2 stays empty, to prove that the callback gets real slot
    // numbers and not a running count.
    ASSERT_EQ(engine.players.size(), 4u);
    for (uint8_t i : { 0, 1, 3 })
        engine.players[i] = std::make_shared<TestPlayer>(i);
    std::vector<unsigned> visited;
    engine.forEachPlayer([&](unsigned slot, std::shared_ptr<Player>) {
        visited.push_back(slot);
        return true;
    });
    EXPECT_EQ(visited, (std::vector<unsigned> { 0, 1, 3 }));
    visited.clear();
    engine.forEachPlayer([&](unsigned slot, std::shared_ptr<Player>) {
        visited.push_back(slot);
        // Returning false stops the walk after the slot that returned it: slot 1 is still visited,
        // slot 3 is not.
        return slot != 1;
    });
    EXPECT_EQ(visited, (std::vector<unsigned> { 0, 1 }));
}

// ---- Presence test ----

TEST_F(ClientGuiTest, PresenceTest)
{
    Level testLevel(1, 1, 4, 4, 0);
    testLevel.isTestLevel = true;
    Level plainLevel(1, 1, 4, 4, 0);
    // For a player that is not a client-side copy, death is outweighed by a reincarnation left, a
    // revival running or pending, or a level under test, but not once isSpectatingWraith is set. A
    // copy goes by serverReportedDead: its own dead and wraith flags do not count, and neither a
    // revival nor a test level saves it. Waiting for a transfer makes either kind absent.
    struct Case {
        const char* name;
        bool clientSide, serverDead, dead, wraith, transfer;
        int reincarnate, holy, reviveCounter;
        bool revivePending;
        Level* level;
        bool present;
    } cases[] = {
        { "alive", false, false, false, false, false, 0, 0, 0, false, nullptr, true },
        { "dead", false, false, true, false, false, 0, 0, 0, false, &plainLevel, false },
        { "dead, reincarnation left", false, false, true, false, false, 1, 0, 0, false, nullptr, true },
        { "dead, holy reincarnation left", false, false, true, false, false, 0, 1, 0, false, nullptr, true },
        { "dead, reviving", false, false, true, false, false, 0, 0, 12, false, nullptr, true },
        { "dead, revival pending", false, false, true, false, false, 0, 0, 0, true, nullptr, true },
        { "dead on a level under test", false, false, true, false, false, 0, 0, 0, false, &testLevel, true },
        { "wraith", false, false, true, false, false, 0, 0, 0, false, nullptr, false },
        { "wraith with a revival", false, false, true, true, false, 1, 0, 0, false, &testLevel, false },
        { "alive, waiting for a body", false, false, false, false, true, 0, 0, 0, false, nullptr, false },
        { "copy, alive", true, false, false, false, false, 0, 0, 0, false, nullptr, true },
        { "copy, dead by its own flag only", true, false, true, true, false, 0, 0, 0, false, nullptr, true },
        { "copy, dead by the server", true, true, false, false, false, 1, 0, 0, false, &testLevel, false },
        { "copy waiting on a grave", true, false, false, false, true, 0, 0, 0, false, nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer player(0);
        player.isClientSide = c.clientSide;
        player.serverReportedDead = c.serverDead;
        player.dead = c.dead;
        player.isSpectatingWraith = c.wraith;
        player.awaitingTransfer = c.transfer;
        player.reincarnateCount = c.reincarnate;
        player.holyReincarnations = c.holy;
        player.reviveCounter = c.reviveCounter;
        player.revivePending = c.revivePending;
        // May be null, as in most rows, so the presence test has to cope with a player without a
        // level. The levels are declared before the loop and outlive each player.
        player.level = c.level;
        EXPECT_EQ(isPlayerPresent(player), c.present);
    }
}

// ---- Debug actions ----

TEST_F(ClientGuiTest, WaterFillsTheCellUnderThePlayerAndItsNeighboursInsideTheGrid)
{
    // 4 x 4 tiles: a fluid grid of 8 x 8 cells of 8 pixels.
    struct Case {
        // The centre is divided by the cell size: 28 / 8 is 3.5, so cell 3 and its neighbours 2
        // and 4 are filled, and 20 / 8 gives row 2. Where nothing is filled, the row is unused.
        float centreX, centreY;
        std::vector<int> filled; // cells of the row under the centre
        int row;
    } cases[] = {
        { 28.0f, 20.0f, { 2, 3, 4 }, 2 },
        { 4.0f, 20.0f, { 0, 1 }, 2 }, // left edge
        { 60.0f, 60.0f, { 6, 7 }, 7 }, // right edge, last row
        { 63.9f, 0.0f, { 6, 7 }, 0 },
        { -4.0f, 20.0f, {}, 0 }, // left of the grid
        { 64.0f, 20.0f, {}, 0 }, // right of it
        { 20.0f, 64.5f, {}, 0 }, // below it
        { 20.0f, -0.5f, {}, 0 }, // above it
        { 1e30f, 20.0f, {}, 0 },
        { std::nanf(""), 20.0f, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centreX << ", " << c.centreY);
        // A new level for each case, so that water from one does not show in the next.
        Level level(1, 1, 4, 4, 0);
        ASSERT_EQ(level.fluidWidth, 8);
        ASSERT_EQ(level.fluidHeight, 8);
        TestPlayer player(0);
        player.centerAt(c.centreX, c.centreY);
        // The action reports true even when the centre is outside the grid and nothing is poured.
        EXPECT_TRUE(debugPourWater(level, player));
        std::vector<uint8_t> expected(64, 0);
        for (int cell : c.filled)
            expected[static_cast<std::size_t>(c.row * 8 + cell)] = 200;
        // The whole grid is compared, stored row by row. At the right edge the neighbour of cell 7
        // would be index row * 8 + 8, the first cell of the next row, so a missing edge check
        // shows up as water there or past the end.
        EXPECT_EQ(level.fluid, expected);
    }
}

TEST_F(ClientGuiTest, NoClipOffInsideAWallMovesToTheNearestOpenTileCentre)
{
    Level level(1, 1, 8, 8, 0);
    // Resets the whole grid, because one level serves all the cases and each opens or closes
    // tiles.
    const auto fill = [&level](bool solid) {
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                level.getTile(x, y)->solid = solid;
    };
    // The player's x and y lie 4 left of and 6 above its centre, so a centre of (20, 40) that is
    // not moved reads as (16, 34).
    struct Case {
        const char* name;
        bool walls; // every tile solid but the open one
        bool openTile; // tile (6, 5) is open
        bool noClipBefore;
        sf::Vector2f centre;
        sf::Vector2f positionAfter;
    } cases[] = {
        // Centre in tile (1, 2), a wall: moved to the centre of the one open tile, column 6, row 5.
        { "inside a wall", true, true, true, { 20.0f, 40.0f }, { 6 * 16 + 8, 5 * 16 + 8 } },
        { "in open space", false, false, true, { 20.0f, 40.0f }, { 16.0f, 34.0f } },
        { "no open tile within reach", true, false, true, { 20.0f, 40.0f }, { 16.0f, 34.0f } },
        // Switching it on never moves the player.
        { "switched on inside a wall", true, true, false, { 20.0f, 40.0f }, { 16.0f, 34.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.walls);
        // Opens the one tile in a grid of walls. It stays solid only in the case with walls and no
        // open tile, where the player has nowhere to go and keeps its place.
        level.getTile(6, 5)->solid = !c.openTile && c.walls;
        TestPlayer player(0);
        player.centerAt(c.centre.x, c.centre.y);
        player.noclip = c.noClipBefore;
        // The two flags are opposites before the switch and must still be afterwards, also when no
        // open tile was found.
        player.collidesWithTiles = !c.noClipBefore;
        // Set so that the clearing can be seen; it happens whichever way the switch goes.
        player.onGround = true;
        EXPECT_TRUE(debugToggleNoClip(level, player));
        EXPECT_FLOAT_EQ(player.x, c.positionAfter.x);
        EXPECT_FLOAT_EQ(player.y, c.positionAfter.y);
        EXPECT_EQ(player.noclip, !c.noClipBefore);
        EXPECT_EQ(player.collidesWithTiles, c.noClipBefore);
        EXPECT_FALSE(player.onGround);
    }
}

TEST_F(ClientGuiTest, ReleaseAfterAFloorSkipLetsThePlayerMove)
{
    // Stands in for the end of a fade-in, which is what clears enteringLevel otherwise.
    TestPlayer player(0);
    player.enteringLevel = true;
    EXPECT_TRUE(debugReleaseLevelEntry(player));
    EXPECT_FALSE(player.enteringLevel);
}

} // namespace

namespace {

// An exit outside the shown part of the world gets its marker just inside the edge it lies beyond, on the line from
// the view's centre to it and pointing at it; an exit in sight gets none.
TEST(ExitMarkerTest, AnExitBeyondTheScreenIsMarkedAtItsEdge)
{
    // The last argument of the calls below is the distance kept from the edges: with 10, markers
    // lie between 10 and 190 across and between 10 and 90 down.
    const std::array<float, 4> view { 0.f, 0.f, 200.f, 100.f }; // centre (100, 50)
    EXPECT_FALSE(exitMarkerFor(view, { 150.f, 60.f }, 10.f).has_value());
    const std::optional<ExitMarker> right = exitMarkerFor(view, { 400.f, 50.f }, 10.f);
    // An assertion rather than an expectation, since reading an empty optional through the arrow
    // is undefined.
    ASSERT_TRUE(right.has_value());
    EXPECT_FLOAT_EQ(right->position.x, 190.f);
    EXPECT_FLOAT_EQ(right->position.y, 50.f);
    EXPECT_FLOAT_EQ(right->direction.x, 1.f);
    const std::optional<ExitMarker> below = exitMarkerFor(view, { 100.f, 300.f }, 10.f);
    ASSERT_TRUE(below.has_value());
    EXPECT_FLOAT_EQ(below->position.y, 90.f);
    EXPECT_FLOAT_EQ(below->direction.y, 1.f);
    // Up and to the left: the top edge is met first.
    const std::optional<ExitMarker> corner = exitMarkerFor(view, { 0.f, -150.f }, 10.f);
    ASSERT_TRUE(corner.has_value());
    EXPECT_FLOAT_EQ(corner->position.y, 10.f);
    // The line from (100, 50) to (0, -150) reaches y = 10 after 40 of its 200 rows, a fifth of the
    // way, where x is 80. It would meet x = 10 only after nine tenths, so the top edge decides.
    EXPECT_GT(corner->position.x, 10.f);
    EXPECT_LT(corner->direction.x, 0.f);
}

} // namespace
