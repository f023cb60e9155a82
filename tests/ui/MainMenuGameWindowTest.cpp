// The real game opens on the title screen: a key skips the intro, the keyboard moves the selection and
// confirms, and the mouse clicks the buttons. "Exit Game" ends the game; "New Game" hands over to a new game.
#include "support/GameWindow.h"

#include <SFML/Window/Window.hpp>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

using MainMenuGameWindowTest = GameWindowTest;

TEST_F(MainMenuGameWindowTest, KeyboardAloneReachesExitGame)
{
    startGame();
    tap("d"); // the melee key skips the intro
    std::this_thread::sleep_for(800ms);
    for (int i = 0; i < 4; ++i)
        tap("Down"); // stops on the last entry
    tap("Up");
    tap("Down");
    tap("d");
    EXPECT_EQ(waitForExit(), 0) << readFile("logs/log.log");
    EXPECT_EQ(readFile("logs/log.log").find("Starting game from Main Menu."), std::string::npos);
}

TEST_F(MainMenuGameWindowTest, KeysTypedIntoAnotherWindowDoNothing)
{
    startGame();
    tap("d"); // the melee key skips the intro
    std::this_thread::sleep_for(800ms);
    // Another window takes the focus; what is typed there would otherwise choose "Exit Game".
    sf::Window other(sf::VideoMode(200, 100), "Another program");
    const auto otherId = static_cast<unsigned long>(other.getSystemHandle());
    ASSERT_EQ(xdotool("windowfocus --sync " + std::to_string(otherId)), 0);
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 3; ++i)
        tap("Down");
    tap("d");
    tap("Escape");
    EXPECT_EQ(waitForExit(std::chrono::seconds(3)), -1) << "the game ended on keys that were not its own";

    // Back in the game's window the same keys work.
    ASSERT_EQ(xdotool("windowfocus --sync " + std::to_string(window)), 0);
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 3; ++i)
        tap("Down");
    tap("d");
    EXPECT_EQ(waitForExit(), 0) << readFile("logs/log.log");
}

TEST_F(MainMenuGameWindowTest, AClickSkipsTheIntroAndAnotherStartsANewGame)
{
    startGame();
    xdotool("mousemove 640 100 click 1");
    std::this_thread::sleep_for(800ms);
    // "New Game" at (526, 225) of the 640 x 360 view: twice that in the window.
    xdotool("mousemove 1100 465");
    std::this_thread::sleep_for(100ms);
    xdotool("click 1");
    ASSERT_TRUE(waitForLog("Starting game from Main Menu.", 20s)) << readFile("logs/log.log");
    // Once the game started, the title screen is closed for good: the message comes once.
    std::this_thread::sleep_for(500ms);
    const std::string log = readFile("logs/log.log");
    EXPECT_EQ(log.find("Starting game from Main Menu."), log.rfind("Starting game from Main Menu."));
}

TEST_F(MainMenuGameWindowTest, AClickOnExitGameEndsTheGame)
{
    startGame();
    tap("s"); // the jump key skips the intro too
    std::this_thread::sleep_for(800ms);
    xdotool("mousemove 1100 585");
    std::this_thread::sleep_for(100ms);
    xdotool("click 1");
    EXPECT_EQ(waitForExit(), 0) << readFile("logs/log.log");
}

} // namespace
