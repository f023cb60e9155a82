// The real game started under the virtual display: loading screen, the first frames, closing through the
// window, exit code and the order of its log lines.
#include "support/DisplayLock.h"
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include "base/Log.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The few Xlib calls the test needs, looked up at run time (the game's own link line does not name the
// X library; the multimedia library loads it anyway).
struct Xlib {
    void* handle = nullptr;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*flush)(Display*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;

    bool load()
    {
        handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(handle, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(handle, "XCloseDisplay"));
        internAtom = reinterpret_cast<decltype(internAtom)>(dlsym(handle, "XInternAtom"));
        sendEvent = reinterpret_cast<decltype(sendEvent)>(dlsym(handle, "XSendEvent"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(handle, "XFlush"));
        getImage = reinterpret_cast<decltype(getImage)>(dlsym(handle, "XGetImage"));
        return openDisplay && closeDisplay && internAtom && sendEvent && flush && getImage;
    }
};

// A screenshot of the game's window: 8-bit RGB, row by row.
struct Shot {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;

    // Pixels in the rectangle whose brightest channel is above the threshold.
    int litPixels(unsigned x0, unsigned y0, unsigned x1, unsigned y1, int threshold = 40) const
    {
        int count = 0;
        for (unsigned y = y0; y < y1 && y < height; ++y)
            for (unsigned x = x0; x < x1 && x < width; ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                if (std::max({ p[0], p[1], p[2] }) > threshold)
                    ++count;
            }
        return count;
    }
    // Bright yellow pixels (the title's letters).
    int yellowPixels(unsigned x0, unsigned y0, unsigned x1, unsigned y1) const
    {
        int count = 0;
        for (unsigned y = y0; y < y1 && y < height; ++y)
            for (unsigned x = x0; x < x1 && x < width; ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                if (p[0] > 180 && p[1] > 140 && p[2] < 140)
                    ++count;
            }
        return count;
    }
    void savePpm(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }
};

class MainWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Log::shutdown(); // the game writes this folder's log, not the test
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE(x.load()) << "libX11 not found";
        xDisplay = x.openDisplay(nullptr);
        ASSERT_NE(xDisplay, nullptr);
        // One game window at a time on a display: the screenshots must show only ours, and the keyboard
        // tests must not lose their focus to it.
        displayLock = std::make_unique<DisplayLock>(display);
        ASSERT_TRUE(displayLock->held());

        linkRunFolderContent(folder);
    }

    void TearDown() override
    {
        stopGameProcess(pid);
        if (xDisplay)
            x.closeDisplay(xDisplay);
        displayLock.reset();
        TempFolderTest::TearDown();
    }

    // display: the game's DISPLAY; empty: the test's own.
    void start(std::vector<std::string> args, const std::string& display = "")
    {
        // Windows of the same title that were there before are not ours.
        std::istringstream before(commandOutput("xdotool search --name '^Tarnvel$' 2>/dev/null"));
        for (unsigned long id = 0; before >> id;)
            foreignWindows.push_back(id);
        pid = startGameProcess(std::move(args), display);
        ASSERT_GT(pid, 0);
    }

    // The exit code; 128 + the signal's number when the game ended by a signal (as a shell gives it), -1 when it
    // did not end within the time.
    int waitForExit(std::chrono::seconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // Waits for the game's window and puts it at the display's top left (without a window manager it
    // would be centred on a desktop that may be larger than the screen).
    Window waitForWindow(std::chrono::seconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && pid > 0) {
            std::istringstream ids(commandOutput("xdotool search --onlyvisible --name '^Tarnvel$' 2>/dev/null"));
            for (unsigned long id = 0; ids >> id;) {
                if (std::find(foreignWindows.begin(), foreignWindows.end(), id) != foreignWindows.end())
                    continue;
                commandOutput("xdotool windowmove " + std::to_string(id) + " 0 0");
                return id;
            }
            std::this_thread::sleep_for(50ms);
        }
        return 0;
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

    // The window's close button, as a window manager would press it.
    void closeWindow(Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = x.internAtom(xDisplay, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(x.internAtom(xDisplay, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        x.sendEvent(xDisplay, window, False, NoEventMask, &event);
        x.flush(xDisplay);
    }

    Shot screenshot(Window window, const std::string& name)
    {
        Shot shot;
        XImage* image = x.getImage(xDisplay, window, 0, 0, 1280, 720, AllPlanes, ZPixmap);
        if (!image)
            return shot;
        shot.width = static_cast<unsigned>(image->width);
        shot.height = static_cast<unsigned>(image->height);
        shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
        for (unsigned y = 0; y < shot.height; ++y)
            for (unsigned x0 = 0; x0 < shot.width; ++x0) {
                const unsigned long pixel = XGetPixel(image, static_cast<int>(x0), static_cast<int>(y));
                unsigned char* p = &shot.rgb[(static_cast<std::size_t>(y) * shot.width + x0) * 3];
                p[0] = static_cast<unsigned char>((pixel >> 16) & 0xff);
                p[1] = static_cast<unsigned char>((pixel >> 8) & 0xff);
                p[2] = static_cast<unsigned char>(pixel & 0xff);
            }
        XDestroyImage(image);
        // TARNVEL_SCREENSHOT_DIR keeps the pictures for a look.
        if (const char* dir = std::getenv("TARNVEL_SCREENSHOT_DIR"); dir && *dir)
            shot.savePpm(std::string(dir) + "/" + name + ".ppm");
        return shot;
    }

    // The title screen opens on its intro, fading in from black; the melee key skips it, and the title then
    // fades in in the middle of the screen (320 x 96 at twice its size, around (640, 344)). The screenshot once
    // the title shows, or the last one after the time limit.
    Shot skipIntroToTitle(Window window, const std::string& name, std::chrono::seconds limit = 30s)
    {
        commandOutput("xdotool keydown d");
        std::this_thread::sleep_for(500ms);
        commandOutput("xdotool keyup d");
        const auto end = std::chrono::steady_clock::now() + limit;
        Shot shot = screenshot(window, name);
        while (shot.yellowPixels(320, 250, 960, 440) <= 5000 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(200ms);
            shot = screenshot(window, name);
        }
        return shot;
    }

    // The log lines hold the texts in this order (other lines may come between them).
    ::testing::AssertionResult logInOrder(const std::vector<std::string>& texts)
    {
        const std::string log = readFile("logs/log.log");
        std::size_t at = 0;
        for (const std::string& text : texts) {
            const std::size_t found = log.find(text, at);
            if (found == std::string::npos)
                return ::testing::AssertionFailure() << "\"" << text << "\" missing or out of order in\n" << log;
            at = found + text.size();
        }
        return ::testing::AssertionSuccess();
    }

    // Milliseconds from the first log line holding `from` to the first later one holding `to`, by the lines' clock
    // ("17:54:04.492 INFO   : ..."); -1 when either is missing.
    long logGapMs(const std::string& from, const std::string& to)
    {
        const std::string log = readFile("logs/log.log");
        const auto stampBefore = [&log](std::size_t at) -> long {
            const std::size_t line = log.rfind('\n', at);
            const std::size_t start = line == std::string::npos ? 0 : line + 1;
            int h = 0, m = 0, sec = 0, ms = 0;
            if (std::sscanf(log.c_str() + start, "%d:%d:%d.%d", &h, &m, &sec, &ms) != 4)
                return -1;
            return ((h * 60L + m) * 60L + sec) * 1000L + ms;
        };
        const std::size_t first = log.find(from);
        const std::size_t second = first == std::string::npos ? first : log.find(to, first);
        if (second == std::string::npos)
            return -1;
        const long a = stampBefore(first);
        const long b = stampBefore(second);
        return a < 0 || b < 0 ? -1 : b - a;
    }

    Xlib x;
    Display* xDisplay = nullptr;
    std::unique_ptr<DisplayLock> displayLock;
    pid_t pid = -1;
    std::vector<unsigned long> foreignWindows;
};

TEST_F(MainWindowTest, LoadingScreenThenTitleThenClosedThroughTheWindow)
{
    start({ "--ignore-steam" });
    const Window window = waitForWindow();
    ASSERT_NE(window, 0u);

    // The loading picture comes up at the bottom right while the assets load.
    bool loadingShown = false;
    Shot loading;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!loadingShown && std::chrono::steady_clock::now() < end
        && readFile("logs/log.log").find("Client initialized!") == std::string::npos) {
        loading = screenshot(window, "loading");
        loadingShown = loading.litPixels(1280 - 16 - 192, 720 - 16 - 32, 1280 - 16, 720 - 16) > 100;
        if (!loadingShown)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(waitForLog("Client initialized!"));
    // The loading screen draws the picture from its second frame until the loader threads are done, when the
    // last step of loading (its first line is a nine-slice image made) begins. On a machine with many cores the
    // loaders may be done while the window was still being made: there was no loading to show then.
    const long loadingAfterWindow
        = logGapMs("sf::RenderWindow successfully initialized.", "ResourceManager::processImage: creating");
    ASSERT_GE(loadingAfterWindow, 0) << "the start-up lines are missing";
    if (!loadingShown && loadingAfterWindow < 500) {
        std::printf("The loaders were done %ld ms after the window was made: no loading picture to see.\n",
            loadingAfterWindow);
    } else {
        EXPECT_TRUE(loadingShown) << "no loading picture in the " << loadingAfterWindow
                                  << " ms the loaders ran after the window was made";
    }
    if (loadingShown) {
        // Only the picture's corner is drawn; the rest of the screen stays black.
        EXPECT_EQ(loading.litPixels(0, 0, 1280, 600), 0);
    }

    const Shot title = skipIntroToTitle(window, "title");
    EXPECT_GT(title.yellowPixels(320, 250, 960, 440), 5000);
    if (loadingShown) {
        // The title scene covers the corner where the loading picture was.
        int kept = 0;
        int lit = 0;
        for (unsigned y = 720 - 16 - 32; y < 720 - 16; ++y)
            for (unsigned x0 = 1280 - 16 - 192; x0 < 1280 - 16; ++x0) {
                const std::size_t at = (static_cast<std::size_t>(y) * 1280 + x0) * 3;
                if (std::max({ loading.rgb[at], loading.rgb[at + 1], loading.rgb[at + 2] }) <= 40)
                    continue;
                ++lit;
                kept += std::equal(&loading.rgb[at], &loading.rgb[at] + 3, &title.rgb[at]) ? 1 : 0;
            }
        EXPECT_LT(kept, lit / 10) << "the loading picture is gone";
    }

    closeWindow(window);
    EXPECT_EQ(waitForExit(), 0);
    // The loader thread fills the entity name tables after the assets, before any Client exists.
    EXPECT_TRUE(logInOrder({ "Config loaded.", "DEBUG  : ResourceManager::initialize",
        "DEBUG  : Entity::initEntityStringIdentifiers", "DEBUG  : Loading finished.", "Client::argc:2" }));
    EXPECT_TRUE(logInOrder({ "INFO   : Tarnvel Version 1.09.6", "No Steam detected! That's fine.",
        "Main thread stack guaranteed to have 102400bytes", "Initializing EJoystick...", "Input initialized.",
        "Config loaded.", "Current Desktop VideoMode: (", "sf::RenderWindow successfully initialized.",
        "ContextSettings retrieved:", "============ CONTEXT SETTINGS =============", "\tOpenGL Vendor:\"",
        "\tAntialiasing level: ", "ResourceManager::finishInitialization: DONE!", "DEBUG  : Loading finished.",
        "Client::argc:2", "\t--ignore-steam", "Client::resized: [640,360] {1280,720}",
        "Client::resized: doPostProcessing == false", "Client initialized! Time spent: ", "EJoystick::cleanUp",
        "INFO   : Cleanup complete!" }));
    EXPECT_NE(readFile("config/config.ini").find("windowSizeX=1280"), std::string::npos);
}

TEST_F(MainWindowTest, ThreadsOffLoadsBeforeTheWindowAndDrawsThroughPostProcessing)
{
    writeFile("config/config.ini",
        "[developer]\nloadFromArchive=false\n[graphics]\npostProcessingEnabled=true\nwindowSizeX=1280\n"
        "windowSizeY=720\n");
    start({ "--load-threads-off" });
    const Window window = waitForWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitForLog("Client initialized!"));
    const Shot title = skipIntroToTitle(window, "threads_off_title");
    EXPECT_GT(title.yellowPixels(320, 250, 960, 440), 5000);

    closeWindow(window);
    EXPECT_EQ(waitForExit(), 0);
    // Everything is loaded before the window opens; there is no loading screen.
    EXPECT_TRUE(logInOrder({ "Config loaded.", "PaletteDatabase::initialize: End.",
        "DEBUG  : Entity::initEntityStringIdentifiers", "ResourceManager::finishInitialization: DONE!",
        "Current Desktop VideoMode: (", "sf::RenderWindow successfully initialized.", "Loading finished.",
        "Client::resized: Shaders are available, and window size is smaller than maximum size",
        "Client::resized: doPostProcessing == true", "Client initialized! Time spent: ",
        "Cleanup complete!" }));
}

TEST_F(MainWindowTest, IgnoreLoadScreenFinishesLoadingWhileTheGameRuns)
{
    start({ "--ignore-load-screen" });
    const Window window = waitForWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitForLog("MainLoop: loading finished while the game ran"));
    const Shot title = skipIntroToTitle(window, "ignore_load_screen_title");
    EXPECT_GT(title.yellowPixels(320, 250, 960, 440), 5000);
    closeWindow(window);
    EXPECT_EQ(waitForExit(), 0);

    EXPECT_TRUE(logInOrder(
        { "Loading finished.", "Client initialized! Time spent: ", "ResourceManager::finishInitialization: DONE!",
            "MainLoop: loading finished while the game ran", "Cleanup complete!" }));
    const std::string log = readFile("logs/log.log");
    const std::string once = "MainLoop: loading finished while the game ran";
    const std::size_t at = log.find(once);
    EXPECT_EQ(at, log.rfind(once)) << "completion is acted on exactly once";
    // A repeat of the line right after it is written as a count instead.
    const std::size_t next = log.find('\n', at) + 1;
    EXPECT_EQ(log.substr(next, log.find('\n', next) - next).find("(the previous line was repeated"), std::string::npos)
        << "completion is acted on exactly once";
}

TEST_F(MainWindowTest, ClosingDuringTheLoadingScreenSkipsTheClient)
{
    start({});
    const Window window = waitForWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitForLog("sf::RenderWindow successfully initialized."));
    closeWindow(window);
    EXPECT_EQ(waitForExit(), 0);
    const std::string log = readFile("logs/log.log");
    EXPECT_EQ(log.find("Client initialized!"), std::string::npos);
    EXPECT_EQ(log.find("Client::argc:"), std::string::npos);
    EXPECT_TRUE(logInOrder({ "sf::RenderWindow successfully initialized.", "Loading finished.", "EJoystick::cleanUp",
        "Cleanup complete!" }));
}

// Crash dumps beside the executable ("tarnvel_<date>_<time>.dmp").
std::vector<std::string> crashDumps()
{
    std::vector<std::string> dumps;
    for (const auto& entry : std::filesystem::directory_iterator(TARNVEL_RUN_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tarnvel_", 0) == 0 && entry.path().extension() == ".dmp")
            dumps.push_back(name);
    }
    std::sort(dumps.begin(), dumps.end());
    return dumps;
}

// An X server of the test's own, which the test may end while the game runs.
class OwnXServer {
public:
    OwnXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number of the display it took once clients may connect.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~OwnXServer() { stop(); }

    const std::string& display() const { return display_; }
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST_F(MainWindowTest, LosingTheDisplayWhileTheGameRunsStopsItsThreadsAndExitsCleanly)
{
    OwnXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::vector<std::string> dumpsBefore = crashDumps();
    start({ "--ignore-steam" }, server.display());
    ASSERT_TRUE(waitForLog("Client initialized!"));
    std::this_thread::sleep_for(300ms);

    server.stop();
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_EQ(crashDumps(), dumpsBefore) << "a crash dump was written";
    // The watchdog and the joystick layer's thread are stopped before the process ends.
    EXPECT_TRUE(logInOrder({ "Client initialized!", "ERROR  : Display lost: the connection to the X display is gone",
        "EJoystick::cleanUp", "INFO   : Display lost: cleanup complete, exiting." }));
}

} // namespace
