/*
 * Works out what a finished match pays and writes it to the profile. ReadProfileBefore takes a
 * snapshot, SettleMatch computes new totals from it and the outcome, and CommitSettlement stores
 * them. Experience and gold are written as totals based on the snapshot, so a change made to
 * either between snapshot and commit would be overwritten.
 */
#include "progress/match_settlement.h"

#include "progress/catalogue.h"
#include "progress/data_manager.h"

namespace td {

// The odds are laid end to end: with 0.5 and 0.3, a draw of 0.6 is purple and 0.8 or more is
// orange. The third entry is not read.
TreasureBoxType BoxForDraw(const std::array<float, 3>& odds, float draw) {
    if (draw < odds[0]) return TypeGreen;
    if (draw < odds[0] + odds[1]) return TypePurple;
    return TypeOrange;
}

MatchSettlement SettleMatch(const MatchOutcome& outcome, const ProfileBefore& before,
                            const std::function<float()>& boxDraw) {
    MatchSettlement s;
    s.settled = true;
    s.success = outcome.success;
    s.rank = outcome.rank;
    s.kills = outcome.kills;
    s.playerName = outcome.playerName;
    s.levelBefore = s.level = before.level;
    s.expBefore = before.exp;
    s.goldBefore = before.gold;

    // The gain is the difference after saturation, so adding it back cannot overflow; the long
    // long cast protects the product.
    s.expGained = DataManager::AddSaturating(before.exp, (long long)kExpPerKill * outcome.kills) - before.exp;
    s.exp = before.exp + s.expGained;
    // A single test, not a loop: experience left over after one level stays in `exp`, even if it
    // reaches the next threshold.
    if (s.level < Catalogue::PlayerLevelMax && s.exp >= Catalogue::PlayerLevelExpFor(s.level)) {
        s.exp -= Catalogue::PlayerLevelExpFor(s.level);
        s.level += 1;
        s.levelUp = true;
    }

    s.podium = outcome.rank >= 1 && outcome.rank <= kPodiumPlaces;
    const long long base = s.podium ? kPodiumGoldBase : kOtherGoldBase;
    // Four kills on the podium pay 4 * 30 + 50 = 170, less if the total saturates.
    s.gold = DataManager::AddSaturating(before.gold, (long long)kGoldPerKill * outcome.kills + base) - before.gold;
    if (!s.podium) return s;

    // The player's place, then the others from the lowest free place up.
    const size_t mine = size_t(outcome.rank - 1);
    s.places[mine] = {outcome.playerName, outcome.kills, true};
    size_t k = 0;
    // For rank 2, others[0] goes to third place and others[1] to first.
    for (size_t slot = kPodiumPlaces; slot-- > 0;)
        if (slot != mine) s.places[slot] = outcome.others[k++];

    s.box = BoxForDraw(Catalogue::GetTreasureRandRateByLevel(s.level), boxDraw ? boxDraw() : 0.f);
    // A slot value of 0 or less counts as free.
    for (int slot : before.boxSlots) s.boxStored = s.boxStored || slot <= 0;
    return s;
}

ProfileBefore ReadProfileBefore() {
    ProfileBefore b;
    b.level = DataManager::PlayerLevel();
    b.exp = DataManager::PlayerExp();
    b.gold = DataManager::Gold();
    b.boxSlots = DataManager::GetPlayerTreasures();
    return b;
}

void CommitSettlement(const MatchSettlement& s) {
    // An unsettled record holds only defaults, which would overwrite the player's experience and
    // gold.
    if (!s.settled) return;
    // Stays in scope across all the writes below, so that they go out in one save.
    ProfileChange change;
    DataManager::SetPlayerExp(s.exp);
    if (s.level != s.levelBefore) DataManager::SetPlayerLevel(s.level);
    if (s.box != TypeNull) DataManager::AddPlayerTreasure(s.box);
    DataManager::SetGold(DataManager::AddSaturating(s.goldBefore, s.gold));
    // A match that ran to its result has shown the first-match hint if it was still due.
    const int hints = DataManager::MatchHintsShown();
    if (hints < DataManager::FirstMatchHintMatches) DataManager::SetMatchHintsShown(hints + 1);
}

}  // namespace td
