#include "platform/SystemInfo.h"

#include <sys/utsname.h>

std::string getOsName()
{
    struct utsname info { };
    if (uname(&info) != 0)
        return "Unknown OS";
    return std::string(info.sysname) + " " + info.release;
}
