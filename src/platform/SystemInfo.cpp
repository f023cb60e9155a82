#include "platform/SystemInfo.h"

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

std::string getOsName()
{
    struct utsname info { };
    if (uname(&info) != 0)
        return "Unknown OS";
    return std::string(info.sysname) + " " + info.release;
}

std::optional<std::int64_t> millisecondsSinceProcessStart()
{
    // Field 22 of /proc/self/stat is the start time in clock ticks since boot. The command name (field 2)
    // stands in parentheses and may itself hold blanks and parentheses, so the fields are counted from the
    // last closing parenthesis.
    std::ifstream file("/proc/self/stat");
    std::string line;
    if (!std::getline(file, line))
        return std::nullopt;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) { }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return std::nullopt;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now {};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    const std::int64_t nowMs = std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    const std::int64_t startMs = std::int64_t(startTicks) * 1000 / ticksPerSecond;
    return nowMs >= startMs ? nowMs - startMs : 0;
}
