// A car that has left the arena (fallen below its floor) is wrecked, so a match can always end.
#pragma once

#include "engine/core/engine.h"

namespace td {

class OutOfBounds : public Behaviour {
public:
    float floorY = -10.f;

    void Update() override;

private:
    bool wrecked_ = false;
};

}  // namespace td
