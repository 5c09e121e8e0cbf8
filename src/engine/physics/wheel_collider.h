// A car wheel of our own: a ray down from the wheel's mount finds the ground, a spring and damper
// hold the body up, and tyre forces at the contact drive, brake and grip. Each wheel works with its
// share of the body's mass, so four wheels together stop a car exactly (no shaking at rest) and a
// zero side force never turns into a forward kick.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace td {

class Collider;
class Rigidbody;
class PhysicsSystem;

struct JointSpring {
    float spring = 35000.f;     // newtons per metre
    float damper = 4500.f;      // newtons per metre per second
    float targetPosition = 0.5f;  // rest point, 0 = fully out, 1 = fully in
};

// Grip as a function of slip: rises to the extremum, then falls to the asymptote.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.f;
    // Grip factor at a slip beyond the linear range.
    float Evaluate(float slip) const;
};

struct WheelHit {
    Vector3 point{0.f};
    Vector3 normal{0.f};
    Vector3 forwardDir{0.f};
    Vector3 sidewaysDir{0.f};
    float force = 0.f;
    float forwardSlip = 0.f;
    float sidewaysSlip = 0.f;
    Collider* collider = nullptr;
};

class WheelCollider final : public Behaviour {
public:
    ~WheelCollider() override;

    // Settings.
    float radius = 0.5f;
    float mass = 20.f;
    float suspensionDistance = 0.3f;
    float forceAppPointDistance = 0.f;
    Vector3 center{0.f};
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.f, 0.8f, 0.5f, 1.f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.f, 0.5f, 0.75f, 1.f};
    // How much of the side force rolls the body (1 = all, at the contact; 0 = none, at the centre
    // of mass height). Keeps cars from tipping in hard turns.
    float rollInfluence = 0.4f;
    // Rolling resistance as a fraction of the load.
    float rollingResistance = 0.015f;
    // Which layers the wheel stands on.
    int layerMask = ~0;
    // A surface steeper than this (degrees from world up) gives the tyre nothing to stand or push
    // on: a wheel pressed against a wall does not drive the car up it.
    float maxGroundAngle = 60.f;

    // Inputs, newton metres and degrees (positive steers right).
    float motorTorque = 0.f;
    float brakeTorque = 0.f;
    float steerAngle = 0.f;

    // State after the last step.
    bool isGrounded() const { return grounded_; }
    float rpm() const { return rpm_; }
    float sprungMass() const { return sprungMass_; }
    Rigidbody* attachedRigidbody() const;
    // World pose of the wheel's centre and its rotation with steer and spin.
    void GetWorldPose(Vector3& pos, Quaternion& rot) const;
    // False in the air, leaving `hit` with a zero normal.
    bool GetGroundHit(WheelHit& hit) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    void StepWheel(float dt);
    void Airborne(float dt);
    // The steer turn about a unit axis, from a half-angle cosine and sine kept per steer angle:
    // the same quaternion Quat::AngleAxis builds, without a sine and a cosine each time.
    Quaternion SteerTurn(const Vector3& unitAxis) const;

    PhysicsSystem* system_ = nullptr;
    Rigidbody* body_ = nullptr;
    WheelHit hit_;
    float compression_ = 0.f;       // metres pushed in
    float springLength_ = 0.f;      // metres from mount to wheel centre
    float spinAngle_ = 0.f;         // degrees
    float spinSpeed_ = 0.f;         // radians per second
    float rpm_ = 0.f;
    float sprungMass_ = 0.f;
    bool grounded_ = false;
    bool warnedNoBody_ = false;
    bool hadContact_ = false;
    mutable float turnAngle_ = 0.f;  // the steer angle the two below belong to
    mutable float turnCos_ = 1.f;
    mutable float turnSin_ = 0.f;
};

}  // namespace td
