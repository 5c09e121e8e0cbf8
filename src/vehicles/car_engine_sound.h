// The engine loop of a car: pitch rises with the revolutions through each gear, volume with the
// throttle.
#pragma once

#include "engine/core/engine.h"

namespace td {

class AudioSource;
class CarController;

class CarEngineSound : public Behaviour {
public:
    float lowPitch = 0.7f;
    float highPitch = 1.9f;
    float idleVolume = 0.25f;
    float fullVolume = 0.6f;

    void Awake() override;
    void Update() override;

private:
    CarController* car_ = nullptr;
    AudioSource* source_ = nullptr;
};

}  // namespace td
