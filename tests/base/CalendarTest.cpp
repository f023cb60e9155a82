/*
 * Checks the reading and printing of month-day dates, then which source decides today's date. The
 * second test is one sequence over state the whole process shares, the pin and TARNVEL_DATE, so
 * each step starts from what the one before it left.
 */
#include "base/Calendar.h"

#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(CalendarTest, ADateIsReadAsMonthDashDayOfSomeYear)
{
    struct Case {
        const char* text;
        bool read;
        int month;
        int day;
    };
    // With no year given, 02-29 is accepted while 02-30 and 06-31 are not; a part may have one
    // digit or two, so "012-21" fails on its length.
    const Case cases[] = {
        { "12-21", true, 12, 21 },
        { "1-1", true, 1, 1 },
        { "02-29", true, 2, 29 },
        { "06-30", true, 6, 30 },
        { "06-31", false, 0, 0 },
        { "02-30", false, 0, 0 },
        { "13-01", false, 0, 0 },
        { "00-10", false, 0, 0 },
        { "12-00", false, 0, 0 },
        { "12-", false, 0, 0 },
        { "-5", false, 0, 0 },
        { "1221", false, 0, 0 },
        { "012-21", false, 0, 0 },
        { "12-2x", false, 0, 0 },
        { "+1-01", false, 0, 0 },
        { "", false, 0, 0 },
    };
    for (const Case& c : cases) {
        // July 7 is a marker no case uses: finding it afterwards shows that a failed parse leaves
        // the caller's date untouched.
        Calendar::Date date { 7, 7 };
        EXPECT_EQ(Calendar::parse(c.text, date), c.read) << c.text;
        EXPECT_EQ(date, (c.read ? Calendar::Date { c.month, c.day } : Calendar::Date { 7, 7 })) << c.text;
    }
    EXPECT_EQ(Calendar::format({ 3, 5 }), "03-05");
}

// A pinned date wins; without one the environment value the pinning process handed down, and a value that is no
// day of the year leaves the system date with a warning.
class CalendarLogTest : public TempFolderTest { };

TEST_F(CalendarLogTest, TodayIsThePinnedDayThenTheInheritedOneThenTheSystemDate)
{
    Calendar::pin({ 12, 25 });
    EXPECT_EQ(Calendar::today(), (Calendar::Date { 12, 25 }));
    ASSERT_NE(std::getenv("TARNVEL_DATE"), nullptr);
    EXPECT_STREQ(std::getenv("TARNVEL_DATE"), "12-25") << "the programs this one starts go by it too";

    Calendar::unpin();
    EXPECT_EQ(std::getenv("TARNVEL_DATE"), nullptr);
    EXPECT_EQ(Calendar::today(), Calendar::systemDateUtc());
    setenv("TARNVEL_DATE", "1-2", 1);
    EXPECT_EQ(Calendar::today(), (Calendar::Date { 1, 2 }));

    // The month comes first, so 31 is read as a month and refused.
    setenv("TARNVEL_DATE", "31-12", 1);
    EXPECT_EQ(Calendar::today(), Calendar::systemDateUtc());
    // The repeated call shows that the warning is logged on each reading, hence the two lines
    // counted below.
    EXPECT_EQ(Calendar::today(), Calendar::systemDateUtc());
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("is not a day of the year") != std::string::npos; }),
        2);
    unsetenv("TARNVEL_DATE");
}

} // namespace
