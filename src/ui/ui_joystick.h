// Draws the engine's floating joystick and lets it steer only while this object is on: the HUD
// switches it on when the match runs and off in the menus and the countdown.
#pragma once

#include "engine/core/engine.h"

namespace td {

class UIWidget;

class UIJoystick : public Behaviour {
public:
    UIWidget* baseWidget = nullptr;
    UIWidget* knobWidget = nullptr;
    // Alpha of the stick while nobody holds it.
    float idleAlpha = 0.55f;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
};

}  // namespace td
