// On pooled hit effects: each time the effect is placed, its sound plays once, scaled by the
// distance from the player's car exactly like the shots (`ShotVolume`).
#pragma once

#include "engine/core/engine.h"

namespace td {

class AudioSource;

class ImpactSound : public Behaviour {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The effect is switched on before it is moved to the hit, so it waits for the frame's end
    // of updates to know where it sounds.
    void LateUpdate() override;

private:
    AudioSource* source_ = nullptr;  // our own component, fetched once: hits are frequent
    bool pending_ = false;
};

}  // namespace td
