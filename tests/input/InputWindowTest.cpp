// Real key presses sent to a real window (under a virtual display) reach Input's actions and text fields,
// through the main loop's own event handling.
#include "app/Client.h"
#include "app/MainLoop.h"
#include "input/Config.h"
#include "input/Input.h"
#include "input/InputTestSupport.h"
#include "support/DisplayLock.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const TITLE = "TarnvelInputWindowTest";

class InputWindowTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        // The keyboard and the focus belong to the whole display: tests that press keys on the same display
        // take turns (CTest runs test processes side by side).
        displayLock = std::make_unique<DisplayLock>(display);
        ASSERT_TRUE(displayLock->held());
        // Even an empty window object opens the display, so it is made only here.
        window = std::make_unique<sf::RenderWindow>(sf::VideoMode(320, 200), TITLE);
        input.setWindow(window.get());
        client = std::make_unique<Client>(*window, input, config, 0, nullptr);
        loop = std::make_unique<MainLoop>(*window, *client, input, config, nullptr, false, false);
        pumpFor(std::chrono::milliseconds(200));
        // Without a window manager, focus is set directly.
        ASSERT_EQ(xdotool(std::string("search --sync --name ") + TITLE + " windowfocus --sync"), 0);
    }
    void TearDown() override
    {
        if (window) {
            // Never leave a key down on the display for the next test.
            xdotool("keyup s keyup shift keyup ctrl");
            loop.reset();
            client.reset();
            window->close();
        }
        displayLock.reset();
        InputTest::TearDown();
    }

    static int xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()); }

    // Hands the window's events to the main loop's own event handling.
    void pumpEvents()
    {
        sf::Event event;
        while (window && window->pollEvent(event)) {
            if (event.type == sf::Event::KeyPressed)
                ++keyEvents;
            loop->dispatchEvent(event);
        }
    }
    void pumpFor(std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            pumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Steps until the condition holds (checked after each step), for at most 3 seconds.
    bool stepUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            pumpEvents();
            input.update();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::unique_ptr<sf::RenderWindow> window;
    Input input;
    Config config;
    std::unique_ptr<Client> client;
    std::unique_ptr<MainLoop> loop;
    int keyEvents = 0;

private:
    std::unique_ptr<DisplayLock> displayLock;
};

TEST_F(InputWindowTest, KeyPressesDriveTheBoundActions)
{
    input.createBuiltInProfiles(); // jump is S
    input.update();
    ASSERT_FALSE(input.controllers[0].rebinding);
    ASSERT_FALSE(input.isActionDown(ACTION_JUMP, 0));

    ASSERT_EQ(xdotool("keydown s"), 0);
    ASSERT_TRUE(stepUntil([this] { return input.isActionDown(ACTION_JUMP, 0); }));
    EXPECT_TRUE(input.isActionPressed(ACTION_JUMP, 0)); // the first step it is down in
    EXPECT_FALSE(input.controllers[0].previousActions.test(ACTION_JUMP));
    input.update();
    EXPECT_TRUE(input.isActionDown(ACTION_JUMP, 0));
    EXPECT_FALSE(input.isActionPressed(ACTION_JUMP, 0));
    EXPECT_TRUE(input.controllers[0].previousActions.test(ACTION_JUMP));
    EXPECT_EQ(input.getActionMask(), 1u << ACTION_JUMP);
    EXPECT_FALSE(input.isActionDown(ACTION_MELEE, 0));

    ASSERT_EQ(xdotool("keyup s"), 0);
    ASSERT_TRUE(stepUntil([this] { return !input.isActionDown(ACTION_JUMP, 0); }));
    EXPECT_TRUE(input.isActionReleased(ACTION_JUMP, 0));
    input.update();
    EXPECT_FALSE(input.isActionReleased(ACTION_JUMP, 0));
    // The window had the focus: it saw the key event too (game controls never use it).
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_GT(keyEvents, 0);
}

// The keyboard belongs to the whole display: a key pressed while another window has the focus is not this game's,
// even in a step that comes before the game has heard of the focus change (its events not yet read).
TEST_F(InputWindowTest, KeysPressedIntoAnotherWindowAreNotRead)
{
    input.createBuiltInProfiles(); // jump is S
    input.update();
    ASSERT_FALSE(input.controllers[0].rebinding);
    sf::RenderWindow other(sf::VideoMode(200, 100), "TarnvelInputWindowTestOther");
    ASSERT_EQ(xdotool("search --sync --name '^TarnvelInputWindowTestOther$' windowfocus --sync"), 0);
    ASSERT_EQ(xdotool("keydown s"), 0);
    for (int step = 0; step < 20; ++step) {
        input.update(); // no events read in between: the main loop still takes the window for the focused one
        EXPECT_FALSE(input.isActionDown(ACTION_JUMP, 0)) << "step " << step;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Back in the game's window the held key is read, as a press.
    ASSERT_EQ(xdotool(std::string("search --sync --name '^") + TITLE + "$' windowfocus --sync"), 0);
    ASSERT_TRUE(stepUntil([this] { return input.isActionDown(ACTION_JUMP, 0); }));
    EXPECT_TRUE(input.isActionPressed(ACTION_JUMP, 0));
    ASSERT_EQ(xdotool("keyup s"), 0);
    other.close();
}

TEST_F(InputWindowTest, TypingEditsTheFocusedFieldAndTheClipboardCarriesText)
{
    std::string name;
    input.setTextInputTarget(&name, 0, false);
    ASSERT_EQ(xdotool("type --delay 20 'ab cd'"), 0);
    ASSERT_TRUE(stepUntil([&name] { return name == "ab cd"; })) << name;
    EXPECT_EQ(input.textCursor, 5);

    ASSERT_EQ(xdotool("key ctrl+Left BackSpace"), 0);
    ASSERT_TRUE(stepUntil([&name] { return name == "abcd"; })) << name;
    EXPECT_EQ(input.textCursor, 2);

    // Select all, copy, and paste into another field.
    ASSERT_EQ(xdotool("key ctrl+a ctrl+c"), 0);
    ASSERT_TRUE(stepUntil([this] { return logContains("Input::tryCopy Clipped: abcd"); }));
    std::string other = "x";
    input.setTextInputTarget(&other, 1, false);
    ASSERT_EQ(xdotool("key ctrl+v"), 0);
    ASSERT_TRUE(stepUntil([&other] { return other == "xabcd"; })) << other;

    ASSERT_EQ(xdotool("key Return"), 0);
    ASSERT_TRUE(stepUntil([this] { return input.textSubmitted; }));
    EXPECT_FALSE(input.textEntryActive);
    EXPECT_TRUE(input.textJustEnded);
}

} // namespace
