// The pooled blast of a crash prop: its sound 0.1 s after each switch-on, scaled by the distance
// to the player's car, and back to the pool after 0.8 s.
#pragma once

#include "engine/core/engine.h"

namespace td {

class CrashBoom : public Behaviour {
public:
    static constexpr float kSoundDelay = 0.1f;
    static constexpr float kReturnDelay = 0.8f;

    void OnEnable() override;

private:
    Routine PlaySoundLater();
    Routine ReturnLater();
};

}  // namespace td
