// Jiggles its object around its rest position for a moment; the curve gives the amplitude over
// the shake's time, which runs from 1 down to 0.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

// The camera's shaker registers with its world as it wakes (`world.GetService<CamShake>()`).
class CamShake : public Behaviour {
public:

    Vector3 myLocalPos{0.f};
    float spread = 1.f;
    float myTime = 0.f;
    float m = 1.f;
    AnimationCurve ac = AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);

    void Shake(float v) {
        myTime = 1.f;
        spread = v;
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace td
