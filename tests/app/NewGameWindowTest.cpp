// The real game, driven by the keyboard alone, from the title screen into a run: "New Game" opens the start
// camp, the menu key twice makes a character by the caravan, and standing on the camp's exit leads to the
// first generated floor (for a player who has seen the tutorial; a first start goes to the tutorial instead),
// where the window shows the character's health panel along the bottom and the floor's name sliding in.
#include "app/WindowShot.h"
#include "support/GameWindow.h"

#include "progression/Stats.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
    WindowShot::take(window, 1280, 720, "newgame-0-camp");

    // The menu key opens the character's panel and confirms it: the character leaps out of the caravan.
    tap("space");
    tap("space");
    ASSERT_TRUE(waitForLog("PlayerCustomizeMenu::added new player", 20s)) << readFile("logs/log.log");
    std::this_thread::sleep_for(2s);
    screenshot("newgame-1-character");
    WindowShot::take(window, 1280, 720, "newgame-1-character");

    // Rests, each after a short step: resting on the camp's exit takes the party on. Where the character lands
    // depends on how far the caravan has rolled (on a busy machine it leaps out a little past the exit), so the
    // steps go to the left a little way first and then to the right.
    bool left = waitForLog("GameEngine::loadNextLevel", 2s);
    for (int i = 0; i < 110 && !left; ++i) {
        tap(i < 25 ? "Left" : "Right", 100ms, 0ms);
        left = waitForLog("GameEngine::loadNextLevel", 1s);
    }
    ASSERT_TRUE(left) << readFile("logs/log.log");
    ASSERT_TRUE(waitForLog("Floor generated.", 60s)) << readFile("logs/log.log");
    // The first floor fades in around the party; its name slides in from the right, holds and slides out, and
    // the rogue's heads-up panel lies along the bottom of slot 0's quarter of the window (the health bar at
    // twice its size, from (63, 682)). Pictures are taken until both have been seen.
    int mostBannerPixels = 0;
    int mostHealthBarPixels = 0;
    int mostHealthBarPixelsAtTop = 0;
    const auto healthBar
        = [](int r, int g, int b) { return std::abs(r - 120) <= 8 && std::abs(g - 44) <= 8 && std::abs(b - 11) <= 8; };
    const auto white = [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; };
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (int i = 0; std::chrono::steady_clock::now() < end && (mostBannerPixels < 200 || mostHealthBarPixels < 1000);
         ++i) {
        const WindowShot shot = WindowShot::take(window, 1280, 720, "newgame-2-first-floor-" + std::to_string(i));
        ASSERT_EQ(shot.width, 1280u);
        mostBannerPixels = std::max(mostBannerPixels, shot.count(0, 436, 1280, 500, white));
        mostHealthBarPixels = std::max(mostHealthBarPixels, shot.count(0, 660, 320, 720, healthBar));
        mostHealthBarPixelsAtTop = std::max(mostHealthBarPixelsAtTop, shot.count(0, 0, 320, 100, healthBar));
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_GE(mostBannerPixels, 200) << "the level name banner";
    EXPECT_GE(mostHealthBarPixels, 1000) << "the health bar along the bottom";
    EXPECT_LT(mostHealthBarPixelsAtTop, 50) << "the health bar in the top left corner";
    const std::string log = readFile("logs/log.log");
    EXPECT_NE(log.find("generateFloor SEED="), std::string::npos);
    EXPECT_EQ(log.find("Could not add player"), std::string::npos);
}

} // namespace
