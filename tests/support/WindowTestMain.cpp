// The entry function of the window-test program.
//
// Leak detection stays on for the whole of this program, every test and every draw: these tests run the
// game's own drawing code (sprites, fonts, render textures, the GUI), and a leak of ours there is as real as
// anywhere else. What the software GL driver holds is not hidden from the checker; it stays reachable
// because the driver is kept mapped until the process ends (see GlDriver.h).
#include "support/DisplayLock.h"
#include "support/GlDriver.h"
#include "support/PinnedInputs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The address checker's runtime in this compiler reads the dynamic thread-local blocks that the GL driver's
// threads get (the driver is loaded at run time) as if they carried a header of an old C library whenever a
// block happens to start 16 bytes into a page, and its exit-time leak scan then follows a wild range and dies
// ("Tracer caught signal 11") after every test has passed. Which test it hits depends on where the allocator
// put a block, so it comes and goes from machine to machine. Not following those blocks avoids it; what they
// point to is still reached through the driver's globals, which stay mapped (see GlDriver.h).
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace {

// A whole run of this program has a display to itself (the tests that type into their window also take the
// keyboard's own lock). TARNVEL_WINDOW_DISPLAYS names the displays runs may share out (scripts/window-tests.sh
// starts two, so that CTest can run two programs at once): the run takes the first free one and makes it its
// DISPLAY. Without it, runs on DISPLAY take turns.
std::unique_ptr<DisplayLock> takeDisplay()
{
    std::vector<std::string> displays;
    if (const char* listed = std::getenv("TARNVEL_WINDOW_DISPLAYS")) {
        std::istringstream names(listed);
        for (std::string name; names >> name;)
            displays.push_back(name);
    }
    if (displays.empty()) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return nullptr;
        return std::make_unique<DisplayLock>(std::string(display) + "-window-tests");
    }
    for (;;) {
        for (const std::string& display : displays) {
            auto turn = std::make_unique<DisplayLock>(display + "-window-tests", false);
            if (turn->held()) {
                setenv("DISPLAY", display.c_str(), 1);
                return turn;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A window suite runs in a process of its own, its tests in their written order, each drawing on from where
    // the one before left the generator.
    pinned_inputs::pinBeforeEveryTest(false);
    std::unique_ptr<DisplayLock> turn;
    if (!GTEST_FLAG_GET(list_tests))
        turn = takeDisplay();
    // Listing the tests makes no window.
    if (!GTEST_FLAG_GET(list_tests)) {
        const std::vector<std::string> kept = keepGlDriverLoaded();
        if (!kept.empty()) {
            std::cerr << "GL driver kept loaded for the whole run:";
            for (const std::string& module : kept)
                std::cerr << " " << module;
            std::cerr << "\n";
        }
    }
    return RUN_ALL_TESTS();
}
