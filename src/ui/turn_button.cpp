/*
 * Passes a press to both showrooms of the garage view: pressing raises one side's flag, while
 * release clears both sides, whichever button it came from.
 */
#include "ui/turn_button.h"

#include "ui/menu_garage_view.h"
#include "ui/ui_mode_car.h"

namespace td {

void TurnButton::OnUIPress(bool pressed) {
    if (!garage) return;
    for (const Ref<UIModeCar>* showroom : {&garage->garageModeCar, &garage->battleModeCar}) {
        UIModeCar* s = showroom->get();
        if (!s) continue;
        if (pressed)
            (isLeft ? s->turnLeft : s->turnRight) = true;
        else
            s->turnLeft = s->turnRight = false;
    }
}

}  // namespace td
