// Dust, snow or sand thrown up behind a car: the particle rate follows the car's speed and stops
// while the rear wheels are in the air.
#pragma once

#include "engine/core/engine.h"

namespace td {

class CarController;
class ParticleSystem;

class TrailEffect : public Behaviour {
public:
    float maxRate = 40.f;
    // Speed (in the car speed unit) at which the full rate is reached.
    float fullRateSpeed = 25.f;

    void Awake() override;
    void Update() override;

private:
    CarController* car_ = nullptr;
    ParticleSystem* particles_ = nullptr;
};

}  // namespace td
