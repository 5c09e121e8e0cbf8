// Eases the main camera's orthographic size toward a zoom level while a match runs.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class CarController;

class CamRoot : public Behaviour {
public:

    float startSize = 6.25f;
    float runSize = 8.25f;
    float endSize = 6.25f;
    float sizeSpeed = 3.f;
    float currentSize = 0.f;
    float targetSize = 0.f;
    Ref<CarController> player;

    void ZoomIn() { targetSize = endSize; }
    void ZoomOut() { targetSize = runSize; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
};

}  // namespace td
