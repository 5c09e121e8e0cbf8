// A hold-to-turn button: while it is held the match manager's turn flag of its side is up.
// The menu's showroom reads the flags to spin the shown car.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ui_widget.h"

namespace td {

class TurnButton : public Behaviour, public UIEventReceiver {
public:
    bool isLeft = false;

    void OnUIPress(bool pressed) override;
    // A button switched off mid-press lets go.
    void OnDisable() override { OnUIPress(false); }
};

}  // namespace td
