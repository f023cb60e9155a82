/*
 * Decides which calendar day the program goes by. today tries the pinned value, then the
 * environment variable, then the system clock in UTC. pin and unpin change the first two together,
 * so that started programs inherit the choice. parse and format translate between a Date and the
 * text kept in the variable.
 */
#include "base/Calendar.h"

#include "base/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// month x 100 + day, or 0 while nothing is pinned.
std::atomic<int> pinned { 0 };

constexpr const char* DATE_VARIABLE = "TARNVEL_DATE";

bool readNumber(std::string_view text, int& value)
{
    // Two digits at most also bound the result to 99, so the sum below cannot overflow.
    if (text.empty() || text.size() > 2)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

bool Calendar::parse(std::string_view text, Date& date)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return false;
    int month = 0;
    int day = 0;
    // Only the first dash splits the text: "1-2-3" leaves "2-3" as the day, which readNumber
    // refuses.
    if (!readNumber(text.substr(0, dash), month) || !readNumber(text.substr(dash + 1), day))
        return false;
    static constexpr int DAYS[12] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1 || day > DAYS[month - 1])
        return false;
    date = Date { month, day };
    return true;
}

std::string Calendar::format(Date date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d", date.month, date.day);
    return text;
}

Calendar::Date Calendar::systemDateUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    // tm_mon counts from 0 while tm_mday counts from 1, so only the month is shifted.
    return Date { utc.tm_mon + 1, utc.tm_mday };
}

Calendar::Date Calendar::today()
{
    // 31 December is held as 1231: 1231 / 100 is 12 and 1231 % 100 is 31. The smallest real date
    // is 101, which leaves 0 free to mean unpinned.
    if (const int value = pinned.load(); value != 0)
        return Date { value / 100, value % 100 };
    if (const char* variable = std::getenv(DATE_VARIABLE); variable != nullptr && *variable != '\0') {
        Date date;
        if (parse(variable, date))
            return date;
        LOG(L_WARNING) << "Calendar: " << DATE_VARIABLE << "=\"" << variable
                       << "\" is not a day of the year (MM-DD); going by the system date";
    }
    return systemDateUtc();
}

void Calendar::pin(Date date)
{
    // Pinning the day already pinned leaves the environment alone (the test programs pin before every test).
    if (pinned.exchange(date.month * 100 + date.day) == date.month * 100 + date.day)
        return;
    setenv(DATE_VARIABLE, format(date).c_str(), 1);
}

void Calendar::unpin()
{
    pinned.store(0);
    unsetenv(DATE_VARIABLE);
}
