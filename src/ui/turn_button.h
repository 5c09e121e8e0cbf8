// A hold-to-turn button of the garage: while it is held the menu's showrooms (the garage's and
// the battle view's) have the turn flag of its side up, and spin the shown car.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ui_widget.h"

namespace td {

class MenuGarageView;

class TurnButton : public Behaviour, public UIEventReceiver {
public:
    bool isLeft = false;
    // The garage view, whose showrooms it turns.
    Ref<MenuGarageView> garage;

    void OnUIPress(bool pressed) override;
    // A button switched off mid-press lets go.
    void OnDisable() override { OnUIPress(false); }
};

}  // namespace td
