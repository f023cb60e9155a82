// "View Credits" from the title screen by keys: the title goes dark, the credits roll their text stages in white
// on black, and the title screen comes back by itself, or sooner when a player keeps pressing a key. With
// TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/RunWindowFixture.h"

#include "app/ClientOptionsMenu.h"
#include "app/CreditsScene.h"
#include "app/TitleScreenComponent.h"
#include "ui/ConfigGui.h"
#include "ui/WidgetButton.h"

namespace {

constexpr int KEY_ESCAPE = 36;

class CreditsWindowTest : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped())
            return;
        useKeyboards({ "Default Keyboard" });
        MainMenu& title = client->titleScreen->menu;
        title.reset(false, true);
        title.fadeInSteps = 0;
        advance(2);
    }
    int keyOf(int action) const { return input.controllers[0].keyboardBinds[static_cast<std::size_t>(action)].key; }
    // Escape opens the options menu on its last button; up moves to "View Credits" and jump chooses it; the credits
    // start once the title screen has gone dark.
    void chooseViewCredits()
    {
        ConfigGui& options = client->optionsMenu->menu;
        tap(KEY_ESCAPE);
        advance(20);
        ASSERT_TRUE(options.isOpen());
        for (int i = 0; i < 12 && options.activeWidget != options.viewCreditsButton; ++i)
            tap(keyOf(ACTION_UP));
        ASSERT_EQ(options.activeWidget, options.viewCreditsButton);
        tap(keyOf(ACTION_JUMP));
        for (int i = 0; i < 600 && !client->creditsActive(); ++i)
            advance(1);
        ASSERT_TRUE(client->creditsActive());
    }
    // Steps until the title screen is back (at most limit steps); the steps taken.
    int stepsUntilTitle(int limit, int pressKey)
    {
        int steps = 0;
        while (steps < limit && (client->creditsActive() || !client->titleScreen->menu.visible)) {
            if (pressKey >= 0 && steps % 4 == 0 && client->creditsActive())
                keys.set(static_cast<std::size_t>(pressKey));
            advance(1);
            keys.reset();
            ++steps;
        }
        return steps;
    }
};

TEST_F(CreditsWindowTest, ViewCreditsRollsTheCreditsAndTheTitleComesBack)
{
    chooseViewCredits();
    CreditsScene& credits = *client->credits;
    EXPECT_EQ(credits.stage, 1);
    EXPECT_FALSE(client->titleScreen->menu.visible);

    // The first stage's lines have glided into place: white text on black over the middle of the screen.
    const sf::Image image = play(200, "credits-programming", 1);
    const int white = count(image, 0, 0, 1280, 720, [](sf::Color c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    const int dark = count(image, 0, 0, 1280, 720, [](sf::Color c) { return c.r + c.g + c.b < 30; });
    EXPECT_GT(white, 200) << "the section title and the names";
    EXPECT_GT(dark, 1280 * 720 * 8 / 10) << "the title screen is hidden";
    EXPECT_FALSE(credits.creditLines.empty());

    // By itself: the four text stages, then the title screen.
    const int alone = stepsUntilTitle(6000, -1);
    EXPECT_FALSE(client->creditsActive());
    EXPECT_TRUE(client->titleScreen->menu.visible);
    EXPECT_GT(alone, 1000);
    const sf::Image back = play(60, "credits-back-to-title", 1);
    EXPECT_GT(litShare(back), 0.2f) << "the title scene is shown again";

    // Again, with a player pressing melee: each stage is cut short.
    advance(30);
    chooseViewCredits();
    const int pressed = stepsUntilTitle(6000, keyOf(ACTION_MELEE));
    EXPECT_TRUE(client->titleScreen->menu.visible);
    EXPECT_LT(pressed, alone / 2);
}

} // namespace
