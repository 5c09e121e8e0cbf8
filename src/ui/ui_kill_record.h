// One kill-feed line: pops in, waits its life time, then slides out and goes back to the HUD's
// spare lines (switched off, its slide undone).
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

class UILabel;
class TweenScale;
class TweenPosition;

class UIKillRecord : public Behaviour {
public:
    UILabel* killerLabel = nullptr;
    UILabel* killedLabel = nullptr;
    TweenScale* tweenScale = nullptr;
    TweenPosition* tweenPosition = nullptr;
    bool isShowing = false;
    float lifeTime = 5.f;
    float targetPosY = 0.f;

    void ShowRecordMsg(const std::string& killerName, const std::string& killedName, bool anim);
    void MoveDown();
    void HideRecordMsg();
    // Bound to the end of the slide-out tween by the line's template.
    void OnHideResult();
    // Off and back at the start of its slide, ready to show again.
    void Park();
};

}  // namespace td
