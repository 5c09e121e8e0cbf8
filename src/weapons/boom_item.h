// On pooled effects (the bullets' hit effects): gives the effect back to its pool 0.8 s after
// each switch-on.
#pragma once

#include "engine/core/engine.h"

namespace td {

class BoomItem : public Behaviour {
public:
    // Kept from the template; the return timer is fixed at 0.8 s.
    float lifeTime = 0.5f;
    static constexpr float kReturnDelay = 0.8f;

    void OnEnable() override;

private:
    Routine ReturnLater();
};

}  // namespace td
