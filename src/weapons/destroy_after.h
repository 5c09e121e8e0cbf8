// Removes its object a fixed time after its first frame.
#pragma once

#include "engine/core/engine.h"

namespace td {

class DestroyAfter : public Behaviour {
public:
    float lifeTime = 0.8f;
    void Start() override;
};

}  // namespace td
