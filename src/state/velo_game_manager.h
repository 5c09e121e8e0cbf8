// The match manager's base: the game-wide sound, battery-saving and vibration flags, the match
// state and the daily-gift and free-spin bookkeeping.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <functional>

#include "engine/core/engine.h"

namespace td {

enum class E_GameState { ReadyGame = 0, RunGame = 1, PauseGame = 2, OverGame = 3 };

// A span of time in 100-nanosecond ticks, the unit of the stored free-spin stamp.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
using DateTime = std::chrono::system_clock::time_point;

class VeloGameManager : public Behaviour {
public:
    static inline bool SoundOff = false;
    static inline bool BatterySave = false;
    static inline bool Vibrate = true;

    E_GameState mGameState = E_GameState::ReadyGame;

    // DelayActoin comes from Behaviour: every component carries its own copy.

    // Daily gift and free spins.
    bool CheckDailyGift();
    // Whether today's gift is still waiting, asked as often as needed (the battle view's GIFTS
    // button); CheckDailyGift answers true only once per run.
    bool IsDailyGiftDue();
    TimeSpan GetTimeToLastSpin();
    void SetLastFreeSpinDateAsNow();
    DateTime getNowTime();
    TimeSpan ClampTimeSpan(TimeSpan t);

    // The short date text kept under "GetDailyGiftDay": "MM/dd/yyyy" of a local date (the
    // invariant culture); text that does not parse counts as missing.
    static std::string FormatShortDate(DateTime localMidnight);
    static std::optional<DateTime> ParseShortDate(const std::string& text);
    // Local midnight of the day `t` falls on, in the device's time zone.
    static DateTime LocalMidnight(DateTime t);
    // Windows file time: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
    static int64_t ToFileTimeUtc(DateTime t);
    static DateTime FromFileTimeUtc(int64_t fileTime);
    // A decimal file time the clock can hold (1678 … 2261), as "LastFreeSpinDate" stores it.
    static bool IsFileTimeInReach(const std::string& text);

    // The device's local clock, replaceable by tests.
    static inline std::function<DateTime()> localNow = [] { return std::chrono::system_clock::now(); };

private:
    void StoreSpinStamp(const std::string& text);

    // Daily-gift and free-spin bookkeeping, used by the gift and wheel panels.
    bool showDailyLogin = false;
    std::string lastFreeSpinDate = "NULLDATE";
};

}  // namespace td
