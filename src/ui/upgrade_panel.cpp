/*
 * Restarts the match from the offer panel, either directly or with the offered car selected.
 */
#include "ui/upgrade_panel.h"

#include "match/game_manager.h"
#include "progress/data_manager.h"

namespace td {

void UpgradePanel::ButtonRestart() {
    Hide(false);
    if (GameManager* gm = Find<GameManager>(*this)) gm->GameReset();
}

void UpgradePanel::PlayAdsSuccess() {
    // Nothing offered, nothing given.
    if (!purchaseChar || purchaseCarId.empty()) return;
    // The car is selected at once, ahead of the reset 0.3 seconds later.
    DataManager::SetCurrentPlayerId(purchaseCarId);
    DelayAction(0.3f, [this] {
        Hide(false);
        if (GameManager* gm = Find<GameManager>(*this)) gm->GameReset();
    });
}

}  // namespace td
