/*
 * Wraps a Bullet rigid body whose shape is a compound built from the solid colliders. Bullet keeps
 * a body's origin at its centre of mass, while the game object's origin may lie elsewhere;
 * comLocal_ is the offset between them, and each conversion of position goes through it.
 * RebuildCompound lays out the children, finds that centre and shifts them by it, then
 * ApplyMassProps derives the inertia from the result. While the body is registered with the
 * PhysicsSystem the pose is read from Bullet, otherwise from the object's transform.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"

namespace td {

Rigidbody::Rigidbody() {
    compound_ = std::make_unique<btCompoundShape>(true, 0);
    // There is no motion state (null), so poses are written to and read from the body directly.
    // The body keeps a raw pointer to the compound, which must outlive it; declaring compound_
    // before body_ ensures that on destruction.
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, compound_.get(), btVector3(0, 0, 0));
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    body_->setUserIndex(kUserBody);
    // Bullet never puts this body to sleep by itself, so a force or a new velocity needs no
    // wake-up call.
    body_->forceActivationState(DISABLE_DEACTIVATION);
    ApplyMassProps();
    ApplyDamping();
}

Rigidbody::~Rigidbody() {
    if (registered_ && system_) system_->RemoveBody(*this);
}

void Rigidbody::OnEnable() { PhysicsSystem::Of(gameObject().world()).AddBody(*this); }

void Rigidbody::OnDisable() {
    if (registered_ && system_) system_->RemoveBody(*this);
}

void Rigidbody::SetMass(float m) {
    // The negated comparison catches NaN as well as zero and negatives. Zero matters most, as
    // Bullet takes a mass of 0 to mean immovable.
    if (!(m > 0.f) || !std::isfinite(m)) {
        Debug::LogError(Concat("Rigidbody on '", gameObject().name(), "': mass must be positive (got ", m, ")"));
        return;
    }
    mass_ = m;
    ApplyMassProps();
}

void Rigidbody::SetDrag(float d) {
    drag_ = std::max(d, 0.f);
    ApplyDamping();
}

void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.f);
    ApplyDamping();
}

void Rigidbody::SetUseGravity(bool g) {
    useGravity_ = g;
    ApplyMassProps();
}

void Rigidbody::SetKinematic(bool k) {
    if (k == isKinematic_) return;
    isKinematic_ = k;
    if (registered_ && system_) {
        // Bullet sorts bodies into static, kinematic and dynamic when they are added, so a
        // registered body is taken out and put back. The local copy keeps the second call
        // independent of what the removal does to system_.
        PhysicsSystem* s = system_;
        s->RemoveBody(*this);
        s->AddBody(*this);
    } else {
        ApplyMassProps();
    }
}

Vector3 Rigidbody::velocity() const { return FromBt(body_->getLinearVelocity()); }
void Rigidbody::SetVelocity(const Vector3& v) {
    if (isKinematic_) return;
    body_->setLinearVelocity(ToBt(v));
}
Vector3 Rigidbody::angularVelocity() const { return FromBt(body_->getAngularVelocity()); }
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (isKinematic_) return;
    body_->setAngularVelocity(ToBt(w));
}

void Rigidbody::SetCenterOfMass(const Vector3& c) {
    centerOfMass_ = c;
    comSet_ = true;
    RebuildCompound();
}

void Rigidbody::ResetCenterOfMass() {
    comSet_ = false;
    RebuildCompound();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (registered_) return FromBt(body_->getCenterOfMassPosition());
    return transform().TransformPoint(centerOfMass_);
}

Vector3 Rigidbody::position() const {
    if (!registered_) return transform().position();
    const btTransform& t = body_->getWorldTransform();
    Quaternion r = FromBt(t.getRotation());
    // Undoes the centre of mass shift: with comLocal_ (0, 1, 0), no rotation and the Bullet origin
    // at y = 5, the object is at y = 4.
    return FromBt(t.getOrigin()) - r * comLocal_;
}

Quaternion Rigidbody::rotation() const {
    if (!registered_) return transform().rotation();
    return FromBt(body_->getWorldTransform().getRotation());
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    // One NaN or infinite component makes the sum non-finite, so a single check covers all three.
    // Such a value would otherwise spread into the body's velocity and pose.
    if (isKinematic_ || !std::isfinite(f.x + f.y + f.z)) return;
    switch (mode) {
        case ForceMode::Force: body_->applyCentralForce(ToBt(f)); break;
        // Bullet divides by the mass when it integrates, so multiplying first cancels it: an
        // acceleration of 3 on mass 2 is a force of 6.
        case ForceMode::Acceleration: body_->applyCentralForce(ToBt(f * mass_)); break;
        case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(f)); break;
        case ForceMode::VelocityChange: body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(f)); break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (isKinematic_ || !std::isfinite(t.x + t.y + t.z)) return;
    switch (mode) {
        case ForceMode::Force: body_->applyTorque(ToBt(t)); break;
        case ForceMode::Impulse: body_->applyTorqueImpulse(ToBt(t)); break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            // Changes the angular velocity directly, whatever the inertia.
            btVector3 dw = ToBt(t);
            // Applied at once as one fixed step's worth: 5 rad/s^2 at a step of 0.02 s adds 0.1
            // rad/s. To keep accelerating, call it on each step.
            if (mode == ForceMode::Acceleration) dw *= Time::fixedDeltaTime;
            body_->setAngularVelocity(body_->getAngularVelocity() + dw);
            break;
        }
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    if (isKinematic_ || !std::isfinite(f.x + f.y + f.z)) return;
    // Bullet wants the lever arm from the centre of mass in world axes; an arm of zero gives pure
    // linear push without spin.
    btVector3 rel = ToBt(p) - body_->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: body_->applyForce(ToBt(f), rel); break;
        case ForceMode::Acceleration: body_->applyForce(ToBt(f * mass_), rel); break;
        case ForceMode::Impulse: body_->applyImpulse(ToBt(f), rel); break;
        case ForceMode::VelocityChange: body_->applyImpulse(ToBt(f * mass_), rel); break;
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    btVector3 rel = ToBt(p) - body_->getCenterOfMassPosition();
    return FromBt(body_->getVelocityInLocalPoint(rel));
}

// Clears velocities and pending forces but does not deactivate the body, so gravity sets a dynamic
// one moving again at the next step.
void Rigidbody::Sleep() {
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
}

// Brings Bullet's flags, mass, inertia and gravity in line with the fields. It must run again
// after a change to any of these or to the child shapes, since Bullet keeps its own copies.
void Rigidbody::ApplyMassProps() {
    int flags = body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (isKinematic_) {
        body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body_->setMassProps(0.f, btVector3(0, 0, 0));
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body_->setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        if (compound_->getNumChildShapes() > 0) compound_->calculateLocalInertia(mass_, inertia);
        else inertia = btVector3(1, 1, 1) * (0.4f * mass_ * 0.25f);  // a 0.5 m ball
        body_->setMassProps(mass_, inertia);
        // setMassProps stores only the local inertia; this turns it into world axes for the
        // current rotation.
        body_->updateInertiaTensor();
    }
    int f = body_->getFlags();
    if (useGravity_ && !isKinematic_) {
        // Without the disable flag, Bullet sets the world's gravity on a dynamic body when it is
        // added to the world; with it, the zero set below stays.
        body_->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
        btVector3 g = system_ ? ToBt(system_->gravity()) : btVector3(0, -9.81f, 0);
        body_->setGravity(g);
    } else {
        body_->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
}

void Rigidbody::ApplyDamping() {
    // Our drag slows by 1 / (1 + drag * dt) per step; Bullet damps by (1 - d)^dt.
    float dt = Time::fixedDeltaTime > 0.f ? Time::fixedDeltaTime : 0.02f;
    auto convert = [dt](float drag) {
        if (drag <= 0.f) return 0.f;
        // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 and dt 0.02, d = 1 -
        // 1.02^-50, about 0.63, and each step then keeps 1 / 1.02 of the velocity. The result
        // holds for the dt read here.
        return Mathf::Clamp(1.f - std::pow(1.f + drag * dt, -1.f / dt), 0.f, 1.f);
    };
    body_->setDamping(convert(drag_), convert(angularDrag_));
}

Vector3 Rigidbody::ComCenter() const {
    if (comSet_) return centerOfMass_;
    // The solid colliders' centres, weighted by the volume of their boxes.
    Vector3 sum(0.f);
    float weight = 0.f;
    for (int i = 0; i < compound_->getNumChildShapes(); ++i) {
        btVector3 lo, hi;
        btTransform t = compound_->getChildTransform(i);
        compound_->getChildShape(i)->getAabb(t, lo, hi);
        btVector3 d = hi - lo;
        // The floor gives a flat shape, whose box has no volume, a small weight instead of none.
        // Boxes of volume 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3.
        float w = std::max(d.x() * d.y() * d.z(), 1e-6f);
        // Child transforms are relative to the current comLocal_.
        sum += (FromBt((lo + hi) * 0.5f) + comLocal_) * w;
        weight += w;
    }
    return weight > 0.f ? sum / weight : Vector3(0.f);
}

// Rebuilds the compound from solids_ and moves Bullet's origin to the new centre of mass. The pose
// has to be read before comLocal_ is reset, because position() subtracts the old offset.
void Rigidbody::RebuildCompound() {
    // Pose of the body's object as the physics holds it, so a rebuild does not teleport it.
    Vector3 pose = position();
    Quaternion rot = rotation();
    while (compound_->getNumChildShapes() > 0) compound_->removeChildShapeByIndex(compound_->getNumChildShapes() - 1);

    Quaternion invRot = glm::inverse(transform().rotation());
    Vector3 origin = transform().position();
    // Children first at the body origin, then shifted so the centre of mass is the origin.
    comLocal_ = Vector3(0.f);
    relPos_.resize(solids_.size());
    relRot_.resize(solids_.size());
    for (size_t i = 0; i < solids_.size(); ++i) {
        Collider& c = *solids_[i];
        Transform& ct = c.transform();
        Vector3 scale = ct.lossyScale();
        // The collider's centre is scaled here and the offset stays in world units: centre 1 at
        // scale 2 sits 2 units from the body.
        Vector3 wp = ct.position() + ct.rotation() * (c.center() * scale);
        relPos_[i] = invRot * (wp - origin);
        relRot_[i] = invRot * ct.rotation();
        compound_->addChildShape(MakeBt(relPos_[i], relRot_[i]), c.shape_.get());
        c.childIndex_ = int(i);
    }
    Vector3 com = ComCenter();
    for (size_t i = 0; i < solids_.size(); ++i) {
        btTransform t = MakeBt(relPos_[i], relRot_[i]);
        t.setOrigin(t.getOrigin() - ToBt(com));
        // Passing false puts off the bounds update, which then runs once after the loop instead of
        // once per child.
        compound_->updateChildTransform(int(i), t, false);
    }
    compound_->recalculateLocalAabb();
    comLocal_ = com;
    body_->setCollisionShape(compound_.get());
    // The inverse of position(): the object stays where it was while Bullet's origin moves to the
    // new centre.
    btTransform wt = MakeBt(pose + rot * comLocal_, rot);
    body_->setWorldTransform(wt);
    body_->setInterpolationWorldTransform(wt);
    ApplyMassProps();
    if (registered_ && system_) {
        system_->UpdateBodyPresence(*this);
        system_->RefreshAabb(body_.get());
    }
}

}  // namespace td
