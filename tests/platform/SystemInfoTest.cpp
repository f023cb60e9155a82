#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace {

TEST(SystemInfoTest, OsNameIsKernelNameAndRelease)
{
    struct utsname info { };
    ASSERT_EQ(uname(&info), 0);
    EXPECT_EQ(getOsName(), std::string(info.sysname) + " " + info.release);
    EXPECT_EQ(getOsName().rfind("Linux ", 0), 0u);
}

} // namespace
