// The daily gift's and the free spin's bookkeeping in the profile, on the trusted clock.
//
// The daily gift is due once per calendar day of the device: when today's local date is later
// than the stored claim day. A traveller gets at most one gift per calendar day of the device and
// loses none: flying east into a new date gives that date's gift; flying west onto a date before
// the stored claim day gives nothing until the claim day has passed. A stored day more than one
// calendar day ahead of today cannot come from a time zone (they span 26 hours) but from a clock
// that was wound forward and back: it counts as today, so the next gift is due tomorrow.
#pragma once

#include <array>
#include <string>

#include "progress/calendar.h"
#include "progress/game_config.h"

namespace td {

// What one segment of the lucky wheel pays: gold, or a treasure box (gold > 0 or box set, not both).
struct WheelSegmentReward {
    int gold = 0;
    TreasureBoxType box = TypeNull;
};

// What a wheel prize came to: the box stored in a free slot, or with every slot full its worth
// in gold (`boxAsGold`); `gold` stored on top of `goldBefore`.
struct WheelPayout {
    TreasureBoxType box = TypeNull;
    bool boxAsGold = false;
    int gold = 0, goldBefore = 0;
};

class DailyRewards {
public:
    // Whether to open the daily gift at start: true at most once per run.
    static bool CheckDailyGift();
    // Whether today's gift is still waiting, asked as often as needed (the GIFTS button). A
    // missing or unreadable stored day is set to yesterday (the gift is due).
    static bool IsDailyGiftDue();
    // Claims stored so far ("GetDailyGiftNum"), never negative.
    static int DailyGiftClaims();
    // Today's claim: the count and the day, in the caller's change (the gold goes with them).
    static void RecordDailyGiftClaim();
    // Claims today's gift: the ladder's step for the claims so far (doubled when asked), stored
    // with the claim in one save. Returns the gold paid.
    static int ClaimDailyGift(const std::array<int, 7>& ladder, bool doubled);

    // Time since the last free spin on the trusted clock. The first ask stores the first stamp
    // (counted as a spin); an unreadable stamp starts over at 359 minutes; a clock gone back
    // restarts the stamp at now without counting a spin.
    static TimeSpan TimeSinceLastSpin();
    // Spins stored so far ("TotalSpinsCount"; the first stamp counts as one).
    static long long SpinCount();
    // A spin taken now: the count and the stamp, in the caller's change (the prize goes with them).
    static void RecordSpin();
    // Stores a wheel prize, in the caller's change: a box into the first free slot, or with every
    // slot full `fullSlotsGold[box]` in gold instead, so nothing is lost. The gold is stored, not
    // shown: the wheel shows it when it stops.
    static WheelPayout PayWheelPrize(const WheelSegmentReward& prize, const std::array<int, 4>& fullSlotsGold);
};

}  // namespace td
