/*
 * Reuses one position tween for both directions by swapping its ends before each run. Awake
 * records the ends and delay first, since later runs overwrite them.
 */
#include "ui/my_tween_postion.h"

#include "engine/ui/ui_tweener.h"

namespace td {

void MyTweenPostion::Awake() {
    tweens = GetComponent<TweenPosition>();
    if (!tweens) return;
    posIn = tweens->from;
    posOut = tweens->to;
    startDelay = tweens->delay;
}

// Each enabling puts the panel at its out position, ready to fly in.
void MyTweenPostion::OnEnable() { transform().SetLocalPosition(posOut); }

void MyTweenPostion::ShowAnimIn(float delay) {
    if (!tweens) return;
    tweens->from = posOut;
    tweens->to = posIn;
    // With a startDelay of 0.5, passing -1 waits 0.5 and passing 0 starts at once.
    tweens->delay = delay >= 0.f ? delay : startDelay;
    tweens->SetEnabled(true);
    tweens->ResetToBeginning();
}

void MyTweenPostion::ShowAnimOut() {
    if (!tweens) return;
    tweens->from = posIn;
    tweens->to = posOut;
    tweens->delay = 0.f;
    tweens->SetEnabled(true);
    tweens->ResetToBeginning();
}

void MyTweenPostion::SetAnimFinishCallback(std::function<void()> callback) {
    if (tweens) tweens->SetOnFinished(std::move(callback));
}

}  // namespace td
