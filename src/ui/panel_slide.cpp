/*
 * Drives a panel's position tween both ways: Awake keeps the tween's original ends and delay,
 * since each run overwrites them, and the two show calls set them up for their direction.
 */
#include "ui/panel_slide.h"

#include "engine/ui/ui_tweener.h"

namespace td {

void PanelSlide::Awake() {
    tweens = GetComponent<TweenPosition>();
    if (!tweens) return;
    posIn = tweens->from;
    posOut = tweens->to;
    startDelay = tweens->delay;
}

void PanelSlide::OnEnable() { transform().SetLocalPosition(posOut); }

void PanelSlide::ShowAnimIn(float delay) {
    if (!tweens) return;
    tweens->from = posOut;
    tweens->to = posIn;
    tweens->delay = delay >= 0.f ? delay : startDelay;
    tweens->SetEnabled(true);
    // Restarted last, so that the run begins with the ends and delay set above.
    tweens->ResetToBeginning();
}

void PanelSlide::ShowAnimOut() {
    if (!tweens) return;
    tweens->from = posIn;
    tweens->to = posOut;
    tweens->delay = 0.f;
    tweens->SetEnabled(true);
    tweens->ResetToBeginning();
}

void PanelSlide::SetAnimFinishCallback(std::function<void()> callback) {
    if (tweens) tweens->SetOnFinished(std::move(callback));
}

}  // namespace td
