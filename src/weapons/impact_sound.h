// On pooled hit effects: each time the effect is placed, its sound plays once, scaled by the
// distance from the player's car exactly like the shots (`ShotVolume`).
#pragma once

#include "engine/core/engine.h"

namespace td {

class ImpactSound : public Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    // The effect is switched on before it is moved to the hit, so it waits for the frame's end
    // of updates to know where it sounds.
    void LateUpdate() override;

private:
    bool pending_ = false;
};

}  // namespace td
