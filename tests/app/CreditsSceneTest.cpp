// The credits' stages: which are shown for each start and in which order, how a showing ends, the fast-forward,
// the intro's caravan without a party, and the line under the last card.

#include "app/CreditsScene.h"
#include "input/Config.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "support/LocalesFolderTest.h"

#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steps the credits to their end and lists every stage they build; "THE END" is fast-forwarded as a player would
// (it holds until then).
std::vector<int> stagesShown(CreditsScene& credits, int& steps)
{
    std::vector<int> shown { credits.stage };
    steps = 0;
    while (!credits.finished && steps < 100000) {
        if (credits.stage == CreditsScene::LAST_STAGE && !credits.fadingOut)
            credits.reset();
        credits.step();
        ++steps;
        if (!credits.finished && credits.stage != shown.back())
            shown.push_back(credits.stage);
    }
    return shown;
}

TEST(CreditsSceneTest, EachStartShowsItsStagesInOrder)
{
    struct Case {
        const char* what;
        int start; // 0 title, 1 ending, 2 victory ending
        std::vector<int> stages;
        sf::Color firstColour;
    };
    const Case cases[] = {
        { "from the title: the text stages, no THE END", 0, { 1, 4, 7, 10 }, sf::Color::Black },
        { "the ending: every second parade", 1, { 1, 3, 4, 6, 7, 9, 10, 12, 13 }, sf::Color::Black },
        { "the victory ending: all fourteen", 2, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }, sf::Color::White },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreditsScene credits(nullptr, nullptr, nullptr);
        if (c.start == 0)
            credits.startFromTitle();
        else
            credits.startAtEnding(c.start == 2);
        EXPECT_TRUE(credits.active);
        EXPECT_EQ(credits.fadeColour, c.firstColour);
        int steps = 0;
        EXPECT_EQ(stagesShown(credits, steps), c.stages);
        EXPECT_TRUE(credits.finished) << "after " << steps << " steps";

        // Re-armed, the scene is idle and ready for the next start.
        credits.rearm();
        EXPECT_FALSE(credits.active);
        EXPECT_FALSE(credits.finished);
        EXPECT_EQ(credits.stage, 1);
    }
}

// A text stage fades in over 120 steps while its hold of 240 runs, then fades out to black over 120 steps; a
// fast-forward ends the hold and the fade-in at once, and the fade-out begins in the next step.
TEST(CreditsSceneTest, TheFastForwardEndsTheHoldAndTheFadeIn)
{
    CreditsScene credits(nullptr, nullptr, nullptr);
    credits.startFromTitle();
    credits.step();
    EXPECT_EQ(credits.fadeColour.a, static_cast<int>((1.f - 1.f / 120.f) * 255.f));
    for (int i = 1; i < 240; ++i)
        credits.step();
    EXPECT_FALSE(credits.fadingOut);
    credits.step();
    EXPECT_TRUE(credits.fadingOut) << "the hold of 240 has run out";

    CreditsScene skipped(nullptr, nullptr, nullptr);
    skipped.startFromTitle();
    skipped.step();
    skipped.reset();
    EXPECT_EQ(skipped.holdSteps, 0);
    EXPECT_EQ(skipped.fadeStep, skipped.fadeLength);
    skipped.step();
    EXPECT_TRUE(skipped.fadingOut);
    EXPECT_EQ(skipped.fadeColour, sf::Color(0, 0, 0, 0));
}

// Without a party the intro has no walkers and the caravan sets off at once.
TEST(CreditsSceneTest, WithoutAPartyTheCaravanLeavesAtOnce)
{
    CreditsScene credits(nullptr, nullptr, nullptr);
    credits.startAtEnding(true);
    ASSERT_EQ(credits.stage, 0);
    EXPECT_TRUE(credits.walkers.empty());
    const float start = credits.caravanX;
    credits.step();
    EXPECT_FLOAT_EQ(credits.caravanX, start - 0.2f);
    EXPECT_EQ(credits.fireflies.size(), 15u);
}

} // namespace

namespace {

class CreditsEndPromptTest : public LocalesFolderTest { };

// The line under the last card names the first player's melee key from his own bindings, in his language.
TEST_F(CreditsEndPromptTest, TheLastCardsLineNamesTheKeyThatGoesOn)
{
    Config config;
    config.setLanguage(0);
    Input input;
    input.setDefaultBinds();
    const std::string melee = input.getBindText(0, ACTION_MELEE, false);
    EXPECT_EQ(CreditsScene::endPromptText(&input), "Press " + melee + " to go on.");
    input.controllers[0].keyboardBinds[ACTION_MELEE] = InputBind::keyboardKey(sf::Keyboard::K);
    EXPECT_EQ(CreditsScene::endPromptText(&input), "Press " + input.getBindText(0, ACTION_MELEE, false) + " to go on.");
    EXPECT_NE(input.getBindText(0, ACTION_MELEE, false), melee);
    EXPECT_EQ(CreditsScene::endPromptText(nullptr), "Press Melee Attack to go on.");
    config.setLanguage(1);
    EXPECT_EQ(CreditsScene::endPromptText(&input), "Drücke " + input.getBindText(0, ACTION_MELEE, false) + ", um fortzufahren.");
    config.setLanguage(0);
}

} // namespace
