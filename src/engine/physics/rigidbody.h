// A body the physics moves (dynamic) or that scripts move (kinematic). Its solid colliders, on its
// own object and on children without a body of their own, form one compound shape.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

class btRigidBody;
class btCompoundShape;

namespace td {

class Collider;
class PhysicsSystem;

class Rigidbody final : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float m);
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool k);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second, world space
    void SetAngularVelocity(const Vector3& w);

    // Centre of mass in the body's own space. Until set it follows the solid colliders.
    Vector3 centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(const Vector3& c);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    // The body's pose as the physics holds it (its object's transform after a step).
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    // Stops all motion.
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

    const std::vector<Collider*>& solidColliders() const { return solids_; }

private:
    friend class PhysicsSystem;
    friend class Collider;
    void ApplyMassProps();
    void ApplyDamping();
    void RebuildCompound();
    Vector3 ComCenter() const;

    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    std::vector<Collider*> solids_;
    std::vector<Collider*> triggers_;
    // The solids' poses relative to the body, kept so a rebuild (a pooled car coming back)
    // needs no new buffer.
    std::vector<Vector3> relPos_;
    std::vector<Quaternion> relRot_;
    PhysicsSystem* system_ = nullptr;
    uint64_t seenPose_ = 0;
    Vector3 centerOfMass_{0.f};
    Vector3 comLocal_{0.f};  // what the Bullet body uses
    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool comSet_ = false;
    bool registered_ = false;
};

}  // namespace td
