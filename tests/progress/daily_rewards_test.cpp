// The daily gift's due check and the free-spin stamp, on a trusted clock the test sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "progress/calendar.h"
#include "progress/daily_rewards.h"
#include "support/fake_clock.h"
#include "support/headless_world.h"

namespace td {
namespace {

using namespace std::chrono;
using testing::HeadlessWorld;

DateTime LocalAt(int y, int m, int d, int hour) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&t));
}

struct GiftFixture {
    HeadlessWorld hw;
    testing::FakeClock* clock = nullptr;
    GiftFixture() {
        auto c = std::make_unique<testing::FakeClock>();
        clock = c.get();
        platform::Services::Current().clock = std::move(c);
    }
    void SetNow(DateTime t) { clock->now = t; }
};

TEST(DailyGift, FirstLaunchStoresYesterdayAndAnswersOncePerRun) {
    GiftFixture f;
    f.SetNow(LocalAt(2026, 12, 23, 10));
    EXPECT_TRUE(DailyRewards::CheckDailyGift());
    EXPECT_EQ(f.hw.prefs().GetString("GetDailyGiftDay"), "12/22/2026");
    EXPECT_GE(f.hw.prefs().saveCount, 1);
    EXPECT_FALSE(DailyRewards::CheckDailyGift()) << "at most once per run";
}

TEST(DailyGift, DueWhenTodayIsALaterCalendarDateThanTheLastClaim) {
    struct Case {
        std::string claimed;
        DateTime now;
        bool due;
    } cases[] = {
        {"12/05/2026", LocalAt(2026, 12, 6, 9), true},
        {"12/05/2026", LocalAt(2026, 12, 5, 23), false},
        {"11/05/2026", LocalAt(2026, 12, 5, 9), true},    // the same day of a later month is due
        {"12/31/2025", LocalAt(2026, 1, 1, 0), true},     // across the year
        {"12/24/2026", LocalAt(2026, 12, 23, 9), false},  // a claim day in the future: nothing yet
        {"not a date", LocalAt(2026, 12, 23, 9), true},   // unreadable counts as missing
        {"2026-12-05", LocalAt(2026, 12, 5, 9), true},    // not the invariant format: missing too
        {"02/30/2026", LocalAt(2026, 12, 5, 9), true},
    };
    for (const Case& c : cases) {
        GiftFixture f;
        f.hw.prefs().SetString("GetDailyGiftDay", c.claimed);
        f.SetNow(c.now);
        EXPECT_EQ(DailyRewards::CheckDailyGift(), c.due) << c.claimed;
    }
}

TEST(FreeSpin, StampIsRecordedMeasuredAndGuardedAgainstClocksGoingBack) {
    GiftFixture f;
    f.clock->now = system_clock::from_time_t(1'800'000'000);
    EXPECT_EQ(DailyRewards::TimeSinceLastSpin(), TimeSpan::zero());
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "1");
    std::string stamp = f.hw.prefs().GetString("LastFreeSpinDate");
    EXPECT_EQ(stamp, std::to_string(Calendar::ToFileTimeUtc(f.clock->now)));

    f.clock->Advance(hours(1));
    EXPECT_EQ(duration_cast<seconds>(DailyRewards::TimeSinceLastSpin()), hours(1));

    f.clock->Advance(-hours(3));  // the clock went back two hours before the stamp
    EXPECT_EQ(DailyRewards::TimeSinceLastSpin(), TimeSpan::zero());
    EXPECT_EQ(f.hw.prefs().GetString("LastFreeSpinDate"), std::to_string(Calendar::ToFileTimeUtc(f.clock->now)));
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "1") << "no spin counted for the guard";

    DailyRewards::RecordSpin();
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "2");
}

TEST(FreeSpin, UnreadableStampsStartOverAt359Minutes) {
    for (std::string bad : {"yesterday", "12x", "99999999999999999999", "-5000000000000000000"}) {
        GiftFixture f;
        f.hw.prefs().SetString("LastFreeSpinDate", bad);
        EXPECT_EQ(DailyRewards::TimeSinceLastSpin(), minutes(359)) << bad;
        EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "1") << bad;
    }
}

TEST(FreeSpin, FileTimeMatchesTheWindowsEpoch) {
    EXPECT_EQ(Calendar::ToFileTimeUtc(system_clock::from_time_t(0)), 116444736000000000LL);
    DateTime t = system_clock::from_time_t(1'700'000'000) + milliseconds(123);
    EXPECT_EQ(Calendar::FromFileTimeUtc(Calendar::ToFileTimeUtc(t)), t);
}


// The device's time zone for one test, as a POSIX rule (no zone files needed).
struct TimeZone {
    std::string before;
    bool had = false;
    explicit TimeZone(const char* rule) {
        if (const char* tz = std::getenv("TZ")) before = tz, had = true;
        Use(rule);
    }
    static void Use(const char* rule) {
        setenv("TZ", rule, 1);
        tzset();
    }
    ~TimeZone() {
        if (had)
            setenv("TZ", before.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

TEST(DailyGift, FollowsTheTrustedClockNotTheDevicesClock) {
    // The trusted clock says 2031; the device's own clock (now, whatever it is) plays no part.
    GiftFixture f;
    f.SetNow(LocalAt(2031, 3, 10, 12));
    f.hw.prefs().SetString("GetDailyGiftDay", "03/10/2031");
    EXPECT_FALSE(DailyRewards::IsDailyGiftDue());
    f.clock->Advance(hours(24));
    EXPECT_TRUE(DailyRewards::IsDailyGiftDue());
    DailyRewards::RecordDailyGiftClaim();
    EXPECT_EQ(f.hw.prefs().GetString("GetDailyGiftDay"), "03/11/2031");
    EXPECT_EQ(f.hw.prefs().GetInt("GetDailyGiftNum"), 1);
    EXPECT_FALSE(DailyRewards::IsDailyGiftDue());
}

TEST(DailyGift, AStoredDayFurtherAheadThanAnyTimeZoneCountsAsToday) {
    struct Case {
        const char* stored;
        bool dueToday;
        const char* storedAfter;
    } cases[] = {
        {"06/02/2027", false, "06/02/2027"},  // one day ahead: a claim further east, kept
        {"06/03/2027", false, "06/01/2027"},  // two days ahead: a clock wound forward once
        {"01/01/2199", false, "06/01/2027"},  // the player shut out until 2199 before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GiftFixture f;
        f.SetNow(LocalAt(2027, 6, 1, 15));
        f.hw.prefs().SetString("GetDailyGiftDay", c.stored);
        EXPECT_EQ(DailyRewards::IsDailyGiftDue(), c.dueToday);
        EXPECT_EQ(f.hw.prefs().GetString("GetDailyGiftDay"), c.storedAfter);
        // Never locked out: within two days the gift is due again.
        f.clock->Advance(hours(48));
        EXPECT_TRUE(DailyRewards::IsDailyGiftDue());
    }
}

TEST(DailyGift, TheStoredDateReadsBackForEveryDayTheClockHolds) {
    // Every day from 1678 to 2262, in a zone west and a zone east of Greenwich.
    for (const char* zone : {"HST10", "LINT-14"}) {
        TimeZone tz(zone);
        const DateTime first = Calendar::NextLocalMidnight(DateTime::min() + hours(48));
        const DateTime last = DateTime::max() - hours(48);
        int days = 0, wrong = 0;
        for (DateTime day = first; day < last; day = Calendar::NextLocalMidnight(day), ++days) {
            const std::string text = Calendar::FormatShortDate(day + hours(13));
            const std::optional<DateTime> back = Calendar::ParseShortDate(text);
            if (!back || *back != day) {
                if (++wrong < 5) ADD_FAILURE() << zone << ": " << text << " does not read back";
            }
        }
        EXPECT_GT(days, 213000) << zone;
        EXPECT_EQ(wrong, 0) << zone;
    }
    // Past the clock's reach, and dates that are no dates, read as nothing.
    for (const char* bad : {"04/12/2262", "01/01/9999", "09/01/1677", "02/29/2027", "13/01/2027", "1/1/2027x"})
        EXPECT_FALSE(Calendar::ParseShortDate(bad).has_value()) << bad;
}

TEST(DailyGift, ATravellerGetsAtMostOneGiftPerCalendarDayAndLosesNone) {
    GiftFixture f;
    TimeZone tz("HST10");  // UTC-10
    f.SetNow(LocalAt(2027, 1, 5, 20));  // 20:00 on the 5th in Honolulu
    f.hw.prefs().SetString("GetDailyGiftDay", "01/04/2027");
    ASSERT_TRUE(DailyRewards::IsDailyGiftDue());
    DailyRewards::RecordDailyGiftClaim();
    EXPECT_EQ(f.hw.prefs().GetString("GetDailyGiftDay"), "01/05/2027");

    // Straight on to Kiribati (UTC+14): the same moment is 20:00 on the 6th there, a new day.
    TimeZone::Use("LINT-14");
    ASSERT_TRUE(DailyRewards::IsDailyGiftDue()) << "a new calendar day of the device";
    DailyRewards::RecordDailyGiftClaim();
    EXPECT_FALSE(DailyRewards::IsDailyGiftDue()) << "one gift for the 6th";

    // Back to Honolulu: the 5th again, and the 6th already claimed. Nothing until the 7th.
    TimeZone::Use("HST10");
    EXPECT_FALSE(DailyRewards::IsDailyGiftDue());
    EXPECT_EQ(f.hw.prefs().GetString("GetDailyGiftDay"), "01/06/2027") << "kept, not moved back";
    f.clock->Advance(hours(24));  // the 6th in Honolulu
    EXPECT_FALSE(DailyRewards::IsDailyGiftDue());
    f.clock->Advance(hours(24));  // the 7th
    EXPECT_TRUE(DailyRewards::IsDailyGiftDue());
    EXPECT_EQ(f.hw.prefs().GetInt("GetDailyGiftNum"), 2);
}

}  // namespace
}  // namespace td
