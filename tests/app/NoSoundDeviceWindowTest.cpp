// The real game with the machine's own sound drivers rather than the silent one the other tests use. On a machine
// without a sound device (a build server, a virtual machine) every call of the multimedia library on the device
// fails and says so on its error stream, its music thread many times a second: the game must report it once, turn
// sound off and keep running with its memory and its log flat. On a machine with a device the music simply plays,
// and memory and log stay flat just the same.
#include "support/GameWindow.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

class NoSoundDeviceWindowTest : public GameWindowTest {
protected:
    void SetUp() override
    {
        // The game started here takes the drivers the machine has.
        if (const char* drivers = std::getenv("ALSOFT_DRIVERS"))
            keptDrivers = drivers;
        unsetenv("ALSOFT_DRIVERS");
        GameWindowTest::SetUp();
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        if (keptDrivers)
            setenv("ALSOFT_DRIVERS", keptDrivers->c_str(), 1);
    }

    // The game's resident memory in kB (0 when it cannot be read).
    long residentKb() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        return 0;
    }
    std::size_t logBytes() const { return readFile("logs/log.log").size(); }
    std::size_t count(const std::string& text) const
    {
        const std::string log = readFile("logs/log.log");
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
    // A minute of the title screen, its music playing and the menu's sounds asked for now and then.
    void browse(std::chrono::seconds length)
    {
        const auto end = std::chrono::steady_clock::now() + length;
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
            tap(i % 2 == 0 ? "Down" : "Up", 100ms, 2s);
    }

    std::optional<std::string> keptDrivers;
};

TEST_F(NoSoundDeviceWindowTest, WithoutAWorkingDeviceSoundGoesOffOnceAndMemoryAndLogStayFlat)
{
    startGame();
    if (HasFatalFailure())
        return;
    // Loading makes every track and sound; what a failed device says then is written, bounded.
    browse(15s);
    const long memoryBefore = residentKb();
    const std::size_t logBefore = logBytes();
    ASSERT_GT(memoryBefore, 0);
    browse(60s);
    const long memoryAfter = residentKb();
    const std::size_t logAfter = logBytes();
    ASSERT_GT(memoryAfter, 0) << "the game is gone";

    EXPECT_LT(memoryAfter - memoryBefore, 64 * 1024) << memoryBefore << " kB, then " << memoryAfter << " kB";
    EXPECT_LT(logAfter - logBefore, 20u * 1024) << logBefore << " bytes, then " << logAfter;
    EXPECT_LT(logAfter, 2u * 1024 * 1024);
    const std::size_t failures = count("An internal OpenAL call failed") + count("Failed to open the audio device");
    const std::size_t offLines = count("the sound device failed; sound is off until the game restarts");
    if (failures > 0)
        EXPECT_EQ(offLines, 1u) << "the device failed " << failures << " times";
    else
        EXPECT_EQ(offLines, 0u);
    std::cout << "sound device failures written: " << failures << ", log " << logAfter << " bytes, memory "
              << memoryAfter / 1024 << " MB\n";
}

} // namespace
