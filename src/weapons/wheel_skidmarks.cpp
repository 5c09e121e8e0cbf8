/*
 * Sets one alpha on all wheel trails, and keeps them disabled for the first half second after
 * Start.
 */
#include "weapons/wheel_skidmarks.h"

namespace td {

void WheelSkidmarks::SetSkidmarks(bool show, float alpha) {
    for (auto& s : wheelSkidmarks)
        if (s) s->alpha = show ? alpha : 0.f;
}

void WheelSkidmarks::Start() {
    for (auto& s : wheelSkidmarks)
        if (s) s->SetEnabled(false);
    DelayAction(0.5f, [this] {
        // The references are weak, so each is tested again after the delay.
        for (auto& s : wheelSkidmarks)
            if (s) {
                s->SetEnabled(true);
                s->ResetPoint();
            }
    });
}

}  // namespace td
