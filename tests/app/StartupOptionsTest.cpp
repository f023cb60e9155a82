/*
 * Runs argument lists through StartupOptions::scan and compares the flags it returns. The tests
 * share the local scan helper, which supplies the program name, so a case lists just the arguments
 * after it. The table checks how an argument is matched; the later tests check the debug switch
 * and the argument that ends the scan.
 */
#include "app/StartupOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

StartupOptions scan(std::vector<const char*> args)
{
    // Fills argv[0], so an empty list gives a count of 1; args is a copy, so the caller's list
    // stays unchanged.
    args.insert(args.begin(), "tarnvel");
    return StartupOptions::scan(static_cast<int>(args.size()), args.data());
}

TEST(StartupOptionsTest, OneArgumentSetsAtMostTheFirstOptionItContains)
{
    struct Case {
        std::vector<const char*> args;
        // threadsOn starts true, so its option is the one that turns a flag off.
        bool maximise, bottomLeft, threadsOn, ignoreLoad, ignoreSteam;
    };
    const Case cases[] = {
        { {}, false, false, true, false, false },
        { { "--load-threads-off", "--ignore-steam" }, false, false, false, false, true },
        // Substrings count: a longer argument still names the option.
        { { "x--ignore-load-screenx" }, false, false, true, true, false },
        // Both names in one argument: the earlier one in the scan order wins.
        { { "--ignore-steam--fullscreen-console" }, true, false, true, false, false },
        { { "--load-threads-off--bottom-left-console" }, false, true, true, false, false },
        { { "--ignore-steam", "--ignore-steam" }, false, false, true, false, true },
        { { "+connect", "127.0.0.1" }, false, false, true, false, false },
    };
    for (const auto& c : cases) {
        auto o = scan(c.args);
        // The empty case has no args[0] to read.
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(o.maximiseConsole, c.maximise);
        EXPECT_EQ(o.consoleBottomLeft, c.bottomLeft);
        EXPECT_EQ(o.threadsOn, c.threadsOn);
        EXPECT_EQ(o.ignoreLoadScreen, c.ignoreLoad);
        EXPECT_EQ(o.ignoreSteam, c.ignoreSteam);
        EXPECT_FALSE(o.generateTrz);
    }
    // The developer keys only with their switch.
    EXPECT_FALSE(scan({}).debugKeys);
    EXPECT_TRUE(scan({ "--debug-keys" }).debugKeys);
}

TEST(StartupOptionsTest, TheDebugKeysNeedTheirOwnSwitch)
{
    EXPECT_FALSE(scan({}).debugKeys);
    EXPECT_FALSE(scan({ "--ignore-steam", "+connect", "127.0.0.1" }).debugKeys);
    EXPECT_TRUE(scan({ "--ignore-steam", "--debug-keys" }).debugKeys);
}

TEST(StartupOptionsTest, GenerateTrzWinsWithinItsArgumentAndEndsTheScan)
{
    // threadsOn staying true shows that the second argument had no effect.
    auto o = scan({ "--ignore-steam--generate-trz", "--load-threads-off" });
    EXPECT_TRUE(o.generateTrz);
    EXPECT_FALSE(o.ignoreSteam);
    EXPECT_TRUE(o.threadsOn);
}

} // namespace
