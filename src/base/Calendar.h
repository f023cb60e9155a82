#pragma once

#include <string>
#include <string_view>

// The day the game goes by (the start camp's winter feel reads it). It is today's date in UTC from the system
// clock unless a date is pinned: the tools' "--date MM-DD" switch and the test programs pin one, so that a run
// from a seed comes out the same on any day. A pinned date reaches the programs this process starts through the
// environment value TARNVEL_DATE ("MM-DD"), which a process that pinned nothing goes by in its turn.
class Calendar {
public:
    // A calendar day: month 1 to 12, day of the month 1 to 31.
    struct Date {
        int month = 1;
        int day = 1;
        bool operator==(const Date&) const = default;
    };

    // The pinned date; else TARNVEL_DATE when it holds a day of the year (a WARNING names a value that does
    // not); else the system date.
    static Date today();
    // Today's date in UTC from the system clock.
    static Date systemDateUtc();
    // Pins the date for this process and the programs it starts.
    static void pin(Date date);
    // Goes back to the system date (and clears TARNVEL_DATE).
    static void unpin();
    // Reads "MM-DD" (one or two digits each) naming a day that some year has (29 February included); false
    // otherwise, leaving date unchanged.
    static bool parse(std::string_view text, Date& date);
    // "MM-DD" with two digits each.
    static std::string format(Date date);
};
