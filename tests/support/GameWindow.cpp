/*
 * Runs the game as a separate process and steers it from outside through xdotool and its log file.
 * SetUp takes the display's lock and links the content, startGame launches the game and finds its
 * window, and TearDown gives the lock back only after the game is dead, so the next test does not
 * meet its window. Waiting is done by polling against a steady-clock deadline.
 */
#include "support/GameWindow.h"

#include "support/GameProcess.h"

#include "base/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <sys/wait.h>

using namespace std::chrono_literals;

void GameWindowTest::SetUp()
{
    TempFolderTest::SetUp();
    Log::shutdown(); // the game writes this folder's log, not the test
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs a display";
    displayLock = std::make_unique<DisplayLock>(display);
    ASSERT_TRUE(displayLock->held());
    linkRunFolderContent(folder);
}

void GameWindowTest::TearDown()
{
    // The lock is null when SetUp skipped for lack of a display, and TearDown runs even then; no
    // keys are sent in that case.
    if (displayLock) {
        std::string keyups;
        for (const std::string& key : keysToRelease)
            keyups += " keyup " + key;
        xdotool(keyups);
    }
    stopGameProcess(pid);
    displayLock.reset();
    TempFolderTest::TearDown();
}

int GameWindowTest::xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

std::string GameWindowTest::run(const std::string& command)
{
    return commandOutput(command);
}

void GameWindowTest::startGame(std::vector<std::string> args)
{
    // Windows that already carry the title are noted before the start, so that only an id not
    // among them counts as this game's.
    std::istringstream before(run("xdotool search --name '^Tarnvel$' 2>/dev/null"));
    std::vector<unsigned long> foreign;
    for (unsigned long id = 0; before >> id;)
        foreign.push_back(id);
    pid = startGameProcess(std::move(args));
    ASSERT_GT(pid, 0);
    // A busy machine takes a while to start the sanitized game (and to pack its archive on a first start).
    const auto end = std::chrono::steady_clock::now() + 120s;
    while (window == 0 && std::chrono::steady_clock::now() < end) {
        std::istringstream ids(run("xdotool search --onlyvisible --name '^Tarnvel$' 2>/dev/null"));
        for (unsigned long id = 0; ids >> id;)
            if (std::find(foreign.begin(), foreign.end(), id) == foreign.end())
                window = id;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u);
    xdotool("windowmove " + std::to_string(window) + " 0 0");
    // With --sync the call returns once the window has the focus, so that later key presses reach
    // the game.
    xdotool("windowfocus --sync " + std::to_string(window));
    ASSERT_TRUE(waitForLog("Client initialized!", 240s));
    std::this_thread::sleep_for(300ms);
}

void GameWindowTest::tap(const std::string& key, std::chrono::milliseconds hold, std::chrono::milliseconds after)
{
    xdotool("keydown " + key);
    std::this_thread::sleep_for(hold);
    xdotool("keyup " + key);
    std::this_thread::sleep_for(after);
}

bool GameWindowTest::waitForLog(const std::string& text, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // The whole log is read anew on every pass, so a text written before the call also counts.
        if (readFile("logs/log.log").find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

int GameWindowTest::waitForExit(std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The game is reaped and the system may reuse its pid, so TearDown must not kill it;
            // after a time-out pid stays set and TearDown stops the game.
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

bool GameWindowTest::screenshot(const std::string& name)
{
    const char* folder = std::getenv("TARNVEL_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return false;
    const std::string path = std::string(folder) + "/" + name + ".xwd";
    return std::system(("xwd -root -silent > '" + path + "' 2>/dev/null").c_str()) == 0;
}
