// The built game started with "--debug-keys", driven by a real key press on its window: F4 on the title screen
// sets the simulation to 10 steps a second and says so in the log.
#include "support/GameWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

class DebugKeysGameWindowTest : public GameWindowTest {
protected:
    std::string log() const { return readFile("logs/log.log"); }
};

TEST_F(DebugKeysGameWindowTest, F4InADebugStartSetsTheFrameRateTo10)
{
    startGame({ "--ignore-steam", "--debug-keys" });
    ASSERT_TRUE(waitForLog("Client::Client: the debug keys are on", 60s)) << log();
    // Held until the game logs it (a slow game polls its keys only a few times a second), then let go.
    const auto end = std::chrono::steady_clock::now() + 120s;
    bool logged = false;
    while (!logged && std::chrono::steady_clock::now() < end) {
        xdotool("keydown F4");
        logged = waitForLog("Frame rate set to 10", 3s);
        xdotool("keyup F4");
        logged = logged || waitForLog("Frame rate set to 10", 3s);
    }
    EXPECT_TRUE(logged) << log();
    screenshot("debug-keys-f4");
}

} // namespace
