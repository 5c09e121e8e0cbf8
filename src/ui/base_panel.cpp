/*
 * Switches a panel on and off, rewinds its entry tweens on every showing, and runs a repeating job
 * that matches the ad buttons to whether a video ad can play. Show and Hide share one invoke key,
 * which lets either of them stop the job.
 */
#include "ui/base_panel.h"

#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_tweener.h"
#include "services/sdk_manager.h"

namespace td {

void BasePanel::Show(bool /*direct*/) {
    gameObject().SetActive(true);
    for (UITweener* tween : commonTweens) {
        if (!tween) continue;
        // Puts the start pose on at once, so the end pose of the last showing is not left standing
        // until the tween's first update.
        if (auto* pos = tween->As<TweenPosition>())
            pos->transform().SetLocalPosition(pos->from);
        else if (auto* scale = tween->As<TweenScale>())
            scale->transform().SetLocalScale(scale->from);
        tween->SetEnabled(true);
        tween->ResetToBeginning();
    }
    // One repetition only, however often the panel is shown.
    CancelInvoke(kAdsRestyleKey);
    InvokeRepeating(kAdsRestyleKey, [this] { UpdateBtnAdsBgByAds(); }, 0.f, 1.f);
}

void BasePanel::Hide(bool /*direct*/) {
    gameObject().SetActive(false);
    CancelInvoke(kAdsRestyleKey);
}

void BasePanel::UpdateBtnAdsBgByAds() {
    // Asked once per pass, so all buttons agree: white when an ad can play, dark grey otherwise.
    const bool canPlay = SDKManager::Instance().CanPlayVideoAd();
    const Color bg = canPlay ? Color(1.f, 1.f, 1.f, 1.f) : Color(0.35f, 0.35f, 0.35f, 1.f);
    for (ButtonAdsUI& b : buttonAdsUI) {
        if (b.buttonAdsBg) b.buttonAdsBg->color = bg;
        if (b.buttonAdsBgAnim) b.buttonAdsBgAnim->SetActive(canPlay);
    }
}

}  // namespace td
