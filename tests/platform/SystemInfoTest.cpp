/*
 * Compares the reported system name with what uname returns, and holds the reported process age
 * between two independent measurements, the run time of this program and the uptime of the system.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <chrono>
#include <fstream>

namespace {

// Taken while the test program starts, after the kernel started the process.
const auto programStart = std::chrono::steady_clock::now();

TEST(SystemInfoTest, OsNameIsKernelNameAndRelease)
{
    struct utsname info { };
    ASSERT_EQ(uname(&info), 0);
    EXPECT_EQ(getOsName(), std::string(info.sysname) + " " + info.release);
    EXPECT_EQ(getOsName().rfind("Linux ", 0), 0u);
}

TEST(SystemInfoTest, ProcessAgeCoversTheProgramsOwnRunAndNotMoreThanTheSystems)
{
    const auto sinceProgramStart = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - programStart);
    // Asked for after the lower bound was taken, so the time between the two calls can only widen
    // the margin.
    const std::optional<std::int64_t> age = millisecondsSinceProcessStart();
    ASSERT_TRUE(age.has_value());
    EXPECT_GE(*age, sinceProgramStart.count());
    double uptimeSeconds = 0.0;
    std::ifstream("/proc/uptime") >> uptimeSeconds;
    // Uptime comes in seconds; the extra 1000 ms absorbs rounding.
    EXPECT_LE(*age, static_cast<std::int64_t>(uptimeSeconds * 1000.0) + 1000);
}

} // namespace
