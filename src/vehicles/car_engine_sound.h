// The engine loop of a car: pitch rises with the revolutions through each gear, volume with the
// throttle. When the car is wrecked the engine falls silent and the wreck is heard (on the
// interface player, which outlives the car).
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class AudioSource;
class CarController;
class SoundManager;

class CarEngineSound : public Behaviour {
public:
    // The loop's firing note is 80 Hz: 64 Hz at the bottom of a gear, 144 Hz at the top.
    float lowPitch = 0.8f;
    float highPitch = 1.8f;
    // Loud enough to be heard under the guns, never over them.
    float idleVolume = 0.6f;
    float fullVolume = 0.75f;

    void Wire() override;
    void Awake() override;
    void Update() override;

private:
    bool wrecked_ = false;
    CarController* car_ = nullptr;
    AudioSource* source_ = nullptr;
    Required<SoundManager> sound_;
};

}  // namespace td
