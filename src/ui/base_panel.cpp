/*
 * Switches a panel's object on and off, and on showing rewinds its entry tweens, writing the start
 * position or scale straight to the transform before the tween is restarted.
 */
#include "ui/base_panel.h"

#include "engine/ui/ui_tweener.h"

namespace td {

void BasePanel::Show(bool /*direct*/) {
    gameObject().SetActive(true);
    for (UITweener* tween : commonTweens) {
        if (!tween) continue;
        if (auto* pos = tween->As<TweenPosition>())
            pos->transform().SetLocalPosition(pos->from);
        else if (auto* scale = tween->As<TweenScale>())
            scale->transform().SetLocalScale(scale->from);
        tween->SetEnabled(true);
        tween->ResetToBeginning();
    }
}

void BasePanel::Hide(bool /*direct*/) {
    gameObject().SetActive(false);
}

}  // namespace td
