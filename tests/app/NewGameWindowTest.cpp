// The real game, driven by the keyboard alone, from the title screen into a run: "New Game" opens the start
// camp, the menu key twice makes a character by the caravan, and standing on the camp's exit leads on: to the first
// generated floor for a player who has seen the tutorial, where the window shows the character's health panel along
// the bottom and the floor's name sliding in; to the tutorial on a first start. The camp's exit shows itself: its
// door stands on the exit tile, and a character standing there shows the way-on icon over its head.
//
// Every key is held until the game shows or logs that it took it, and the walk to the exit steers by what the game
// logs of the character (where it landed, where it stepped onto or off the exit), so that a slow, busy machine only
// takes longer.
#include "app/WindowShot.h"
#include "support/GameWindow.h"

#include "progression/Stats.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class NewGameWindowTest : public GameWindowTest {
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        keysToRelease.push_back("space");
    }

    std::string log() const { return readFile("logs/log.log"); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

    // Holds the key until the log holds the text (or a few seconds), lets it go and waits a little more; again while
    // the game has not taken it, within the limit. A press that falls between two of a slow game's polls is lost,
    // never queued, so pressing again cannot take effect twice.
    bool pressUntilLogged(const std::string& key, const std::string& text, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end && !logged(text)) {
            xdotool("keydown " + key);
            const bool seen = waitForLog(text, 3s);
            xdotool("keyup " + key);
            if (seen || waitForLog(text, 5s))
                return true;
        }
        return logged(text);
    }

    // From the title screen into the camp, and a character made by the caravan.
    void startARun()
    {
        startGame();
        // The pointer rests in a corner, away from the buttons: the keys choose. "New Game" is the first button.
        xdotool("mousemove 1279 719");
        ASSERT_TRUE(pressUntilLogged("d", "MainMenu::buttonClicked: 0", 180s)) << log();
        ASSERT_TRUE(waitForLog("| NEW GAME | Seed:", 60s)) << log();
        ASSERT_TRUE(waitForLog("Client::newGame complete.", 60s)) << log();
        ASSERT_TRUE(campExitColumn()) << "the camp's exit door: " << log();
        WindowShot::take(window, 1280, 720, "newgame-0-camp");

        // The menu key opens the character's panel and confirms it: the character leaps out of the caravan.
        ASSERT_TRUE(pressUntilLogged("space", "PlayerMenu: the character panel opens", 120s)) << log();
        ASSERT_TRUE(pressUntilLogged("space", "PlayerCustomizeMenu::added new player", 120s)) << log();
    }

    // The column of the start camp's exit tile, which its door marks.
    std::optional<int> campExitColumn() const
    {
        const std::string text = log();
        const std::string line = "LevelGenerator: intermission 4 has its exit at tile (";
        const std::size_t at = text.find(line);
        if (at == std::string::npos)
            return std::nullopt;
        return std::atoi(text.c_str() + at + line.size());
    }

    // What the log last said of player 0's whereabouts: its centre x and whether it stood on an exit then, and
    // where in the log that was said.
    struct Sighting {
        int x = 0;
        bool onExit = false;
        std::size_t at = 0;
    };
    std::optional<Sighting> lastSighting() const
    {
        const std::string text = log();
        const std::size_t landed = text.rfind("Player::step: player 0 landed at (");
        const std::size_t icon = text.rfind("Player::step: player 0 shows ");
        std::size_t at = std::string::npos;
        if (landed != std::string::npos && (icon == std::string::npos || landed > icon))
            at = landed;
        else
            at = icon;
        if (at == std::string::npos)
            return std::nullopt;
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const std::size_t open = line.rfind(" at (");
        if (open == std::string::npos)
            return std::nullopt;
        Sighting seen;
        seen.x = std::atoi(line.c_str() + open + 5);
        seen.onExit = line.find(" shows the way-on icon ") != std::string::npos;
        seen.at = at;
        return seen;
    }
    std::size_t sightingAt() const
    {
        const std::optional<Sighting> seen = lastSighting();
        return seen ? seen->at : std::string::npos;
    }

    // Walks the character slowly (the walk key held with the direction) toward the camp's exit until it stands
    // on it, and lets it stand there: the party goes on. Pictures of the way-on icon are taken while it shows.
    // True once the level change has begun.
    bool walkOntoTheCampsExit(int exitColumn, const std::string& picture)
    {
        const int exitCentre = exitColumn * 16 + 8;
        const auto end = Clock::now() + 240s;
        int shots = 0;
        while (Clock::now() < end && !logged("GameEngine::loadNextLevel")) {
            const std::optional<Sighting> seen = lastSighting();
            if (!seen) { // still in the air
                std::this_thread::sleep_for(50ms);
                continue;
            }
            if (seen->onExit) {
                // Standing still: the icon fades in over the head and the party goes on.
                const auto wait = Clock::now() + 60s;
                while (Clock::now() < wait && !logged("GameEngine::loadNextLevel") && sightingAt() == seen->at) {
                    if (shots < 12)
                        WindowShot::take(window, 1280, 720, picture + "-" + std::to_string(shots++));
                    std::this_thread::sleep_for(150ms);
                }
                continue;
            }
            const std::string key = seen->x < exitCentre ? "Right" : "Left";
            xdotool("keydown Down keydown " + key);
            const auto wait = Clock::now() + 90s;
            while (Clock::now() < wait && sightingAt() == seen->at)
                std::this_thread::sleep_for(20ms);
            xdotool("keyup " + key + " keyup Down");
        }
        return logged("GameEngine::loadNextLevel");
    }
};

TEST_F(NewGameWindowTest, TheKeyboardTakesANewCharacterFromTheTitleScreenToTheFirstFloor)
{
    // A returning player: the tutorial was started once, so the camp's exit leads to the first floor.
    Stats::reset();
    Stats::setInteger("started_tutorial", 1);
    ASSERT_TRUE(Stats::save());
    Stats::reset();

    ASSERT_NO_FATAL_FAILURE(startARun());
    ASSERT_TRUE(walkOntoTheCampsExit(*campExitColumn(), "newgame-1-exit")) << log();
    EXPECT_TRUE(logged("Player::step: player 0 shows the way-on icon")) << "the icon over the head on the exit";

    ASSERT_TRUE(waitForLog("Floor generated.", 120s)) << log();
    // The first floor fades in around the party; its name slides in from the right, holds and slides out, and
    // the knight's heads-up panel lies along the bottom of slot 0's quarter of the window (the health bar at
    // twice its size, from (63, 682)). Pictures are taken until both have been seen.
    int mostBannerPixels = 0;
    int mostHealthBarPixels = 0;
    int mostHealthBarPixelsAtTop = 0;
    const auto healthBar
        = [](int r, int g, int b) { return std::abs(r - 120) <= 8 && std::abs(g - 44) <= 8 && std::abs(b - 11) <= 8; };
    const auto white = [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; };
    const auto end = Clock::now() + 90s;
    for (int i = 0; Clock::now() < end && (mostBannerPixels < 200 || mostHealthBarPixels < 1000); ++i) {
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
    const std::string text = log();
    EXPECT_NE(text.find("generateFloor SEED="), std::string::npos);
    EXPECT_EQ(text.find("Could not add player"), std::string::npos);
}

TEST_F(NewGameWindowTest, ANewcomerFindsTheCampsWayOutByItsDoorAndTheIconOverItsHead)
{
    // A first start (no statistics saved yet): the camp's far edge is walled off, and its exit leads to the
    // tutorial.
    ASSERT_NO_FATAL_FAILURE(startARun());
    ASSERT_TRUE(waitForLog("Player::step: player 0 landed at (", 60s)) << log();
    WindowShot::take(window, 1280, 720, "newcomer-0-landed");
    ASSERT_TRUE(walkOntoTheCampsExit(*campExitColumn(), "newcomer-1-exit")) << log();
    EXPECT_TRUE(logged("Player::step: player 0 shows the way-on icon")) << "the icon over the head on the exit";
    EXPECT_TRUE(waitForLog("Loading tutorial...", 60s)) << log();
}

} // namespace
