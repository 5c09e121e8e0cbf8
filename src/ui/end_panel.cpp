/*
 * Fills the result screen from a finished match's settlement and offers the way back to the menu.
 * Show picks the title, sound and reward block and writes the numbers; ButtonReset reports the
 * click and asks the game manager to reset. Nothing is calculated or paid here: the settlement
 * already holds the results.
 */
#include "ui/end_panel.h"

#include <string>

#include "engine/render/particle_system.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "match/game_manager.h"
#include "progress/match_settlement.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "ui/ui_rank_item.h"

namespace td {

namespace {

std::string KillText(int kills) { return "x" + std::to_string(kills) + " kills"; }

}  // namespace

// Gaining 120 XP and reaching level 5 gives "+120 XP  Level 5!"; without a level-up only the first
// part appears.
std::string EndPanel::ExperienceText(const MatchSettlement& result) {
    std::string text = "+" + std::to_string(result.expGained) + " XP";
    if (result.levelUp) text += "  Level " + std::to_string(result.level) + "!";
    return text;
}

namespace {

// Labels are optional, so a scene may leave some of them unset.
void SetText(UILabel* label, const std::string& text) {
    if (label) label->SetText(text);
}

const char* BoxSprite(TreasureBoxType type) {
    switch (type) {
        case TypeGreen: return "treasure_green";
        case TypePurple: return "treasure_purple";
        case TypeOrange: return "treasure_orange";
        case TypeNull: break;
    }
    return "";
}

}  // namespace

void EndPanel::Wire() {
    sound_.Take(*this);
    sdk_.Take(*this);
}

void EndPanel::Show(const MatchSettlement& result) {
    // Switches the panel on and rewinds its tweens before the contents are filled in.
    BasePanel::Show(false);

    SoundManager& sound = *sound_;
    if (result.success) {
        SetText(titleLabel, "Success!");
        if (rewardSuccessEffect) rewardSuccessEffect->Play();
        sound.Play(&SoundManager::screenWinSound);
    } else {
        SetText(titleLabel, "Fail!");
        sound.Play(&SoundManager::screenFailSound);
    }

    // The reward block follows podium, not success, which decides only the title, effect and sound
    // above. Exactly one of the two anchors is switched on.
    if (rewardSuccessAnchor) rewardSuccessAnchor->SetActive(result.podium);
    if (rewardFailAnchor) rewardFailAnchor->SetActive(!result.podium);
    if (result.podium) {
        // Slots count from 0 and ranks from 1, so slot 0 is shown as rank 1.
        for (size_t slot = 0; slot < result.places.size(); ++slot) {
            const PodiumPlace& place = result.places[slot];
            SetText(rankSuccessKillLabel[slot], KillText(place.kills));
            if (slot < rankItems.size() && rankItems[slot])
                rankItems[slot]->SetUpRankItem(int(slot) + 1, place.name, place.isPlayer);
        }
        // The icon shows the box won even when every slot was full and it could not be kept.
        if (treasureGameIcon) treasureGameIcon->SetSprite(BoxSprite(result.box));
    } else {
        SetText(rankFailIndexLabel, std::to_string(result.rank));
        SetText(rankFailNameLabel, result.playerName);
        SetText(rankFailKillLabel, KillText(result.kills));
    }
    // Both gold labels get the same amount, whichever reward block is showing.
    SetText(coinGameSuccessLabel, "+" + std::to_string(result.gold));
    SetText(coinGameFailLabel, "+" + std::to_string(result.gold));
    SetText(expLabel, ExperienceText(result));
}

void EndPanel::Hide(bool /*direct*/) { BasePanel::Hide(false); }

void EndPanel::ButtonReset() {
    // Reported before the reset, and even when no game manager is found.
    sdk_->ReportGameEvent("ClickTryAgain");
    if (GameManager* gm = Find<GameManager>(*this)) gm->GameReset();
}

}  // namespace td
