#include "ui/turn_button.h"

#include "match/game_manager.h"

namespace td {

void TurnButton::OnUIPress(bool pressed) {
    GameManager* gm = Find<GameManager>(*this);
    if (!gm) return;
    if (pressed) {
        if (isLeft)
            gm->isTurnLeft = true;
        else
            gm->isTurnRight = true;
    } else {
        gm->isTurnLeft = false;
        gm->isTurnRight = false;
    }
}

}  // namespace td
