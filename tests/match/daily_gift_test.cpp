// The daily gift's due check and the free-spin stamp, on a clock the test sets.
#include <gtest/gtest.h>

#include "state/velo_game_manager.h"
#include "support/fake_clock.h"
#include "support/headless_world.h"

namespace td {
namespace {

using namespace std::chrono;
using testing::HeadlessWorld;

// Turns a local calendar date and hour into a time point. The tm fields count years from 1900 and
// months from 0, so December 2026 becomes 126 and 11. An isdst of -1 lets mktime work out whether
// daylight saving applies on that date.
DateTime LocalAt(int y, int m, int d, int hour) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&t));
}

// Gives each test a fresh world and manager with two separate time sources: the gift check reads
// localNow, while the spin stamp reads the fake clock.
struct GiftFixture {
    HeadlessWorld hw;
    testing::FakeClock* clock = nullptr;
    VeloGameManager* manager = nullptr;
    GiftFixture() {
        auto c = std::make_unique<testing::FakeClock>();
        // The raw pointer is taken before the move, which leaves c empty. The services own the
        // clock from then on; this pointer only lets tests set it.
        clock = c.get();
        platform::Services::Current().clock = std::move(c);
        manager = &hw.Create("manager").AddComponent<VeloGameManager>();
    }
    // localNow is static and outlives the fixture, so the time is captured by value.
    void SetNow(DateTime t) { VeloGameManager::localNow = [t] { return t; }; }
};

TEST(DailyGift, FirstLaunchStoresYesterdayAndAnswersOncePerRun) {
    GiftFixture f;
    f.SetNow(LocalAt(2026, 12, 23, 10));
    EXPECT_TRUE(f.manager->CheckDailyGift());
    EXPECT_EQ(f.hw.prefs().GetString("GetDailyGiftDay"), "12/22/2026");
    EXPECT_GE(f.hw.prefs().saveCount, 1);
    // The stored day is still yesterday, so the date alone would say the gift is due. The
    // once-per-run rule is what makes this false.
    EXPECT_FALSE(f.manager->CheckDailyGift()) << "at most once per run";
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
        // A manager answers yes only once, so each case needs its own.
        GiftFixture f;
        f.hw.prefs().SetString("GetDailyGiftDay", c.claimed);
        f.SetNow(c.now);
        EXPECT_EQ(f.manager->CheckDailyGift(), c.due) << c.claimed;
    }
}

TEST(FreeSpin, StampIsRecordedMeasuredAndGuardedAgainstClocksGoingBack) {
    GiftFixture f;
    f.clock->now = system_clock::from_time_t(1'800'000'000);
    // Without a stamp the first question records the present moment, counts one spin and answers
    // zero.
    EXPECT_EQ(f.manager->GetTimeToLastSpin(), TimeSpan::zero());
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "1");
    std::string stamp = f.hw.prefs().GetString("LastFreeSpinDate");
    EXPECT_EQ(stamp, std::to_string(VeloGameManager::ToFileTimeUtc(f.clock->now)));

    f.clock->Advance(hours(1));
    EXPECT_EQ(duration_cast<seconds>(f.manager->GetTimeToLastSpin()), hours(1));

    f.clock->Advance(-hours(3));  // the clock went back two hours before the stamp
    // One hour forward and three back leaves the clock two hours before the stamp. Instead of a
    // negative span the answer is zero, and the stamp moves to the new time.
    EXPECT_EQ(f.manager->GetTimeToLastSpin(), TimeSpan::zero());
    EXPECT_EQ(f.hw.prefs().GetString("LastFreeSpinDate"), std::to_string(VeloGameManager::ToFileTimeUtc(f.clock->now)));
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "1") << "no spin counted for the guard";

    f.manager->SetLastFreeSpinDateAsNow();
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "2");
}

TEST(FreeSpin, UnreadableStampsStartOverAt359Minutes) {
    // These are plain text, a number with trailing text, a value too large for 64 bits, and a
    // negative one that does fit in 64 bits. Unlike a missing stamp they answer 359 minutes and
    // not zero, but they also leave the count at 1.
    for (std::string bad : {"yesterday", "12x", "99999999999999999999", "-5000000000000000000"}) {
        GiftFixture f;
        f.hw.prefs().SetString("LastFreeSpinDate", bad);
        EXPECT_EQ(f.manager->GetTimeToLastSpin(), minutes(359)) << bad;
        EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "1") << bad;
    }
}

TEST(FreeSpin, FileTimeMatchesTheWindowsEpoch) {
    // A file time counts steps of 100 ns from the start of 1601 in UTC. The Unix epoch lies
    // 11,644,473,600 seconds later, which times ten million gives this number.
    EXPECT_EQ(VeloGameManager::ToFileTimeUtc(system_clock::from_time_t(0)), 116444736000000000LL);
    // 123 ms is a whole number of 100 ns steps, so the round trip must return exactly the same
    // time.
    DateTime t = system_clock::from_time_t(1'700'000'000) + milliseconds(123);
    EXPECT_EQ(VeloGameManager::FromFileTimeUtc(VeloGameManager::ToFileTimeUtc(t)), t);
}

}  // namespace
}  // namespace td
