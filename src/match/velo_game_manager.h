// The match manager's base: the game-wide sound, battery-saving and vibration flags, the match
// state and the daily-gift and free-spin bookkeeping.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

enum class E_GameState { ReadyGame = 0, RunGame = 1, PauseGame = 2, OverGame = 3 };

class VeloGameManager : public Behaviour {
public:
    static inline bool SoundOff = false;
    static inline bool BatterySave = false;
    static inline bool Vibrate = true;

    E_GameState mGameState = E_GameState::ReadyGame;

    // DelayActoin comes from Behaviour: every component carries its own copy.

private:
    // Daily-gift and free-spin bookkeeping, used by the gift and wheel panels.
    bool showDailyLogin = false;
    std::string lastFreeSpinDate = "NULLDATE";
};

}  // namespace td
