// Flies a panel in and out along its position tween: in runs from the tween's end to its start,
// out runs back.
#pragma once

#include <functional>

#include "engine/core/engine.h"

namespace td {

class TweenPosition;

class PanelSlide : public Behaviour {
public:
    TweenPosition* tweens = nullptr;
    Vector3 posIn{0.f};
    Vector3 posOut{0.f};
    float startDelay = 0.f;

    void Awake() override;
    void OnEnable() override;

    // A negative delay uses the tween's own.
    void ShowAnimIn(float delay);
    void ShowAnimOut();
    void SetAnimFinishCallback(std::function<void()> callback);
};

}  // namespace td
