// The main loop's fixed step, the loading bar's width and the command-line join, without a window.
#include "app/FixedStep.h"
#include "app/LaunchArguments.h"
#include "app/LoadingScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A clock the test moves by hand.
struct FakeClock {
    int64_t now = 1'000'000;
    FixedStep::Clock clock()
    {
        return [this] { return now; };
    }
};

struct Pass {
    int64_t elapsed; // microseconds since the previous pass
    bool step; // a step is taken in this pass
    int64_t accumulatorAfter;
};

struct FixedStepCase {
    const char* name;
    std::vector<Pass> passes;
};

void PrintTo(const FixedStepCase& c, std::ostream* os)
{
    *os << c.name;
}

class FixedStepTable : public ::testing::TestWithParam<FixedStepCase> { };

TEST_P(FixedStepTable, TakesAtMostOneStepPerPassWithTheCappedAccumulator)
{
    FakeClock fake;
    FixedStep timing(fake.clock());
    timing.start();
    int64_t since = 0;
    int index = 0;
    for (const Pass& pass : GetParam().passes) {
        fake.now += pass.elapsed;
        since += pass.elapsed;
        EXPECT_EQ(timing.advance(), pass.elapsed) << "pass " << index;
        EXPECT_EQ(timing.takeStep(), pass.step) << "pass " << index;
        EXPECT_EQ(timing.accumulator(), pass.accumulatorAfter) << "pass " << index;
        EXPECT_EQ(timing.microsecondsSinceStart(), since) << "pass " << index;
        ++index;
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, FixedStepTable,
    ::testing::Values(
        // The accumulator starts with one step in it: the very first pass steps at once.
        FixedStepCase { "FirstPassSteps", { { 0, true, 0 }, { 0, false, 0 } } },
        // Passes shorter than a step: the step comes when a whole step's time has gathered.
        FixedStepCase {
            "ShortPassesGather", { { 0, true, 0 }, { 8000, false, 8000 }, { 8000, false, 16000 }, { 666, true, 0 } } },
        // After a one-second stall: one step, 16,667 left, so the next pass steps once more; the pass
        // after that waits for fresh time.
        FixedStepCase { "StallIsCappedAtTwoSteps",
            { { 0, true, 0 }, { 1'000'000, true, 16667 }, { 0, true, 1 }, { 0, false, 1 }, { 16665, true, 0 } } },
        // Exactly at the cap: the same as a stall.
        FixedStepCase { "ExactlyTheCap", { { 0, true, 0 }, { 33333, true, 16667 } } },
        // Just below the cap: kept whole, still only one step per pass.
        FixedStepCase { "BelowTheCapIsKept", { { 0, true, 0 }, { 33332, true, 16666 }, { 0, true, 0 } } },
        // A 60 Hz display: a pass every 16,667 microseconds steps every time and the extra microsecond
        // builds up slowly.
        FixedStepCase { "SixtyHertz", { { 0, true, 0 }, { 16667, true, 1 }, { 16667, true, 2 }, { 16667, true, 3 } } }),
    [](const ::testing::TestParamInfo<FixedStepCase>& info) { return std::string(info.param.name); });

TEST(FixedStep, LongerStepThanTheCapIsNotCapped)
{
    // The debug keys may slow the game down to steps longer than the cap: the accumulator must still reach
    // them, or the game would stop.
    FakeClock fake;
    FixedStep timing(fake.clock());
    timing.start(50000);
    EXPECT_TRUE(timing.takeStep());
    fake.now += 40000;
    timing.advance();
    EXPECT_FALSE(timing.takeStep());
    EXPECT_EQ(timing.accumulator(), 40000);
    fake.now += 10000;
    timing.advance();
    EXPECT_TRUE(timing.takeStep());
}

TEST(FixedStep, RealClockIsMonotonicMicroseconds)
{
    const int64_t a = FixedStep::steadyMicroseconds();
    const int64_t b = FixedStep::steadyMicroseconds();
    EXPECT_LE(a, b);
    FixedStep timing;
    timing.start();
    EXPECT_GE(timing.advance(), 0);
}

TEST(LoadingScreen, ProgressWidthIsTheTruncatedFractionOfTheWidth)
{
    struct Case {
        int width, finished, total, expected;
    } cases[] = {
        { 192, 0, 100, 0 },
        { 192, 50, 100, 96 },
        { 192, 100, 100, 192 },
        { 192, 1, 3, 64 }, // 63.99.. in single precision rounds up to 64.0 exactly
        { 192, 2, 7, 54 }, // 54.857 truncated
        { 192, 5, 0, 0 }, // no total yet: nothing drawn, no division by zero
        { 192, 120, 100, 192 }, // never wider than the picture
        { 192, -3, 100, 0 },
        { 0, 5, 10, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadingScreen::progressWidth(c.width, c.finished, c.total), c.expected)
            << c.width << " " << c.finished << "/" << c.total;
}

CommandLineJoin parse(std::vector<std::string> args)
{
    std::vector<const char*> argv { "tarnvel" };
    for (const auto& a : args)
        argv.push_back(a.c_str());
    return CommandLineJoin::parse(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineJoin, FindsTheKeywordsInTheJoinedArguments)
{
    struct Case {
        std::vector<std::string> args;
        bool connect;
        std::string address;
        bool lobby;
        std::string lobbyText;
    } cases[] = {
        { {}, false, "", false, "" },
        { { "+connect", "10.0.0.5" }, true, "10.0.0.5", false, "" },
        { { "--ignore-steam", "+connect", "10.0.0.5" }, true, "10.0.0.5", false, "" },
        // One argument holding the blank works the same: the arguments are joined with blanks first.
        { { "+connect 10.0.0.5" }, true, "10.0.0.5", false, "" },
        // The rest of the line is the address, later arguments included.
        { { "+connect", "host.example", "--load-threads-off" }, true, "host.example --load-threads-off", false, "" },
        { { "+connect_lobby", "109775241000000001" }, false, "", true, "109775241000000001" },
        // Without the trailing blank there is no keyword.
        { { "+connect" }, false, "", false, "" },
        { { "+connect_lobby" }, false, "", false, "" },
        // Both keywords: each search is independent.
        { { "+connect", "1.2.3.4", "+connect_lobby", "77" }, true, "1.2.3.4 +connect_lobby 77", true, "77" },
    };
    for (const Case& c : cases) {
        const CommandLineJoin join = parse(c.args);
        EXPECT_EQ(join.connect, c.connect);
        EXPECT_EQ(join.address, c.address);
        EXPECT_EQ(join.connectLobby, c.lobby);
        EXPECT_EQ(join.lobby, c.lobbyText);
    }
}

TEST(CommandLineJoin, LobbyIdParsesAsUnsigned64BitOrZero)
{
    EXPECT_EQ(CommandLineJoin::parseLobbyId("109775241000000001"), 109775241000000001ULL);
    EXPECT_EQ(CommandLineJoin::parseLobbyId("18446744073709551615"), 18446744073709551615ULL);
    EXPECT_EQ(CommandLineJoin::parseLobbyId("18446744073709551616"), 0u); // one past the largest
    EXPECT_EQ(CommandLineJoin::parseLobbyId("77 "), 77u);
    EXPECT_EQ(CommandLineJoin::parseLobbyId(""), 0u);
    EXPECT_EQ(CommandLineJoin::parseLobbyId("-5"), 0u);
    EXPECT_EQ(CommandLineJoin::parseLobbyId("12abc"), 0u);
    EXPECT_EQ(CommandLineJoin::parseLobbyId("77 --ignore-steam"), 0u);
}

TEST(Tenfoot, OnlyTheValueOneAsksForBigScreen)
{
    EXPECT_TRUE(isTenfootValue("1"));
    EXPECT_TRUE(isTenfootValue("01"));
    EXPECT_TRUE(isTenfootValue("1 "));
    EXPECT_TRUE(isTenfootValue(" 1"));
    EXPECT_FALSE(isTenfootValue("2"));
    EXPECT_FALSE(isTenfootValue("0"));
    EXPECT_FALSE(isTenfootValue(""));
    EXPECT_FALSE(isTenfootValue("yes"));
    EXPECT_FALSE(isTenfootValue("99999999999999999999999"));
    EXPECT_FALSE(isTenfootValue(nullptr));
}

} // namespace
