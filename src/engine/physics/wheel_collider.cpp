/*
 * Simulates a vehicle wheel as a single ray cast down from its mount, with no rolling body of its
 * own. StepWheel finds the body and the ground, turns compression into a suspension force, limits
 * drive, brake and side forces by the grip that force gives, and applies them to the body. When
 * there is no usable body, setting or ground it hands over to Airborne, which only spins the
 * wheel. Both leave spring length, spin and contact behind for GetWorldPose and GetGroundHit to
 * read between steps.
 */
#include "engine/physics/wheel_collider.h"

#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace td {

// The sign of the slip is dropped, so callers put it back. With extremum (0.4, 1) and asymptote
// (0.8, 0.5), a slip of 0.6 gives 0.75 times stiffness. An asymptote at or before the extremum
// skips the blend, which would otherwise divide by zero or run backwards.
float WheelFrictionCurve::Evaluate(float slip) const {
    slip = std::fabs(slip);
    float v;
    if (slip <= extremumSlip) v = extremumValue;
    else if (slip >= asymptoteSlip || asymptoteSlip <= extremumSlip) v = asymptoteValue;
    else v = Mathf::Lerp(extremumValue, asymptoteValue, (slip - extremumSlip) / (asymptoteSlip - extremumSlip));
    return std::max(v, 0.f) * std::max(stiffness, 0.f);
}

WheelCollider::~WheelCollider() {
    if (system_) system_->RemoveWheel(*this);
}

// The spring starts fully extended, so a pose asked for before the first step shows the wheel
// hanging at full travel.
void WheelCollider::OnEnable() {
    springLength_ = std::max(suspensionDistance, 0.f);
    PhysicsSystem::Of(gameObject().world()).AddWheel(*this);
}

void WheelCollider::OnDisable() {
    if (system_) system_->RemoveWheel(*this);
    // Cleared so that the destructor does not remove the wheel a second time and StepWheel returns
    // at once.
    system_ = nullptr;
    grounded_ = false;
    hit_ = {};
}

Rigidbody* WheelCollider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

// A turn about up holds the half angle's cosine in w and sine in y, so the cached pair serves for
// any axis of unit length: 60 degrees gives 0.866 and 0.5. Comparing bits recomputes them only
// when steerAngle changes.
Quaternion WheelCollider::SteerTurn(const Vector3& unitAxis) const {
    if (std::memcmp(&turnAngle_, &steerAngle, sizeof steerAngle) != 0) {
        const Quaternion q = Quat::AngleAxis(steerAngle, kVec3Up);
        turnAngle_ = steerAngle;
        turnCos_ = q.w;
        turnSin_ = q.y;
    }
    return Quaternion(turnCos_, unitAxis * turnSin_);
}

void WheelCollider::GetWorldPose(Vector3& pos, Quaternion& rot) const {
    const Transform& t = transform();
    pos = t.TransformPoint(center) - t.up() * springLength_;
    // Right is a unit axis already: Quat::AngleAxis would normalise it to itself.
    rot = t.rotation() * SteerTurn(kVec3Up) * glm::angleAxis(spinAngle_ * Mathf::Deg2Rad, kVec3Right);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) {
        hit = {};
        return false;
    }
    hit = hit_;
    return true;
}

void WheelCollider::Airborne(float dt) {
    grounded_ = false;
    hadContact_ = false;
    hit_ = {};
    compression_ = 0.f;
    springLength_ = std::max(suspensionDistance, 0.f);
    // A free wheel spins up under the motor and slows under the brake.
    float inertia = std::max(0.5f * mass * radius * radius, 1e-3f);
    spinSpeed_ += motorTorque / inertia * dt;
    // The added 0.5 slows a free wheel even with no brake. A wheel slower than one step's loss
    // stops dead, so braking never reverses it.
    float slow = (brakeTorque + 0.5f) / inertia * dt;
    spinSpeed_ = std::fabs(spinSpeed_) <= slow ? 0.f : spinSpeed_ - std::copysign(slow, spinSpeed_);
    spinSpeed_ = Mathf::Clamp(spinSpeed_, -400.f, 400.f);
    rpm_ = spinSpeed_ * 60.f / (2.f * Mathf::PI);
    spinAngle_ = Mathf::Repeat(spinAngle_ + spinSpeed_ * dt * Mathf::Rad2Deg, 360.f);
}

void WheelCollider::StepWheel(float dt) {
    if (dt <= 0.f || !system_) return;
    Rigidbody* was = body_;
    body_ = GetComponentInParent<Rigidbody>();
    // The body is looked up every step, so a wheel moved under another parent reports the change
    // on its next step.
    if (body_ != was) system_->WheelChangedBody(was, body_);
    if (!body_ || !body_->isActiveAndEnabled()) {
        if (!warnedNoBody_)
            Debug::LogError(Concat("WheelCollider on '", gameObject().name(),
                                   "' has no Rigidbody on it or its parents; the wheel does nothing"));
        warnedNoBody_ = true;
        Airborne(dt);
        return;
    }
    // Written as negated comparisons so that NaN fails too; radius is a divisor further down.
    if (!(radius > 0.f) || !(suspensionDistance >= 0.f)) {
        if (!warnedNoBody_)
            Debug::LogError(Concat("WheelCollider on '", gameObject().name(), "': radius must be positive and the ",
                                   "suspension distance not negative (radius ", radius, ", suspension ",
                                   suspensionDistance, ")"));
        warnedNoBody_ = true;
        Airborne(dt);
        return;
    }
    warnedNoBody_ = false;

    // 1200 kg on four wheels gives 300 each.
    sprungMass_ = body_->mass() / float(std::max(system_->WheelsOn(body_), 1));

    const Transform& t = transform();
    Vector3 up = t.up();
    Vector3 mount = t.TransformPoint(center);
    float reach = suspensionDistance + radius;
    RaycastHit h;
    // The slope is measured against world up, not the car's: at a maxGroundAngle of 60, ground
    // whose normal.y is below 0.5 counts as air.
    if (!system_->Raycast(mount, -up, reach, layerMask, &h, QueryIgnore(body_), QueryTriggerInteraction::Ignore) ||
        h.normal.y < std::cos(maxGroundAngle * Mathf::Deg2Rad)) {
        Airborne(dt);
        return;
    }

    // With suspension 0.3 and radius 0.35, a hit at 0.5 gives 0.15. A hit at 0.3 gives 0.35,
    // clamped to 0.3, and the extra 0.05 feeds the stiffer stop below.
    float raw = suspensionDistance - (h.distance - radius);
    float comp = Mathf::Clamp(raw, 0.f, suspensionDistance);
    // Squeeze speed from the body's motion at the mount (ray distances are too noisy to differentiate).
    Vector3 groundVel = h.rigidbody() ? h.rigidbody()->GetPointVelocity(h.point) : Vector3(0.f);
    // Positive while the spring is being squeezed, so the damper then adds force.
    float compVel = -Vec3::Dot(body_->GetPointVelocity(mount) - groundVel, up);
    compression_ = comp;
    springLength_ = suspensionDistance - comp;
    hadContact_ = true;
    grounded_ = true;

    // Suspension: carries the wheel's share of the weight at the rest point, springs about it.
    float g = glm::length(system_->gravity());
    float rest = suspensionDistance * Mathf::Clamp01(suspensionSpring.targetPosition);
    float load = sprungMass_ * g * std::max(Vec3::Dot(h.normal, up), 0.f);
    float fs = load + suspensionSpring.spring * (comp - rest) + suspensionSpring.damper * compVel;
    if (raw > suspensionDistance) fs += suspensionSpring.spring * 4.f * (raw - suspensionDistance);
    // The spring may push the body up but never pull it down to the ground.
    fs = std::max(fs, 0.f);

    // Contact frame.
    Vector3 n = h.normal;
    const Vector3 axis = Vec3::Normalized(up);
    Vector3 steerFwd = (axis == kVec3Zero ? kQuatIdentity : SteerTurn(axis)) * t.forward();
    Vector3 f = Vec3::Normalized(Vec3::ProjectOnPlane(steerFwd, n));
    // Steered forward vanishes when it lies along the normal; the unsteered one is tried instead.
    if (f == Vector3(0.f)) f = Vec3::Normalized(Vec3::ProjectOnPlane(t.forward(), n));
    Vector3 s = Vec3::Cross(n, f);
    Vector3 v = body_->GetPointVelocity(h.point) - groundVel;
    float vl = Vec3::Dot(v, f);
    float vs = Vec3::Dot(v, s);

    bool kinematic = body_->isKinematic();
    float mEff = sprungMass_;

    // Longitudinal: drive, then brake and rolling resistance up to what stops this wheel's share.
    float drive = motorTorque / radius;
    float resist = std::max(brakeTorque, 0.f) / radius + rollingResistance * fs;
    // The force that, added to drive, would take off 80% of the forward speed in one step.
    // Clamping it to resist lets a strong brake cancel the motor and hold the car without throwing
    // it backwards.
    float stop = -vl * mEff / dt * 0.8f - drive;
    float fx = drive + Mathf::Clamp(stop, -resist, resist);
    // Sideways: cancel most of this wheel's share of the sliding in one step.
    float fy = -vs * mEff / dt * 0.8f;

    // Grip: a linear tyre up to the extremum, the curve beyond it, shared in a friction ellipse.
    float gripX = forwardFriction.extremumValue * std::max(forwardFriction.stiffness, 0.f) * fs;
    float gripY = sidewaysFriction.extremumValue * std::max(sidewaysFriction.stiffness, 0.f) * fs;
    // The share of grip asked for; above 1 the tyre slides. With next to no grip, 10 stands in for
    // the division.
    float ux = gripX > 1e-3f ? std::fabs(fx) / gripX : (fx != 0.f ? 10.f : 0.f);
    float uy = gripY > 1e-3f ? std::fabs(fy) / gripY : (fy != 0.f ? 10.f : 0.f);
    // Slip is worked out from the force demanded, not from wheel speed: asking for twice the grip
    // gives twice the extremum slip.
    float slipX = std::copysign(forwardFriction.extremumSlip * ux, fx);
    float slipY = std::copysign(sidewaysFriction.extremumSlip * uy, fy);
    float maxX = ux > 1.f ? forwardFriction.Evaluate(slipX) * fs : std::fabs(fx);
    float maxY = uy > 1.f ? sidewaysFriction.Evaluate(slipY) * fs : std::fabs(fy);
    fx = std::copysign(std::min(std::fabs(fx), maxX), fx);
    fy = std::copysign(std::min(std::fabs(fy), maxY), fy);
    float limX = std::max(gripX, 1e-3f), limY = std::max(gripY, 1e-3f);
    float e = (fx / limX) * (fx / limX) + (fy / limY) * (fy / limY);
    if (e > 1.f) {
        // Both directions at full grip give e = 2, so each keeps about 71%.
        float k = 1.f / std::sqrt(e);
        fx *= k;
        fy *= k;
    }

    if (!kinematic) {
        body_->AddForceAtPosition(up * fs, h.point);
        Vector3 p = h.point + up * forceAppPointDistance;
        Vector3 com = body_->worldCenterOfMass();
        Vector3 bodyUp = body_->rotation() * kVec3Up;
        Vector3 rel = p - com;
        // Moves the tyre force's point towards the centre of mass along the body's up. At
        // rollInfluence 0.2, a point 0.5 below it acts from 0.1 below, so cornering tips the car
        // less.
        rel -= bodyUp * (Vec3::Dot(rel, bodyUp) * (1.f - Mathf::Clamp01(rollInfluence)));
        body_->AddForceAtPosition(f * fx + s * fy, com + rel);
    }

    // Wheel spin: rolling, plus the slip when the tyre lets go.
    spinSpeed_ = (vl + (ux > 1.f ? slipX * std::max(std::fabs(vl), 1.f) : 0.f)) / radius;
    rpm_ = spinSpeed_ * 60.f / (2.f * Mathf::PI);
    spinAngle_ = Mathf::Repeat(spinAngle_ + spinSpeed_ * dt * Mathf::Rad2Deg, 360.f);

    hit_.point = h.point;
    hit_.normal = n;
    hit_.forwardDir = f;
    hit_.sidewaysDir = s;
    hit_.force = fs;
    hit_.forwardSlip = slipX;
    hit_.sidewaysSlip = -slipY;  // positive when sliding to the right
    hit_.collider = h.collider;
}

}  // namespace td
