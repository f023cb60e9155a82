// The options menu inside the application object: Escape opens and closes it (a second press during the fade
// is ignored), a local game is paused while it shows, closing saves the settings, and leaving to the main
// menu ends the game.
#include "support/ClientWindowFixture.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "app/UnlocksMenu.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <bitset>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int KEY_ESCAPE = 36;

class ClientOptionsMenuWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        input.setKeyboardSource([this](int key) { return keys.test(static_cast<size_t>(key)); });
        input.createBuiltInProfiles();
        makeClient();
        client->gameEngine = std::make_unique<GameEngine>();
        client->gameEngine->currLevel = std::make_unique<Level>(1, 1, 4, 4, 0);
        client->titleScreenOpen = false;
    }

    // Escape pressed in one step and let go in the next.
    void pressEscape()
    {
        keys.set(KEY_ESCAPE);
        client->update();
        keys.reset(KEY_ESCAPE);
        client->update();
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            client->update();
    }

    std::bitset<KEY_CODE_COUNT> keys;
};

TEST_F(ClientOptionsMenuWindowTest, EscapeOpensPausesAndClosesSaving)
{
    ConfigGui& menu = client->optionsMenu->menu;
    client->gameEngine->runStarting = false; // a run under way, past character selection
    client->update();
    pressEscape();
    EXPECT_TRUE(menu.open);
    EXPECT_TRUE(client->paused);
    pressEscape(); // within the fade
    EXPECT_TRUE(menu.open);
    steps(10);
    EXPECT_EQ(menu.exitToMainMenuButton->label, "Exit to Character Select");
    pressEscape();
    EXPECT_FALSE(menu.open);
    EXPECT_TRUE(std::filesystem::exists("config/config.ini"));
    EXPECT_TRUE(std::filesystem::exists("config/input.ini"));
    steps(10);
    EXPECT_FALSE(client->paused);
}

TEST_F(ClientOptionsMenuWindowTest, ExitToMainMenuEndsTheGame)
{
    ConfigGui& menu = client->optionsMenu->menu;
    client->update();
    pressEscape();
    steps(10);
    menu.exitToMainMenuRequested = true;
    client->update();
    EXPECT_FALSE(menu.exitToMainMenuRequested);
    EXPECT_FALSE(menu.open);
    EXPECT_TRUE(client->titleScreenOpen);
    EXPECT_EQ(client->gameEngine->currLevel, nullptr);
}

// The unlocks page hands the screen to the unlock cards; their back button, or Escape, returns to the main page.
TEST_F(ClientOptionsMenuWindowTest, TheUnlocksPageShowsTheCardsUntilTheyAreLeft)
{
    ConfigGui& menu = client->optionsMenu->menu;
    UnlocksMenu& unlocks = client->unlocksMenu();
    client->update();
    pressEscape();
    steps(10);
    menu.page = 3;
    client->update();
    EXPECT_TRUE(unlocks.isOpen());

    unlocks.onClosed();
    client->update();
    EXPECT_EQ(menu.page, 0);
    EXPECT_FALSE(unlocks.isOpen());

    menu.page = 3;
    client->update();
    ASSERT_TRUE(unlocks.isOpen());
    pressEscape();
    EXPECT_EQ(menu.page, 0);
    EXPECT_TRUE(menu.open);
    EXPECT_FALSE(unlocks.isOpen());
}

TEST(ClientOptionsMenuView, ShowsAtLeastTheMenuSpace)
{
    EXPECT_EQ(ClientOptionsMenu::viewSize(1280, 720), sf::Vector2f(640.0f, 360.0f));
    EXPECT_EQ(ClientOptionsMenu::viewSize(1280, 1024), sf::Vector2f(640.0f, 512.0f));
    EXPECT_EQ(ClientOptionsMenu::viewSize(1440, 360), sf::Vector2f(1440.0f, 360.0f));
}

} // namespace
