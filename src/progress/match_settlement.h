// What a match pays the player, worked out once when the match ends and committed to the profile
// in one save. The result screen, the HUD and the headless report only read it.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "progress/game_config.h"

namespace td {

// Experience per kill, and the gold of a finish: per kill plus a base for the podium or not.
inline constexpr int kExpPerKill = 5;
inline constexpr int kGoldPerKill = 30;
inline constexpr int kPodiumGoldBase = 50;
inline constexpr int kOtherGoldBase = 20;
// Ranks 1 … this finish on the podium and win a box.
inline constexpr int kPodiumPlaces = 3;

// One podium row as the result screen lists it.
struct PodiumPlace {
    std::string name;
    int kills = 0;
    bool isPlayer = false;
};

// What the match ended as (read from the match state) and what the profile held before it.
struct MatchOutcome {
    bool success = false;
    int rank = 1;
    int kills = 0;
    std::string playerName;
    // The computer cars of the podium places the player did not take, lowest free place first.
    std::array<PodiumPlace, kPodiumPlaces - 1> others{};
};

struct MatchSettlement {
    bool settled = false;  // false until a match has ended
    bool success = false;
    int rank = 1;
    int kills = 0;
    std::string playerName;
    int expGained = 0;
    bool levelUp = false;
    int levelBefore = 1, level = 1;
    int expBefore = 0, exp = 0;
    int goldBefore = 0, gold = 0;  // gold: what the match paid
    bool podium = false;
    // Podium finishes only: the box won, and whether a slot was free to keep it.
    TreasureBoxType box = TypeNull;
    bool boxStored = false;
    // Places 1, 2, 3 (podium finishes only).
    std::array<PodiumPlace, kPodiumPlaces> places{};
};

// The profile as the match found it.
struct ProfileBefore {
    int level = 1;
    int exp = 0;
    int gold = 0;
    std::array<int, 4> boxSlots{};
};

// The settlement of `outcome` against `before`: experience, at most one level per match (past
// the end of the threshold table the last threshold stands), gold, and for a podium finish a box
// picked by `boxDraw()` (a draw in 0 … 1, asked once and only then) with the odds of the level
// after the match. Changes nothing.
MatchSettlement SettleMatch(const MatchOutcome& outcome, const ProfileBefore& before,
                            const std::function<float()>& boxDraw);

// The box a draw picks with the green and purple odds `odds`.
TreasureBoxType BoxForDraw(const std::array<float, 3>& odds, float draw);

// The profile as it is now, and the settlement written to it in one save.
ProfileBefore ReadProfileBefore();
void CommitSettlement(const MatchSettlement& settlement);

}  // namespace td
