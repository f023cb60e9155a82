// The title screen inside the application object: its buttons open the options menu (which then has the
// input), hand over to the online menu and back, and start a new game; a running game keeps it closed.
#include "resources/ResourceManagerFixture.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "app/OnlineMenu.h"
#include "app/TitleScreenComponent.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdlib>
#include <memory>

namespace {

class MainMenuClientWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        publishConfig(false);
        input.setKeyboardSource([](int) { return false; });
        input.createBuiltInProfiles();
        client = std::make_unique<Client>(window, input, config, 0, nullptr);
        client->stepMicroseconds = 16666;
        ASSERT_TRUE(client->titleScreen);
        title = &client->titleScreen->menu;
        // Settled, as after a game.
        title->reset(false, true);
        title->fadeInSteps = 0;
    }
    void TearDown() override
    {
        client.reset();
        ResourceManagerFixture::TearDown();
    }
    // The confirm on the button, then the step that reads the click.
    void choose(int button)
    {
        title->selected = button;
        title->action(true);
        title->action(false);
        client->update();
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            client->update();
    }
    bool click(bool pressed)
    {
        sf::Event event {};
        event.type = pressed ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
        event.mouseButton.button = sf::Mouse::Left;
        return client->titleScreen->handleEvent(event);
    }

    sf::RenderWindow window;
    Input input;
    std::unique_ptr<Client> client;
    MainMenu* title = nullptr;
};

TEST_F(MainMenuClientWindowTest, OptionsOpenOverTheTitleAndTakeItsInput)
{
    EXPECT_EQ(title->configGui, nullptr) << "linked on the first step";
    client->update();
    ASSERT_EQ(title->configGui, &client->optionsMenu->menu);
    choose(2);
    EXPECT_TRUE(client->optionsMenu->menu.isOpen());
    client->update();
    EXPECT_FALSE(title->inputEnabled);
    title->selected = 0;
    title->down();
    EXPECT_EQ(title->selected, 0) << "the keys belong to the options menu";
    EXPECT_FALSE(click(true)) << "so do the mouse buttons";
    // Closed again, the title screen takes input once the menu has faded out.
    steps(15);
    client->optionsMenu->menu.toggle();
    steps(12);
    EXPECT_FALSE(client->optionsMenu->menu.isOpen());
    EXPECT_TRUE(title->inputEnabled);
    EXPECT_TRUE(click(true));
}

TEST_F(MainMenuClientWindowTest, PlayOnlineHandsOverToTheOnlineMenuAndBack)
{
    client->update();
    choose(1);
    steps(39);
    EXPECT_TRUE(client->onlineMenu->netMenu.open);
    EXPECT_FALSE(title->visible);
    // The scene keeps moving behind the online menu.
    const int32_t tick = title->tick;
    client->update();
    EXPECT_EQ(title->tick, tick + 1);
    // Back: the title screen reopens settled, on "New Game".
    client->onlineMenu->handleResult(NET_MENU_BACK);
    client->update();
    EXPECT_TRUE(title->visible);
    EXPECT_FALSE(title->leaving);
    EXPECT_EQ(title->selected, 0);
    EXPECT_EQ(title->menuAlpha, 1.0f);
}

TEST_F(MainMenuClientWindowTest, NewGameStartsAGameThatKeepsTheTitleClosed)
{
    choose(0);
    steps(88);
    EXPECT_EQ(client->screen(), Client::Screen::TITLE);
    // The title screen's request ends its step; the next step starts the run and closes the title screen.
    client->update();
    EXPECT_EQ(client->screen(), Client::Screen::TITLE);
    client->update();
    EXPECT_EQ(client->screen(), Client::Screen::GAME);
    ASSERT_TRUE(client->gameEngine);
    EXPECT_TRUE(client->gameEngine->playerCustomizeMenu->isStageOpen());
    EXPECT_FALSE(title->visible);
    steps(5);
    EXPECT_FALSE(title->visible);
    EXPECT_FALSE(click(true));
    // Leaving the game to the title screen reopens it, its music started afresh.
    client->titleScreenOpen = true;
    client->update();
    EXPECT_TRUE(title->visible);
    EXPECT_EQ(title->fadeInSteps, 29);
}

} // namespace
