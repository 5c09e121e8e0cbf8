// Dates and times the profile stores: the trusted "now", the device's calendar days, the short
// date of the daily gift ("MM/dd/yyyy") and the file time of the free spin.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace td {

// A span of time in 100-nanosecond ticks, the unit of the stored free-spin stamp.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
using DateTime = std::chrono::system_clock::time_point;

class Calendar {
public:
    // The trusted clock's UTC time (the system's UTC clock when it has no answer), so winding the
    // device's clock gives neither a gift nor a spin.
    static DateTime TrustedNow();

    // Local midnight of the day `t` falls on, in the device's time zone.
    static DateTime LocalMidnight(DateTime t);
    // Local midnight of the calendar day after the one `t` falls on.
    static DateTime NextLocalMidnight(DateTime t);

    // The short date text kept under "GetDailyGiftDay": "MM/dd/yyyy" of a local date (the
    // invariant culture). Every date the clock can hold reads back; other text is nullopt.
    static std::string FormatShortDate(DateTime t);
    static std::optional<DateTime> ParseShortDate(const std::string& text);

    // Windows file time: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
    static int64_t ToFileTimeUtc(DateTime t);
    static DateTime FromFileTimeUtc(int64_t fileTime);
    // A decimal file time the clock can hold (1678 … 2261), as "LastFreeSpinDate" stores it.
    static bool IsFileTimeInReach(const std::string& text);
};

}  // namespace td
