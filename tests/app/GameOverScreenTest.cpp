// The game-over screen's timing, tips and end, without a window.
#include "app/GameOverScreen.h"
#include "resources/gfx/TimedTween.h"
#include "ui/ProgressionGui.h"

#include <gtest/gtest.h>

namespace {

// Deaths pick a tip by remainder over 22 tips, numbered 0 to 21: 21 deaths give tip 21, 22 wrap to
// 0 and 23 to 1. A negative count gives tip 0, not a negative index.
TEST(GameOverScreenTest, TipFollowsTheRecordedDeaths)
{
    struct Case {
        int32_t deaths, tip;
    } cases[] = { { 0, 0 }, { -5, 0 }, { 1, 1 }, { 21, 21 }, { 22, 0 }, { 23, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(gameOverTipIndex(c.deaths), c.tip) << c.deaths;
    EXPECT_EQ(gameOverTip(0), "Most traps can be triggered by dropped items.");
    EXPECT_EQ(gameOverTip(10), "While The Deranged will accept any item as sacrifice, be wary of his \"rewards\"");
    EXPECT_EQ(gameOverTip(21), "Water is a natural counter to fire.");
    // One past the last tip yields an empty text, so an index out of range draws nothing.
    EXPECT_EQ(gameOverTip(22), "");
}

TEST(GameOverScreenTest, DimmingRisesAsTheCountdownRunsDown)
{
    // Halfway down the countdown the alpha is 89, not an exact half of 180, so a change in the
    // arithmetic or rounding shows here.
    struct Case {
        int32_t countdown;
        int alpha;
    } cases[] = { { 240, 0 }, { 120, 89 }, { 1, 179 }, { 0, 180 } };
    for (const Case& c : cases)
        EXPECT_EQ(gameOverDimAlpha(c.countdown), c.alpha) << c.countdown;
}

TEST(GameOverScreenTest, BannerWaitsForTheTitleAndTheTip)
{
    TimedTween title { { BOUNCE_OUT, 0.0f, 0.0f, 1.0f, 140.0f }, 0.0f, 0.0f };
    TimedTween tip { { SINE_IN_OUT, 0.0f, 0.0f, 1.0f, 120.0f }, 0.0f, 0.0f };
    ProgressionGui banner;
    // Starting away from zero makes the checks in the loop prove that a step resets the banner
    // while the title runs.
    banner.bannerPhase = 3;
    banner.bannerStepCounter = 7;

    // The title's 140 steps: the banner is held at its start with the points before the run.
    for (int i = 0; i < 140; ++i) {
        stepGameOverTimeline(title, tip, banner, 55);
        ASSERT_EQ(banner.bannerPhase, 0) << i;
        ASSERT_EQ(banner.bannerStepCounter, 0) << i;
    }
    EXPECT_TRUE(title.hasEnded());
    // Even the step that ends the title leaves the tip untouched; the tip's first advance comes
    // with the next step.
    EXPECT_EQ(tip.time, 0.0f);
    EXPECT_EQ(banner.bannerOldPoints, 55);

    // The tip's 120 steps; the step that ends it starts the bar.
    for (int i = 0; i < 119; ++i)
        stepGameOverTimeline(title, tip, banner, 55);
    EXPECT_EQ(banner.bannerStepCounter, 0);
    stepGameOverTimeline(title, tip, banner, 55);
    EXPECT_TRUE(tip.hasEnded());
    EXPECT_EQ(banner.bannerStepCounter, 1);

    // Then the phases run to their end: 21 + 26 + at most 181 + 31 steps.
    for (int i = 0; i < 300 && banner.bannerPhase < 4; ++i)
        stepGameOverTimeline(title, tip, banner, 55);
    // The phases take at most 259 steps, so the limit of 300 stops the loop only when the banner
    // gets stuck.
    EXPECT_EQ(banner.bannerPhase, 4);
}

TEST(GameOverScreenTest, LocalRunEndsOnceEverybodyHasConfirmed)
{
    // The first three rows each break one condition of the "complete" row. Once the fade runs, the
    // answer is NONE until it has finished, so the fade is not started twice.
    struct Case {
        const char* what;
        GameOverProgress progress;
        GameOverAction action;
    } cases[] = {
        { "still animating", { true, 3, true, false, false }, GameOverAction::NONE },
        { "a player has not confirmed", { true, 4, false, false, false }, GameOverAction::NONE },
        { "tip still fading in", { false, 4, true, false, false }, GameOverAction::NONE },
        { "complete", { true, 4, true, false, false }, GameOverAction::START_FADE_OUT },
        { "fading", { true, 4, true, true, false }, GameOverAction::NONE },
        { "faded", { true, 4, true, true, true }, GameOverAction::FINISH_RUN },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gameOverAction(c.progress), c.action) << c.what;
}

} // namespace
