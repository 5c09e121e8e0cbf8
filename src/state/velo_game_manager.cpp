/*
 * Keeps two kinds of time record in the preference store: the day of the last daily gift, as a
 * local date text, and the moment of the last free spin, as a UTC file time. The gift check
 * compares local midnights, while the spin check subtracts moments taken from the services clock.
 * Both recover from missing or unreadable text by writing a new starting value. The spin stamp is
 * also held in memory, and StoreSpinStamp keeps the two copies equal.
 */
#include "state/velo_game_manager.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "platform/services.h"

namespace td {

// These values repeat the initialisers in the header, so a default changed in one place has to
// change in the other.
TD_STATIC_RESET([] {
    VeloGameManager::SoundOff = false;
    VeloGameManager::BatterySave = false;
    VeloGameManager::Vibrate = true;
    VeloGameManager::localNow = [] { return std::chrono::system_clock::now(); };
});

namespace {

constexpr int64_t kFileTimeAtUnixEpoch = 116444736000000000LL;

platform::PreferenceStore* Prefs() { return platform::Services::Current().preferences.get(); }

}  // namespace

DateTime VeloGameManager::LocalMidnight(DateTime t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // With -1, mktime works out itself whether daylight saving holds at midnight, which can differ
    // from the state at `t` on a changeover day.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string VeloGameManager::FormatShortDate(DateTime t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    return text;
}

std::optional<DateTime> VeloGameManager::ParseShortDate(const std::string& text) {
    int y = 0, m = 0, d = 0, used = 0;
    // %n stores how many characters were read and does not add to the result of 3. Comparing it
    // with the length rejects trailing text, such as "01/05/2024x".
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d%n", &m, &d, &y, &used) != 3 || size_t(used) != text.size())
        return std::nullopt;
    // The clock counts nanoseconds and holds dates up to 2262; later years cannot be a real claim.
    if (y < 1970 || y > 2200 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    std::tm local{};
    local.tm_year = y - 1900;
    local.tm_mon = m - 1;
    local.tm_mday = d;
    local.tm_isdst = -1;
    std::time_t secs = std::mktime(&local);
    // mktime rolls an impossible day into the next month: 02/31/2023 becomes 3 March, and the
    // changed tm_mday gives it away.
    if (secs == -1 || local.tm_mday != d) return std::nullopt;  // 31 February and the like
    return std::chrono::system_clock::from_time_t(secs);
}

int64_t VeloGameManager::ToFileTimeUtc(DateTime t) {
    // TimeSpan ticks are already 100 nanoseconds long, so only the epoch has to be shifted;
    // anything finer than a tick is dropped.
    return std::chrono::duration_cast<TimeSpan>(t.time_since_epoch()).count() + kFileTimeAtUnixEpoch;
}

DateTime VeloGameManager::FromFileTimeUtc(int64_t fileTime) {
    return DateTime(std::chrono::duration_cast<DateTime::duration>(TimeSpan(fileTime - kFileTimeAtUnixEpoch)));
}

bool VeloGameManager::IsFileTimeInReach(const std::string& text) {
    int64_t fileTime = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fileTime);
    // 9e18 nanoseconds is just under the int64 limit of about 9.22e18. Divided by 100 it gives
    // 9e16 ticks, so a stamp within this reach can be turned back into nanoseconds without
    // overflow.
    constexpr int64_t kReach = 9000000000000000000LL / 100;
    return ec == std::errc() && end == text.data() + text.size() && fileTime > kFileTimeAtUnixEpoch - kReach &&
           fileTime < kFileTimeAtUnixEpoch + kReach;
}

bool VeloGameManager::CheckDailyGift() {
    if (showDailyLogin) return false;
    // Set whatever the answer is, so a first ask on a day without a gift uses up this object's
    // later asks too.
    showDailyLogin = true;
    return IsDailyGiftDue();
}

bool VeloGameManager::IsDailyGiftDue() {
    platform::PreferenceStore* prefs = Prefs();
    if (!prefs) return false;
    DateTime now = localNow();
    std::string stored = prefs->GetString("GetDailyGiftDay", "");
    std::optional<DateTime> day = stored.empty() ? std::nullopt : ParseShortDate(stored);
    if (!day) {
        // Never claimed (or the stored day cannot be read): yesterday, so the gift is due today.
        if (!stored.empty()) Debug::LogWarning(Concat("the stored daily-gift day '", stored, "' is not a date; starting over"));
        // Twelve hours before midnight falls within yesterday even when that day had 23 or 25
        // hours. From midnight on 10 March it reaches midday on the 9th, and the outer call takes
        // that back to the 9th's midnight.
        DateTime yesterday = LocalMidnight(LocalMidnight(now) - std::chrono::hours(12));
        prefs->SetString("GetDailyGiftDay", FormatShortDate(yesterday));
        prefs->Save();
        day = yesterday;
    }
    // Calendar dates, not days of the month: a claim on the 5th makes the 5th of a later month
    // due too, and a clock set back gives nothing until the stored day has passed.
    return LocalMidnight(now) > LocalMidnight(*day);
}

DateTime VeloGameManager::getNowTime() {
    try {
        // A missing or throwing services clock falls through to the system clock, so callers get a
        // time either way.
        if (auto& clock = platform::Services::Current().clock) return clock->UtcNow();
    } catch (...) {
    }
    return std::chrono::system_clock::now();
}

void VeloGameManager::StoreSpinStamp(const std::string& text) {
    if (platform::PreferenceStore* prefs = Prefs()) {
        prefs->SetString("LastFreeSpinDate", text);
        prefs->Save();
    }
    // Updated even without a preference store, so the spin timing still works for the life of this
    // object.
    lastFreeSpinDate = text;
}

void VeloGameManager::SetLastFreeSpinDateAsNow() {
    platform::PreferenceStore* prefs = Prefs();
    if (prefs) {
        std::string countText = prefs->GetString("TotalSpinsCount", "0");
        long long count = 0;
        auto [end, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
        // Text that is not wholly a number counts as zero: "7x" is followed by "1", not "8".
        if (ec != std::errc() || end != countText.data() + countText.size()) count = 0;
        prefs->SetString("TotalSpinsCount", std::to_string(count + 1));
    }
    StoreSpinStamp(std::to_string(ToFileTimeUtc(getNowTime())));
}

TimeSpan VeloGameManager::GetTimeToLastSpin() {
    // "NULLDATE" means the store has not been read yet. After the first call the copy in memory is
    // used.
    if (lastFreeSpinDate == "NULLDATE") {
        platform::PreferenceStore* prefs = Prefs();
        lastFreeSpinDate = prefs ? prefs->GetString("LastFreeSpinDate", "") : "";
    }
    if (lastFreeSpinDate.empty()) {
        // With no stamp the wait starts now, and this call also raises TotalSpinsCount by one.
        SetLastFreeSpinDateAsNow();
        return TimeSpan::zero();
    }
    // A stamp outside what the clock can hold (before 1678 or after 2261) reads like a broken one.
    if (!IsFileTimeInReach(lastFreeSpinDate)) {
        SetLastFreeSpinDateAsNow();
        // Only this call reports 359 minutes; the stamp has just been renewed, so the next one
        // measures from now.
        return std::chrono::minutes(359);
    }
    int64_t fileTime = 0;
    std::from_chars(lastFreeSpinDate.data(), lastFreeSpinDate.data() + lastFreeSpinDate.size(), fileTime);
    return ClampTimeSpan(std::chrono::duration_cast<TimeSpan>(getNowTime() - FromFileTimeUtc(fileTime)));
}

TimeSpan VeloGameManager::ClampTimeSpan(TimeSpan t) {
    // A lag of up to one second is passed through, so callers can receive a slightly negative
    // span: -0.5 s is returned as it is, -2 s restarts the stamp.
    if (t >= -std::chrono::seconds(1)) return t;
    // The clock went back: restart the stamp from now without counting a spin.
    StoreSpinStamp(std::to_string(ToFileTimeUtc(getNowTime())));
    return TimeSpan::zero();
}

}  // namespace td
