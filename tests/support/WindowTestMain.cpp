// The entry function of the window-test program.
//
// Leak detection stays on for the whole of this program, every test and every draw: these tests run the
// game's own drawing code (sprites, fonts, render textures, the GUI), and a leak of ours there is as real as
// anywhere else. What the software GL driver holds is not hidden from the checker; it stays reachable
// because the driver is kept mapped until the process ends (see GlDriver.h).
#include "support/GlDriver.h"

#include <gtest/gtest.h>

#include <iostream>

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

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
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
