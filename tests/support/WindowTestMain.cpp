// The entry function of the window-test program.
//
// Leak detection stays on for the whole of this program, every test and every draw: these tests run the
// game's own drawing code (sprites, fonts, render textures, the GUI), and a leak of ours there is as real as
// anywhere else. What the software GL driver holds is not hidden from the checker; it stays reachable
// because the driver is kept mapped until the process ends (see GlDriver.h).
#include "support/GlDriver.h"

#include <gtest/gtest.h>

#include <iostream>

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
