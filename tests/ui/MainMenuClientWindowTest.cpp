// The title screen inside the application object: its buttons open the options menu (which then has the
// input), hand over to the online menu and back, and start a new game; a running game keeps it closed.
#include "resources/ResourceManagerFixture.h"

#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "app/OnlineMenu.h"
#include "app/TitleScreenComponent.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "ui/NetMenu.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <bitset>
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
        input.setKeyboardSource([this](int key) { return key >= 0 && key < KEY_CODE_COUNT && held.test(key); });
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
    // Holds a key for one step, then lets it go for one step.
    void tapKey(int key)
    {
        held.set(static_cast<size_t>(key));
        client->update();
        held.reset(static_cast<size_t>(key));
        client->update();
    }
    // The first player's key for an action.
    int keyOf(int action) const { return input.controllers[0].keyboardBinds[static_cast<size_t>(action)].key; }
    bool click(bool pressed)
    {
        sf::Event event {};
        event.type = pressed ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
        event.mouseButton.button = sf::Mouse::Left;
        return client->titleScreen->handleEvent(event);
    }

    static constexpr int KEY_ESCAPE = 36;
    std::bitset<KEY_CODE_COUNT> held;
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

TEST_F(MainMenuClientWindowTest, KeysPressedForAnotherWindowReachNoMenu)
{
    client->update();
    ConfigGui& options = client->optionsMenu->menu;
    const int down = keyOf(ACTION_DOWN);
    const int confirm = keyOf(ACTION_MELEE);
    // Another window has the focus: down three times and confirm would choose "Exit Game".
    client->hasFocus = false;
    for (int i = 0; i < 3; ++i)
        tapKey(down);
    tapKey(confirm);
    EXPECT_EQ(title->selected, 0);
    tapKey(KEY_ESCAPE);
    EXPECT_FALSE(options.isOpen());

    // With the focus the same keys work, and the options menu opens.
    client->hasFocus = true;
    tapKey(down);
    EXPECT_EQ(title->selected, 1);
    tapKey(KEY_ESCAPE);
    ASSERT_TRUE(options.isOpen());
    steps(10);
    const int32_t row = options.selRow;
    client->hasFocus = false;
    tapKey(keyOf(ACTION_UP));
    tapKey(KEY_ESCAPE);
    EXPECT_EQ(options.selRow, row);
    EXPECT_TRUE(options.open);
    client->hasFocus = true;
    tapKey(keyOf(ACTION_UP));
    EXPECT_EQ(options.selRow, row - 1);
}

TEST_F(MainMenuClientWindowTest, TheOptionsMenuOverTheOnlineMenuHasItsKeysAndLeadsBackToTheTitle)
{
    client->update();
    choose(1);
    steps(39 + 20); // the hand-over, then the online menu's fade-in
    NetMenu& online = client->onlineMenu->netMenu;
    ASSERT_TRUE(online.open);
    ConfigGui& options = client->optionsMenu->menu;
    online.selColumn = 1;
    online.selRow = 14; // "Host Server"
    client->hasFocus = false;
    tapKey(keyOf(ACTION_DOWN));
    EXPECT_EQ(online.selRow, 14) << "no focus, no keys";
    client->hasFocus = true;

    tapKey(KEY_ESCAPE);
    ASSERT_TRUE(options.isOpen());
    steps(10);
    // Over the online menu the credits are off and leaving for the title screen is offered.
    EXPECT_TRUE(options.viewCreditsButton->disabled);
    EXPECT_FALSE(options.exitToMainMenuButton->disabled);
    EXPECT_EQ(options.exitToMainMenuButton->label, "Exit to Main Menu");
    // The keys move the options menu only.
    tapKey(keyOf(ACTION_UP));
    EXPECT_EQ(options.selRow, 4);
    EXPECT_EQ(online.selRow, 14);
    tapKey(keyOf(ACTION_DOWN));
    // "Return" closes the options; the confirm does not press "Host Server" behind them.
    ASSERT_EQ(options.activeWidget, options.mainButtons[5].get());
    tapKey(keyOf(ACTION_JUMP));
    steps(15);
    EXPECT_FALSE(options.isOpen());
    EXPECT_FALSE(online.connecting);
    EXPECT_EQ(client->connection, nullptr);

    // "Exit", then "Exit to Main Menu": back to the title screen.
    tapKey(KEY_ESCAPE);
    steps(10);
    tapKey(keyOf(ACTION_UP));
    tapKey(keyOf(ACTION_JUMP));
    client->update(); // the click is read in the step after the release
    ASSERT_FALSE(options.exitWindow->hidden);
    tapKey(keyOf(ACTION_UP));
    ASSERT_EQ(options.activeWidget, options.exitToMainMenuButton);
    tapKey(keyOf(ACTION_JUMP));
    steps(2);
    EXPECT_FALSE(online.open);
    EXPECT_TRUE(title->visible);
    EXPECT_EQ(client->connection, nullptr);
}

} // namespace
