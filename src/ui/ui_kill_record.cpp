/*
 * Runs a kill line through a cycle: ShowRecordMsg fills it and starts the timer, HideRecordMsg
 * starts the slide, and OnHideResult hands the line to the HUD or destroys it. Park undoes the
 * slide so the object can be shown again.
 */
#include "ui/ui_kill_record.h"

#include <algorithm>

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_tweener.h"
#include "match/game_manager.h"
#include "ui/game_panel.h"

namespace td {

void UIKillRecord::ShowRecordMsg(const std::string& killerName, const std::string& killedName, bool anim) {
    gameObject().SetActive(true);
    isShowing = true;
    if (anim && tweenScale) {
        tweenScale->SetEnabled(true);
        tweenScale->ResetToBeginning();
    }
    if (killerLabel) killerLabel->SetText(killerName);
    if (killedLabel) killedLabel->SetText(killedName);
    DelayAction(lifeTime, [this] { HideRecordMsg(); });
}

void UIKillRecord::MoveDown() {
    if (!isShowing) return;
    Vector3 p = transform().localPosition();
    // Each call drops a showing line one 55-unit row, so y 0 becomes -55, then -110.
    targetPosY = p.y - 55.f;
    transform().SetLocalPosition(p - Vector3(0.f, 55.f, 0.f));
}

void UIKillRecord::HideRecordMsg() {
    isShowing = false;
    if (tweenPosition) {
        tweenPosition->SetEnabled(true);
        tweenPosition->ResetToBeginning();
    }
}

void UIKillRecord::OnHideResult() {
    GamePanel* hud = GetComponentInParent<GamePanel>();
    if (GameManager* gm = hud ? nullptr : Find<GameManager>(*this)) hud = gm->gamePanel.get();
    if (hud) hud->ParkKillLine(*this);
    else Destroy(gameObject(), 0.02f);
}

void UIKillRecord::Park() {
    isShowing = false;
    if (tweenPosition) {
        // The tween stops before its start position is restored, so it cannot move the line again.
        tweenPosition->SetEnabled(false);
        tweenPosition->transform().SetLocalPosition(tweenPosition->from);
    }
    gameObject().SetActive(false);
}

}  // namespace td
