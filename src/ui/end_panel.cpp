/*
 * Settles a finished match and shows the result. Show reads the player's kills and rank from the
 * game manager, adds experience, picks the title and sound, fills either the podium or the
 * single-place view, and finally pays the gold. A podium finish also draws a treasure box, using
 * the level as it stands after the experience step. The progress goes through DataManager, the
 * gold through the game manager.
 */
#include "ui/end_panel.h"

#include <string>

#include "engine/render/particle_system.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "match/game_manager.h"
#include "progress/data_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "ui/ui_rank_item.h"
#include "vehicles/car_death_links.h"

namespace td {

namespace {

std::string KillText(int kills) { return "x" + std::to_string(kills) + " kills"; }

void SetText(UILabel* label, const std::string& text) {
    if (label) label->SetText(text);
}

}  // namespace

// Every call settles again, with experience, events, box and gold, so it belongs once at the end
// of a match.
void EndPanel::Show(bool success, bool /*direct*/) {
    BasePanel::Show(false);

    GameManager* gm = GameManager::Instance;
    // "000" is the default id of a GameCarData record and stands for the player here. Without a
    // record the kills count as 0; without a game manager the rank counts as 1.
    const GameCarData* me = gm ? gm->GetGameCarDataByID("000") : nullptr;
    const int kills = me ? me->killNum : 0;
    const int rank = gm ? gm->playerInGameRank : 1;

    SDKManager& sdk = SDKManager::Instance();
    sdk.UmengGameEvent("GameOverTotal");
    if (rank <= 3) sdk.UmengGameEvent("GameOverGrade" + std::to_string(rank));

    // At most one level per match. The threshold table ends before the top level; past its end
    // the last threshold stands, so the rest of the settlement always runs.
    int exp = DataManager::AddSaturating(DataManager::PlayerExp(), 5LL * kills);
    DataManager::SetPlayerExp(exp);
    const int level = DataManager::PlayerLevel();
    // The level's threshold is subtracted rather than the total reset, so the surplus carries
    // over. With a threshold of 100, 95 experience and 3 kills give 110, which becomes one level
    // and 10 left.
    if (level < DataManager::PlayerLevelMax && exp >= DataManager::PlayerLevelExpFor(level)) {
        DataManager::SetPlayerExp(exp - DataManager::PlayerLevelExpFor(level));
        DataManager::SetPlayerLevel(level + 1);
    }

    SoundManager* sound = SoundManager::Instance;
    // `success` decides only the title, the confetti and the sound. The rewards below go by rank,
    // so a lost match in third place still gets the podium and a box.
    if (success) {
        SetText(titleLabel, "Success!");
        if (rewardSuccessEffect) rewardSuccessEffect->Play();
        if (sound) sound->PlaySoundByType(sound->screenWinSound, 1.f);
    } else {
        SetText(titleLabel, "Fail!");
        if (sound) sound->PlaySoundByType(sound->screenFailSound, 1.f);
    }

    const std::string playerName = DataManager::PlayerName();
    int gold = 0;
    if (rank <= 3) {
        if (rewardSuccessAnchor) rewardSuccessAnchor->SetActive(true);
        if (rewardFailAnchor) rewardFailAnchor->SetActive(false);
        std::array<std::string, 3> names;
        names[size_t(rank - 1)] = playerName;
        const std::vector<std::string>* rankIds =
            OpponentRoster::current ? &OpponentRoster::current->RankIds() : nullptr;
        size_t k = 0;
        // Slots are filled from third place up to first, taking the roster's ids in order and
        // skipping the player's slot without using one. For rank 2, slot 2 takes the first id,
        // slot 1 is the player and slot 0 takes the second id.
        for (int slot = 2; slot >= 0; --slot) {
            if (slot == rank - 1) {
                names[size_t(slot)] = playerName;
                SetText(rankSuccessKillLabel[size_t(slot)], KillText(kills));
                continue;
            }
            const GameCarData* other = nullptr;
            if (rankIds && k < rankIds->size() && gm) other = gm->GetGameCarDataByID((*rankIds)[k]);
            ++k;
            // A place without a matching record shows an empty name and 0 kills.
            names[size_t(slot)] = other ? other->gameCarName : std::string();
            SetText(rankSuccessKillLabel[size_t(slot)], KillText(other ? other->killNum : 0));
        }
        for (size_t slot = 0; slot < 3; ++slot)
            if (slot < rankItems.size() && rankItems[slot])
                rankItems[slot]->SetUpRankItem(int(slot) + 1, names[slot], int(slot) == rank - 1);
        BillTreasureBox();
        // Three kills pay 30 * 3 + 50 = 140 gold on the podium and 30 * 3 + 20 = 110 below it.
        gold = 30 * kills + 50;
    } else {
        if (rewardSuccessAnchor) rewardSuccessAnchor->SetActive(false);
        if (rewardFailAnchor) rewardFailAnchor->SetActive(true);
        SetText(rankFailIndexLabel, std::to_string(rank));
        SetText(rankFailNameLabel, playerName);
        SetText(rankFailKillLabel, KillText(kills));
        gold = 30 * kills + 20;
    }

    gameGetGold = gold;
    SetText(coinGameSuccessLabel, "+" + std::to_string(gold));
    SetText(coinGameFaillabel, "+" + std::to_string(gold));
    if (gm) gm->UpdateGold(gold);
}

void EndPanel::BillTreasureBox() {
    // Without a data manager all the weight lies on green.
    std::array<float, 3> p{1.f, 0.f, 0.f};
    if (DataManager::Instance) p = DataManager::Instance->GetTreasureRandRateByLevel(DataManager::PlayerLevel());
    const float r = Random::value();
    TreasureBoxType type = TreasureBoxType::TypeOrange;
    // The rates are laid end to end and `r` falls into one of them. With 0.6, 0.3 and 0.1, a draw
    // of 0.7 passes green and lies below 0.9, so it is purple. Orange takes whatever remains, and
    // p[2] is not read.
    if (r < p[0])
        type = TreasureBoxType::TypeGreen;
    else if (r < p[0] + p[1])
        type = TreasureBoxType::TypePurple;
    if (treasureGameIcon) {
        // Indexed by the enum's number, so the order here must follow TreasureBoxType; the blank
        // entry fills index 0.
        const char* names[] = {"", "treasure_green", "treasure_purple", "treasure_orange"};
        treasureGameIcon->SetSprite(names[int(type)]);
    }
    if (DataManager::Instance) DataManager::Instance->AddPlayerTreasure(type);
}

void EndPanel::Hide(bool /*direct*/) { BasePanel::Hide(false); }

void EndPanel::ButtonReset() {
    SDKManager::Instance().UmengGameEvent("ClickTryAgain");
    if (GameManager::Instance) GameManager::Instance->GameReset();
}

}  // namespace td
