// Drives the player's car for headless matches and demos through the same steering axes a player
// uses: it hunts the nearest opponent (circling it at gun range), goes for a health pickup when
// hurt, and steers away from walls it is about to hit.
#pragma once

#include "engine/core/engine.h"

namespace td {

class CarController;
class CarHealth;

class CarAutopilot : public Behaviour {
public:
    float orbitDistance = 14.f;    // circle the target at about this range
    float lookAhead = 9.f;         // wall rays, metres
    float hurtFraction = 0.45f;    // below this share of health, pickups come first
    float pickupSearchRadius = 60.f;

    // The world direction fed to the axes last frame (for tests and reports).
    Vector3 lastDirection{0.f};

    void Update() override;
    void OnDisable() override;

private:
    Vector3 ChooseDirection(CarController& self, CarHealth* health);
    Vector3 AvoidWalls(CarController& self, Vector3 desired) const;
    Vector3 Unstick(CarController& self) const;
    Ref<CarController> target_;
    float retargetTimer_ = 0.f;
    float slowFor_ = 0.f;      // seconds spent crawling
    float unstickLeft_ = 0.f;  // seconds left of driving out of a corner
    Vector3 unstickDirection_{0.f};
};

}  // namespace td
