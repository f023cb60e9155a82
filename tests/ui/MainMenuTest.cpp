// The title screen without a window: selection, the intro and its skip, clicks and the leaving countdown, the
// drifting fireflies and the view.
#include "ui/MainMenu.h"
#include "input/Input.h"
#include "ui/WidgetButton.h"

#include <gtest/gtest.h>

#include <SFML/Window/Keyboard.hpp>

#include <set>
#include <string>
#include <vector>

namespace {

class MainMenuTest : public ::testing::Test {
protected:
    // The screen as it reopens after a game: no intro, the menu shown.
    void settle()
    {
        menu.reset(false, true);
        menu.fadeInSteps = 0;
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            menu.step();
    }
    // A confirm press and release on the selected button, then the step that reads the click.
    void confirm()
    {
        menu.action(true);
        menu.action(false);
        menu.step();
    }
    // The window pixel of a point of the view (the default window is as large as the view).
    static sf::Vector2i pixelOf(float x, float y) { return sf::Vector2i(static_cast<int>(x), static_cast<int>(y)); }

    Input input;
    MainMenu menu { nullptr, input, nullptr, nullptr };
};

TEST_F(MainMenuTest, SelectionMovesOnceADirectionPerStepAndStopsAtTheEnds)
{
    struct Case {
        int start;
        std::vector<std::string> stepsOfPresses; // per step: 'u' up, 'd' down (from any controller)
        bool inputEnabled;
        int expected;
    };
    const std::vector<Case> cases {
        { 0, { "d" }, true, 1 }, { 0, { "dd" }, true, 1 }, // two controllers, one step: one row
        { 0, { "d", "d" }, true, 2 }, { 1, { "ud" }, true, 1 }, // up and down in one step cancel out
        { 1, { "du" }, true, 1 }, { 0, { "ud" }, true, 1 }, // at the top, up does nothing
        { 3, { "d" }, true, 3 }, { 0, { "u" }, true, 0 }, { 0, { "d", "d", "d", "d", "d" }, true, 3 },
        { 2, { "u", "u", "u" }, true, 0 }, { 1, { "d" }, false, 1 }, // the options menu is open
    };
    for (const Case& c : cases) {
        settle();
        menu.selected = c.start;
        menu.inputEnabled = c.inputEnabled;
        for (const std::string& presses : c.stepsOfPresses) {
            menu.step();
            for (const char p : presses)
                p == 'u' ? menu.up() : menu.down();
        }
        EXPECT_EQ(menu.selected, c.expected) << "from " << c.start << ", " << c.stepsOfPresses.size() << " steps";
        menu.step();
        // The selection is the hovered button and the cursor's target.
        EXPECT_EQ(menu.cursor.target, menu.buttons[static_cast<size_t>(c.expected)].get());
        EXPECT_EQ(menu.buttons[static_cast<size_t>(c.expected)]->hovered, c.inputEnabled);
    }
}

TEST_F(MainMenuTest, IntroBringsTheCaravanToRestAndThenShowsTheTitleAndMenu)
{
    EXPECT_FALSE(menu.introSkipped);
    EXPECT_EQ(menu.caravanX, -814.0f);
    steps(459);
    EXPECT_EQ(menu.titleTicks, 0) << "the title waits for the caravan";
    EXPECT_EQ(menu.menuAlpha, 0.0f);
    EXPECT_EQ(menu.fadeInSteps, 0);
    steps(341);
    EXPECT_GT(menu.titleTicks, 300);
    EXPECT_GT(menu.menuAlpha, 0.99f);
    // The caravan trails its goal and comes to rest one unit short of it while the world scrolls on.
    EXPECT_NEAR(menu.caravanX, menu.caravanTarget - 1.0f, 0.05f);
    EXPECT_NEAR(menu.sceneSpeed, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(menu.caravanTarget, 307.0f - 64.0f);
    // The title's spring settles around its resting height.
    EXPECT_NEAR(menu.titleY, 172.0f, 1.5f);
}

TEST_F(MainMenuTest, AConfirmPressOrReleaseSkipsTheIntro)
{
    struct Case {
        bool pressed;
        float caravanX;
        bool skippedEarly;
        float caravanAfter;
    };
    for (const Case& c : { Case { true, -814.0f, true, 0.0f }, Case { false, -300.0f, true, 0.0f },
             Case { true, 120.0f, false, 120.0f } }) {
        MainMenu fresh(nullptr, input, nullptr, nullptr);
        fresh.caravanX = c.caravanX;
        fresh.action(c.pressed);
        EXPECT_TRUE(fresh.introSkipped);
        EXPECT_EQ(fresh.introTicks, 400);
        EXPECT_EQ(fresh.skippedEarly, c.skippedEarly);
        EXPECT_EQ(fresh.caravanX, c.caravanAfter);
        EXPECT_FALSE(fresh.newGameButton->pressed) << "the skip is not a button press";
        // After the skip the caravan hurries toward its rest, slowing down until the world scrolls at walking
        // pace (ten units short of it), and the title shows at once.
        for (int i = 0; i < 200; ++i)
            fresh.step();
        EXPECT_GT(fresh.titleTicks, 0);
        EXPECT_NEAR(fresh.caravanX, fresh.caravanTarget - 10.0f, 1.0f);
        EXPECT_NEAR(fresh.sceneSpeed, 1.0f, 0.1f);
    }
    MainMenu covered(nullptr, input, nullptr, nullptr);
    covered.inputEnabled = false;
    covered.action(true);
    EXPECT_FALSE(covered.introSkipped) << "nothing reaches the title screen under the options menu";
}

TEST_F(MainMenuTest, TheLeavingCountdownEndsInThePendingAction)
{
    struct Case {
        int button;
        int countdown;
        const char* what;
    };
    for (const Case& c : { Case { 0, 90, "new game" }, Case { 1, 40, "online menu" } }) {
        settle();
        menu.selected = c.button;
        confirm();
        ASSERT_TRUE(menu.leaving) << c.what;
        EXPECT_EQ(menu.pendingAction, c.button);
        EXPECT_EQ(menu.leaveCountdownStart, c.countdown);
        // Keyboard and pads are ignored while leaving.
        menu.down();
        menu.action(true);
        EXPECT_FALSE(menu.buttons[static_cast<size_t>(menu.selected)]->pressed);
        // The click's own step counted the first step down.
        EXPECT_EQ(menu.leaveCountdown, c.countdown - 1);
        steps(c.countdown - 2);
        EXPECT_FALSE(menu.newGameRequested);
        EXPECT_TRUE(menu.visible);
        menu.step();
        EXPECT_EQ(menu.leaveCountdown, 0);
        if (c.button == 0) {
            EXPECT_TRUE(menu.newGameRequested);
            EXPECT_TRUE(menu.leaving);
        } else {
            EXPECT_FALSE(menu.visible);
            EXPECT_FALSE(menu.leaving);
            EXPECT_FALSE(menu.newGameRequested);
            // The buttons faded out fast on the way.
            EXPECT_EQ(menu.menuAlpha, 0.0f);
        }
    }
    // The credits asked for by the options menu follow the countdown the last reset left: 40 steps, since the
    // last button was "Play Online".
    settle();
    EXPECT_EQ(menu.leaveCountdown, 40);
    menu.leaving = true;
    menu.pendingAction = MainMenu::CREDITS;
    steps(39);
    EXPECT_FALSE(menu.creditsRequested);
    menu.step();
    EXPECT_TRUE(menu.creditsRequested);
    EXPECT_FALSE(menu.visible);
    EXPECT_FALSE(menu.leaving);
    // A reset reopens the screen without requests.
    menu.reset(false, true);
    EXPECT_TRUE(menu.visible);
    EXPECT_FALSE(menu.creditsRequested);
    EXPECT_EQ(menu.selected, 0);
    EXPECT_EQ(menu.leaveCountdown, menu.leaveCountdownStart);
}

TEST_F(MainMenuTest, MouseClicksActOnTheButtonUnderThePointer)
{
    settle();
    steps(2);
    // Options stays put; Exit Game asks to close the game.
    const sf::Vector2i exit = pixelOf(530.0f, 290.0f);
    menu.pointerPixel = exit;
    menu.step();
    EXPECT_EQ(menu.selected, 3) << "the pointer hovers and selects";
    menu.mouseButton(exit.x, exit.y, true, true);
    EXPECT_TRUE(menu.exitGameButton->pressed);
    menu.mouseButton(exit.x, exit.y, false, true);
    menu.step();
    EXPECT_TRUE(menu.exitRequested);

    // A click on New Game starts leaving; further mouse presses still reach the buttons while they show.
    const sf::Vector2i newGame = pixelOf(530.0f, 230.0f);
    menu.pointerPixel = newGame;
    menu.step();
    menu.mouseButton(newGame.x, newGame.y, true, true);
    menu.mouseButton(newGame.x, newGame.y, false, true);
    menu.step();
    EXPECT_TRUE(menu.leaving);
    EXPECT_EQ(menu.pendingAction, MainMenu::NEW_GAME);
    menu.mouseButton(newGame.x, newGame.y, true, true);
    EXPECT_TRUE(menu.newGameButton->pressed);
    menu.mouseButton(newGame.x, newGame.y, false, true);

    // A click beside the buttons does nothing; under the options menu nothing at all.
    settle();
    menu.mouseButton(100, 100, true, true);
    for (const auto& button : menu.buttons)
        EXPECT_FALSE(button->pressed);
    menu.inputEnabled = false;
    menu.mouseButton(exit.x, exit.y, true, true);
    EXPECT_FALSE(menu.exitGameButton->pressed);

    // During the intro a click only skips it.
    MainMenu intro(nullptr, input, nullptr, nullptr);
    intro.mouseButton(exit.x, exit.y, true, true);
    EXPECT_TRUE(intro.introSkipped);
    EXPECT_FALSE(intro.exitGameButton->pressed) << "the menu is not shown yet";
}

TEST_F(MainMenuTest, AnIdleMouseLeavesTheSelectionToKeysAndPads)
{
    settle();
    const sf::Vector2i options = pixelOf(530.0f, 270.0f);
    menu.pointerPixel = pixelOf(530.0f, 230.0f);
    menu.step();
    menu.pointerPixel = options;
    menu.step();
    EXPECT_EQ(menu.selected, 2);
    EXPECT_EQ(menu.mouseIdleSteps, 0);
    // The pointer rests on "Options"; the keys move on, and after 10 idle steps the pointer no longer pulls back.
    steps(9);
    menu.down();
    menu.step();
    EXPECT_EQ(menu.mouseIdleSteps, 10);
    menu.down();
    menu.step();
    EXPECT_EQ(menu.selected, 3);
    EXPECT_TRUE(menu.exitGameButton->hovered);
    EXPECT_FALSE(menu.optionsButton->hovered);

    // A confirm held on a button survives the release checks until it is let go.
    menu.action(true);
    steps(3);
    EXPECT_TRUE(menu.exitGameButton->pressed);
    menu.action(false);
    menu.step();
    EXPECT_TRUE(menu.exitRequested);
}

TEST_F(MainMenuTest, ReturnUpAndDownWorkOnlyWhileNoBindUsesThem)
{
    bool returnDown = false;
    bool downDown = false;
    input.setKeyboardSource([&](int key) {
        return (key == sf::Keyboard::Return && returnDown) || (key == sf::Keyboard::Down && downDown);
    });
    // Every slot's binds in place and the capture over, so that the counts below stay as the test sets them.
    input.setDefaultBinds();
    input.update();
    for (const bool bound : { false, true }) {
        input.keyUseCounts.clear();
        if (bound) {
            input.keyUseCounts[sf::Keyboard::Return] = 1;
            input.keyUseCounts[sf::Keyboard::Down] = 2;
        }
        settle();
        downDown = true;
        input.update();
        menu.step();
        downDown = false;
        input.update();
        EXPECT_EQ(menu.selected, bound ? 0 : 1);
        returnDown = true;
        input.update();
        menu.step();
        returnDown = false;
        input.update();
        menu.step();
        menu.step();
        EXPECT_EQ(menu.leaving, !bound) << (bound ? "bound" : "free");
        EXPECT_EQ(menu.pendingAction, bound ? MainMenu::NEW_GAME : MainMenu::PLAY_ONLINE);
        menu.pendingAction = MainMenu::NEW_GAME;
    }
}

TEST_F(MainMenuTest, FirefliesFadeAtTheEdgesAndComeBackOnTheLeft)
{
    const std::vector<std::pair<float, int>> alphas { { -100.0f, 0 }, { -50.0f, 127 }, { 0.0f, 255 }, { 320.0f, 255 },
        { 640.0f, 255 }, { 690.0f, 127 }, { 740.0f, 0 } };
    for (const auto& [x, alpha] : alphas)
        EXPECT_NEAR(MainMenu::fireflyAlpha(x), alpha, 1) << x;

    std::set<int> kinds;
    for (const TitleFirefly& firefly : menu.fireflies)
        kinds.insert(firefly.kind);
    EXPECT_EQ(menu.fireflies.size(), 9u);
    EXPECT_EQ(kinds, (std::set<int> { 0, 1 }));
    TitleFirefly& first = menu.fireflies[0];
    first.x = 740.0f;
    menu.stepScene(1.0f);
    EXPECT_LT(first.x, -99.0f);
    EXPECT_GT(first.x, -101.0f);
}

TEST_F(MainMenuTest, TheViewKeepsTheSceneWholeAndMapsThePointer)
{
    struct Case {
        unsigned w, h;
        bool perfect;
        float viewW, viewH;
    };
    for (const Case& c : { Case { 1280, 720, false, 640, 360 }, Case { 1920, 1080, true, 640, 360 },
             Case { 2560, 1080, false, 853, 360 }, Case { 1280, 1024, false, 640, 512 },
             Case { 1000, 720, true, 1000, 720 }, Case { 0, 0, false, 0, 0 } }) {
        menu.fitView(c.w, c.h, c.perfect);
        EXPECT_EQ(menu.view.getSize(), sf::Vector2f(c.viewW, c.viewH)) << c.w << "x" << c.h;
        EXPECT_EQ(menu.view.getCenter(), sf::Vector2f(320.0f, 180.0f));
    }
    menu.fitView(1280, 720, false);
    EXPECT_EQ(menu.mapPixel({ 640, 360 }), sf::Vector2f(320.0f, 180.0f));
    EXPECT_EQ(menu.mapPixel({ 0, 0 }), sf::Vector2f(0.0f, 0.0f));
    EXPECT_EQ(menu.mapPixel({ 1060, 450 }), sf::Vector2f(530.0f, 225.0f));
}

TEST_F(MainMenuTest, SkipIntroStartsANewGameAtOnce)
{
    menu.skipIntro();
    EXPECT_TRUE(menu.newGameRequested);
    EXPECT_EQ(menu.caravanX, 50.0f);
}

} // namespace
