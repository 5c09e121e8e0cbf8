// Marks a screen area whose press blocks menu swipes (a scroll list, a turn button).
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ui_widget.h"

namespace td {

class PressButton : public Behaviour, public UIEventReceiver {
public:
    bool isPressing = false;

    void OnUIPress(bool pressed) override { isPressing = pressed; }
    void OnDisable() override { isPressing = false; }
};

}  // namespace td
