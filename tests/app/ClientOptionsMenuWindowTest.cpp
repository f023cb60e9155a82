// The options menu inside the application object: Escape opens and closes it (a second press during the fade
// is ignored), a local game is paused while it shows, closing saves the settings, and leaving to the main
// menu ends the game.
#include "resources/ResourceManagerFixture.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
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

class ClientOptionsMenuWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        publishConfig(false);
        input.setKeyboardSource([this](int key) { return keys.test(static_cast<size_t>(key)); });
        input.createBuiltInProfiles();
        client = std::make_unique<Client>(window, input, config, 0, nullptr);
        client->stepMicroseconds = 16666;
        client->gameEngine = std::make_unique<GameEngine>();
        client->gameEngine->currLevel = std::make_unique<Level>(1, 1, 4, 4, 0);
        client->titleScreenOpen = false;
    }
    void TearDown() override
    {
        client.reset();
        ResourceManagerFixture::TearDown();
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

    sf::RenderWindow window;
    Input input;
    std::bitset<KEY_CODE_COUNT> keys;
    std::unique_ptr<Client> client;
};

TEST_F(ClientOptionsMenuWindowTest, EscapeOpensPausesAndClosesSaving)
{
    ConfigGui& menu = client->optionsMenu->menu;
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

TEST(ClientOptionsMenuView, ShowsAtLeastTheMenuSpace)
{
    EXPECT_EQ(ClientOptionsMenu::viewSize(1280, 720), sf::Vector2f(640.0f, 360.0f));
    EXPECT_EQ(ClientOptionsMenu::viewSize(1280, 1024), sf::Vector2f(640.0f, 512.0f));
    EXPECT_EQ(ClientOptionsMenu::viewSize(1440, 360), sf::Vector2f(1440.0f, 360.0f));
}

} // namespace
