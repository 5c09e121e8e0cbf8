/*
 * Turns clock times into local calendar days, short date texts and file times, and back. The
 * local-day functions break a time into fields with LocalTm, change the fields and rebuild it
 * through FromLocal, which gives nullopt for what the clock cannot hold. Each caller picks its own
 * answer to that nullopt.
 */
#include "progress/calendar.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "platform/services.h"

namespace td {

namespace {

constexpr int64_t kFileTimeAtUnixEpoch = 116444736000000000LL;

// The seconds the clock can hold, either side of 1970.
constexpr long long kEarliestSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(DateTime::min().time_since_epoch()).count() + 1;
constexpr long long kLatestSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(DateTime::max().time_since_epoch()).count() - 1;

std::tm LocalTm(DateTime t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    return local;
}

// mktime's answer as a clock time, or nullopt when the clock cannot hold it.
std::optional<DateTime> FromLocal(std::tm local) {
    // Lets mktime work out daylight saving for the new fields; a flag carried over from another
    // hour of a changeover day could shift the result by an hour.
    local.tm_isdst = -1;
    const std::time_t secs = std::mktime(&local);
    // -1 is mktime's error value, so the one real second before 1970 UTC is refused with it.
    if (secs == -1 || (long long)secs < kEarliestSeconds || (long long)secs > kLatestSeconds) return std::nullopt;
    return std::chrono::system_clock::from_time_t(secs);
}

}  // namespace

DateTime Calendar::TrustedNow() {
    try {
        if (auto& clock = platform::Services::Current().clock) return clock->UtcNow();
    } catch (...) {
    }
    // Reached when no clock is installed or when asking it throws.
    return std::chrono::system_clock::now();
}

DateTime Calendar::LocalMidnight(DateTime t) {
    std::tm local = LocalTm(t);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    return FromLocal(local).value_or(t);
}

DateTime Calendar::NextLocalMidnight(DateTime t) {
    std::tm local = LocalTm(t);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // mktime carries day 32 into the next month. Adding 24 hours instead would miss midnight on
    // days of 23 or 25 hours.
    local.tm_mday += 1;
    return FromLocal(local).value_or(DateTime::max());
}

std::string Calendar::FormatShortDate(DateTime t) {
    const std::tm local = LocalTm(t);
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    return text;
}

std::optional<DateTime> Calendar::ParseShortDate(const std::string& text) {
    int y = 0, m = 0, d = 0, used = 0;
    // %n stores how many characters were consumed, so trailing text is refused: "01/02/2024x" uses
    // 10 of its 11.
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d%n", &m, &d, &y, &used) != 3 || size_t(used) != text.size())
        return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    std::tm local{};
    local.tm_year = y - 1900;
    local.tm_mon = m - 1;
    local.tm_mday = d;
    std::optional<DateTime> day = FromLocal(local);
    // 31 February and the like roll over into the next month: not a date.
    if (!day || LocalTm(*day).tm_mday != d) return std::nullopt;
    return day;
}

int64_t Calendar::ToFileTimeUtc(DateTime t) {
    return std::chrono::duration_cast<TimeSpan>(t.time_since_epoch()).count() + kFileTimeAtUnixEpoch;
}

DateTime Calendar::FromFileTimeUtc(int64_t fileTime) {
    // Where the clock counts nanoseconds, each tick is multiplied by 100, which overflows for
    // far-off values; test stored text with IsFileTimeInReach first.
    return DateTime(std::chrono::duration_cast<DateTime::duration>(TimeSpan(fileTime - kFileTimeAtUnixEpoch)));
}

bool Calendar::IsFileTimeInReach(const std::string& text) {
    int64_t fileTime = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fileTime);
    // The reach in ticks either side of 1970: 9e18 nanoseconds, just under the int64_t limit of
    // about 9.22e18, divided by 100.
    constexpr int64_t kReach = 9000000000000000000LL / 100;
    return ec == std::errc() && end == text.data() + text.size() && fileTime > kFileTimeAtUnixEpoch - kReach &&
           fileTime < kFileTimeAtUnixEpoch + kReach;
}

}  // namespace td
