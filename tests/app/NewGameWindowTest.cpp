// The real game, driven by the keyboard alone, from the title screen into a run: "New Game" opens the start
// camp, the menu key twice makes a character by the caravan, and standing on the camp's exit leads to the
// first generated floor (for a player who has seen the tutorial; a first start goes to the tutorial instead).
#include "support/GameWindow.h"

#include "progression/Stats.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

using NewGameWindowTest = GameWindowTest;

TEST_F(NewGameWindowTest, TheKeyboardTakesANewCharacterFromTheTitleScreenToTheFirstFloor)
{
    // A returning player: the tutorial was started once, so the camp's exit leads to the first floor.
    Stats::reset();
    Stats::setInteger("started_tutorial", 1);
    ASSERT_TRUE(Stats::save());
    Stats::reset();

    keysToRelease.push_back("space");
    startGame();
    std::this_thread::sleep_for(2s);
    for (int i = 0; i < 2; ++i) {
        xdotool("mousemove 640 100 click 1"); // skips the intro; a second click does nothing
        std::this_thread::sleep_for(1s);
    }
    xdotool("mousemove 1279 719");
    std::this_thread::sleep_for(1500ms);
    for (int i = 0; i < 4; ++i)
        tap("Down"); // stops on "Exit Game"
    for (int i = 0; i < 3; ++i)
        tap("Up"); // "New Game"
    tap("d");
    ASSERT_TRUE(waitForLog("| NEW GAME | Seed:", 30s)) << readFile("logs/log.log");
    ASSERT_TRUE(waitForLog("Client::newGame complete.", 30s));
    std::this_thread::sleep_for(3s); // the caravan rolls in
    screenshot("newgame-0-camp");

    // The menu key opens the character's panel and confirms it: the character leaps out of the caravan.
    tap("space");
    tap("space");
    ASSERT_TRUE(waitForLog("PlayerCustomizeMenu::added new player", 20s)) << readFile("logs/log.log");
    std::this_thread::sleep_for(2s);
    screenshot("newgame-1-character");

    // Short steps to the right, each followed by a rest: resting on the camp's exit takes the party on.
    bool left = false;
    for (int i = 0; i < 40 && !left; ++i) {
        tap("Right", 100ms, 900ms);
        left = readFile("logs/log.log").find("GameEngine::loadNextLevel") != std::string::npos;
    }
    ASSERT_TRUE(left) << readFile("logs/log.log");
    ASSERT_TRUE(waitForLog("Floor generated.", 60s)) << readFile("logs/log.log");
    std::this_thread::sleep_for(4s); // the floor fades in around the party
    screenshot("newgame-2-first-floor");
    const std::string log = readFile("logs/log.log");
    EXPECT_NE(log.find("generateFloor SEED="), std::string::npos);
    EXPECT_EQ(log.find("Could not add player"), std::string::npos);
}

} // namespace
