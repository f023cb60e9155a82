// The real game opens on the title screen: a key skips the intro, the keyboard moves the selection and
// confirms, and the mouse clicks the buttons. "Exit Game" ends the game; "New Game" hands over to a new game.
#include "support/DisplayLock.h"
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include "base/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

class MainMenuGameWindowTest : public TempFolderTest {
protected:
    void SetUp() override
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
    void TearDown() override
    {
        xdotool("keyup d keyup Down keyup Up");
        stopGameProcess(pid);
        displayLock.reset();
        TempFolderTest::TearDown();
    }

    static int xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }
    static std::string run(const std::string& command)
    {
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        return out;
    }

    // Starts the game and waits until its title screen runs, with the window at the display's top left.
    void startGame()
    {
        std::istringstream before(run("xdotool search --name '^Tarnvel$' 2>/dev/null"));
        std::vector<unsigned long> foreign;
        for (unsigned long id = 0; before >> id;)
            foreign.push_back(id);
        pid = startGameProcess({ "--ignore-steam" });
        ASSERT_GT(pid, 0);
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (window == 0 && std::chrono::steady_clock::now() < end) {
            std::istringstream ids(run("xdotool search --onlyvisible --name '^Tarnvel$' 2>/dev/null"));
            for (unsigned long id = 0; ids >> id;)
                if (std::find(foreign.begin(), foreign.end(), id) == foreign.end())
                    window = id;
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(window, 0u);
        xdotool("windowmove " + std::to_string(window) + " 0 0");
        xdotool("windowfocus --sync " + std::to_string(window));
        ASSERT_TRUE(waitForLog("Client initialized!"));
        std::this_thread::sleep_for(300ms);
    }

    // A key held for a few steps, then let go (long enough for slow frames of the sanitizer build).
    void tap(const std::string& key)
    {
        xdotool("keydown " + key);
        std::this_thread::sleep_for(350ms);
        xdotool("keyup " + key);
        std::this_thread::sleep_for(350ms);
    }

    bool waitForLog(const std::string& text, std::chrono::seconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (readFile("logs/log.log").find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The exit code, or -1 when the game did not end within the time or ended by a signal.
    int waitForExit(std::chrono::seconds limit = 30s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    std::unique_ptr<DisplayLock> displayLock;
    pid_t pid = -1;
    unsigned long window = 0;
};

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
