// The entry function of the window-test program.
//
// Leak detection stays on for the whole of this program, every test and every draw: these tests run the
// game's own drawing code (sprites, fonts, render textures, the GUI), and a leak of ours there is as real as
// anywhere else. What the software GL driver holds is not hidden from the checker; it stays reachable
// because the driver is kept mapped until the process ends (see GlDriver.h).
#include "support/DisplayLock.h"
#include "support/GlDriver.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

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

// When CTest hands this run one of the virtual displays (scripts/window-tests.sh names them as a resource, "lane0"
// and "lane1"), the display of that slot is the one to use: its name is in TARNVEL_DISPLAY_<SLOT>; a slot without
// one is the display the run was started on. False when no display was handed out.
bool useGivenDisplay()
{
    const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY"); // "id:lane0,slots:1"
    if (!given)
        return false;
    const std::string allocation = given;
    if (allocation.rfind("id:", 0) != 0)
        return false;
    std::string slot = allocation.substr(3, allocation.find(',') - 3);
    for (char& c : slot)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (const char* display = std::getenv(("TARNVEL_DISPLAY_" + slot).c_str()); display && *display)
        setenv("DISPLAY", display, 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Runs started side by side on one display without CTest's display slots (a plain `ctest -j 8 -L window`) take
    // turns for the whole run; the tests that type into their window also take the keyboard's own lock.
    std::unique_ptr<DisplayLock> turn;
    const char* display = std::getenv("DISPLAY");
    if (!useGivenDisplay() && !GTEST_FLAG_GET(list_tests) && display && *display)
        turn = std::make_unique<DisplayLock>(std::string(display) + "-window-tests");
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
