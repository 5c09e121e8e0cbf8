// The player's driving: the joystick is a direction in the world's ground plane. The car always
// drives at full throttle, steers its front wheels towards that direction and swings its body
// round to it. Input is ignored only while the match is getting ready (menu and countdown).
#pragma once

#include "engine/core/engine.h"

namespace td {

class CarController;

class CarUserControl : public Behaviour {
public:
    CarController* controller = nullptr;
    bool isColliderWall = false;
    float steerInput = 0.f;
    float accelInput = 0.f;
    float brakeInput = 0.f;
    float horizontalInput = 0.f;
    float verticalInput = 0.f;

    // Steering the car would get for a joystick direction (world x, z), from its current pose.
    float SteeringFor(float horizontal, float vertical) const;

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;
};

}  // namespace td
