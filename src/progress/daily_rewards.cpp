#include "progress/daily_rewards.h"

#include <charconv>

#include "engine/core/engine.h"
#include "progress/data_manager.h"

namespace td {

namespace {

bool dailyGiftAsked = false;

void StoreSpinStamp(DateTime at) { DataManager::StoreString("LastFreeSpinDate", std::to_string(Calendar::ToFileTimeUtc(at))); }

}  // namespace

TD_STATIC_RESET([] { dailyGiftAsked = false; });

bool DailyRewards::CheckDailyGift() {
    if (dailyGiftAsked) return false;
    dailyGiftAsked = true;
    return IsDailyGiftDue();
}

bool DailyRewards::IsDailyGiftDue() {
    const DateTime today = Calendar::LocalMidnight(Calendar::TrustedNow());
    const std::string stored = DataManager::StoredString("GetDailyGiftDay", "");
    std::optional<DateTime> day = stored.empty() ? std::nullopt : Calendar::ParseShortDate(stored);
    if (!day) {
        // Never claimed (or the stored day cannot be read): yesterday, so the gift is due today.
        if (!stored.empty()) Debug::LogWarning(Concat("the stored daily-gift day '", stored, "' is not a date; starting over"));
        const DateTime yesterday = Calendar::LocalMidnight(today - std::chrono::hours(12));
        DataManager::StoreString("GetDailyGiftDay", Calendar::FormatShortDate(yesterday));
        return true;
    }
    if (*day > Calendar::NextLocalMidnight(today)) {
        // Further ahead than any time zone: a clock wound forward once. Today stands in for it.
        Debug::LogWarning(Concat("the stored daily-gift day ", stored, " lies in the future; counting it as today"));
        DataManager::StoreString("GetDailyGiftDay", Calendar::FormatShortDate(today));
        return false;
    }
    // Calendar dates, not days of the month: a claim on the 5th makes the 5th of a later month
    // due too, and a claim day ahead (a time zone further east) gives nothing until it passed.
    return today > *day;
}

int DailyRewards::DailyGiftClaims() { return std::max(0, DataManager::StoredInt("GetDailyGiftNum", 0)); }

void DailyRewards::RecordDailyGiftClaim() {
    ProfileChange change;
    // The stored value counts every claim and never wraps; the ladder step is its remainder.
    DataManager::StoreInt("GetDailyGiftNum", DataManager::AddSaturating(DailyGiftClaims(), 1));
    DataManager::StoreString("GetDailyGiftDay", Calendar::FormatShortDate(Calendar::TrustedNow()));
}

int DailyRewards::ClaimDailyGift(const std::array<int, 7>& ladder, bool doubled) {
    const int gold = ladder[size_t(DailyGiftClaims() % 7)] * (doubled ? 2 : 1);
    ProfileChange change;  // the gold, the count and the day
    DataManager::AddGold(gold);
    RecordDailyGiftClaim();
    return gold;
}

WheelPayout DailyRewards::PayWheelPrize(const WheelSegmentReward& prize, const std::array<int, 4>& fullSlotsGold) {
    WheelPayout out;
    int gold = prize.gold;
    if (prize.box != TypeNull) {
        if (DataManager::HasFreeTreasureSlot()) {
            DataManager::AddPlayerTreasure(prize.box);
            out.box = prize.box;
        } else {
            out.boxAsGold = true;
            gold = prize.box > TypeNull && size_t(prize.box) < fullSlotsGold.size() ? fullSlotsGold[size_t(prize.box)] : 0;
        }
    }
    if (gold > 0) {
        out.goldBefore = DataManager::Gold();
        out.gold = gold;
        DataManager::SetGold(DataManager::AddSaturating(out.goldBefore, gold));
    }
    return out;
}

long long DailyRewards::SpinCount() {
    const std::string text = DataManager::StoredString("TotalSpinsCount", "0");
    long long count = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    return ec == std::errc() && end == text.data() + text.size() && count > 0 ? count : 0;
}

void DailyRewards::RecordSpin() {
    ProfileChange change;
    DataManager::StoreString("TotalSpinsCount", std::to_string(SpinCount() + 1));
    StoreSpinStamp(Calendar::TrustedNow());
}

TimeSpan DailyRewards::TimeSinceLastSpin() {
    const std::string stamp = DataManager::StoredString("LastFreeSpinDate", "");
    if (stamp.empty()) {
        RecordSpin();
        return TimeSpan::zero();
    }
    // A stamp outside what the clock can hold (before 1678 or after 2261) reads like a broken one.
    if (!Calendar::IsFileTimeInReach(stamp)) {
        RecordSpin();
        return std::chrono::minutes(359);
    }
    int64_t fileTime = 0;
    std::from_chars(stamp.data(), stamp.data() + stamp.size(), fileTime);
    const DateTime now = Calendar::TrustedNow();
    const TimeSpan since = std::chrono::duration_cast<TimeSpan>(now - Calendar::FromFileTimeUtc(fileTime));
    if (since >= -std::chrono::seconds(1)) return since;
    // The clock went back: restart the stamp from now without counting a spin.
    StoreSpinStamp(now);
    return TimeSpan::zero();
}

}  // namespace td
