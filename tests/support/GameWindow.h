#pragma once

#include "support/DisplayLock.h"
#include "support/TempFolderTest.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

// A test that runs the built game in its own folder on the test's display and drives it with real key presses
// and mouse clicks (xdotool): the game's window is found by its title, put at the display's top left and
// focused. Skipped without a display. The game is killed at the end if it still runs.
class GameWindowTest : public TempFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs xdotool with the arguments; its exit code.
    static int xdotool(const std::string& arguments);
    // Runs a shell command and returns what it printed.
    static std::string run(const std::string& command);

    // Starts the game with the arguments and waits until its client runs ("Client initialized!"), with limits for
    // a busy machine.
    void startGame(std::vector<std::string> args = { "--ignore-steam" });
    // Holds a key, then lets it go and waits. The sanitizer build with software GL may draw only a few frames a
    // second, and the game polls the keyboard once per step: both times are long enough that no press falls
    // between two polls.
    void tap(const std::string& key, std::chrono::milliseconds hold = std::chrono::milliseconds(700),
        std::chrono::milliseconds after = std::chrono::milliseconds(700));
    // True once the game's log holds the text.
    bool waitForLog(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60));
    // The exit code, or -1 when the game did not end within the time or ended by a signal.
    int waitForExit(std::chrono::seconds limit = std::chrono::seconds(30));
    // With TARNVEL_SCREENSHOT_DIR set, writes the display's picture there as name.xwd, for the developer to
    // look at (nothing is asserted on it); false otherwise.
    bool screenshot(const std::string& name);

    // Keys that a failed test may have left held, let go at the end.
    std::vector<std::string> keysToRelease = { "d", "s", "Down", "Up", "Left", "Right", "Escape" };
    std::unique_ptr<DisplayLock> displayLock;
    pid_t pid = -1;
    unsigned long window = 0;
};
