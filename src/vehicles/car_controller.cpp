/*
 * Turns the inputs of Move into wheel forces, one physics step at a time. Start applies the level
 * data and the starting torque; after that each Move steers, drives, caps the speed, brakes, and
 * updates the sound model, in that order. The steps share the rigidbody's velocity, which
 * SteerHelper, ApplyDrive and CapSpeed may each rewrite for the next one. m_CurrentTorque links
 * one step to the following: TractionControl adjusts it last, and the next ApplyDrive spends it.
 */
#include "vehicles/car_controller.h"

#include <cmath>
#include <limits>

#include "engine/physics/physics.h"
#include "state/match_state.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "vehicles/car_health.h"

namespace td {

void CarController::Awake() {
    isDead = false;
}

void CarController::Start() {
    InitLevelData();

    Rigidbody* wheelBody = m_WheelColliders[0] ? m_WheelColliders[0]->attachedRigidbody() : nullptr;
    if (!wheelBody) wheelBody = GetComponent<Rigidbody>();
    if (wheelBody) wheelBody->SetCenterOfMass(m_CentreOfMassOffset);

    // The largest float makes the handbrake a lock: Move applies it in full for any handbrake
    // value above zero.
    m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
    m_Rigidbody = GetComponent<Rigidbody>();
    // Traction control at 1 starts the car with no torque and lets AdjustTorque build it up; at 0
    // the full torque is there from the start and never changes.
    m_CurrentTorque = m_FullTorqueOverAllWheels - (m_TractionControl * m_FullTorqueOverAllWheels);

    // Without a match manager (a bare test scene) the template's own switches stand.
    if (const MatchState* match = Find<MatchState>(*this)) {
        const int style = int(match->gameStyle);
        for (size_t i = 0; i < trailEffects.size(); ++i)
            if (trailEffects[i]) trailEffects[i]->SetActive(int(i) == style);
    }
}

// Every early return leaves the template's own speed, mass and health in place, and the health bar
// is then not set up from here.
void CarController::InitLevelData() {
    const Catalogue* catalogue = Find<Catalogue>(*this);
    if (!Find<DataManager>(*this) || !catalogue) return;
    const CarLevelDataConfigItem* level =
        catalogue->GetCarLevelData(carTypeId, Find<DataManager>(*this)->GetCarLevelById(carTypeId));
    if (!level) {
        Debug::LogError("CarController: no level data for car id '" + carTypeId + "'");
        return;
    }
    m_Topspeed = level->level_speed * kTopSpeedPerLevelSpeed;
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetMass(level->level_weight * kMassPerLevelWeight);
    if (CarHealth* health = GetComponent<CarHealth>()) {
        // Has to come before InitUI, which fills the car's health from healthMax.
        health->healthMax = level->level_health;
        health->InitUI();
    }
}

float CarController::CurrentSpeed() const {
    return m_Rigidbody ? Vec3::Magnitude(m_Rigidbody->velocity()) * kSpeedUnit : 0.f;
}

Transform* CarController::GetWheelCollider(int index) const {
    if (index < 0 || index >= 4 || !m_WheelColliders[size_t(index)]) return nullptr;
    return &m_WheelColliders[size_t(index)]->transform();
}

bool CarController::IsForwardNow() const {
    return m_Rigidbody && m_Rigidbody->velocity().z >= 0.f;
}

void CarController::Move(float steering, float accel, float footbrake, float handbrake) {
    // The wheel meshes only show the wheels: while nothing draws they stay put, and the first
    // step of a drawn frame puts them where the wheels are.
    if (gameObject().world().drawing()) {
        for (size_t i = 0; i < 4; ++i) {
            if (!m_WheelColliders[i] || !m_WheelMeshes[i]) continue;
            Vector3 position;
            Quaternion rotation;
            m_WheelColliders[i]->GetWorldPose(position, rotation);
            m_WheelMeshes[i]->transform().SetPositionAndRotation(position, rotation);
        }
    }

    steering = Mathf::Clamp(steering, -1.f, 1.f);
    AccelInput = accel = Mathf::Clamp(accel, 0.f, 1.f);
    // Callers pass the foot brake as -1 to 0 and the rest of the code uses 0 to 1: -0.5 becomes
    // 0.5, and a positive value counts as no brake.
    BrakeInput = footbrake = -1.f * Mathf::Clamp(footbrake, -1.f, 0.f);
    handbrake = Mathf::Clamp(handbrake, 0.f, 1.f);

    m_SteerAngle = steering * m_MaximumSteerAngle;
    if (m_WheelColliders[0]) m_WheelColliders[0]->steerAngle = m_SteerAngle;
    if (m_WheelColliders[1]) m_WheelColliders[1]->steerAngle = m_SteerAngle;

    // Comes before ApplyDrive, which measures the angle between the car's nose and the velocity
    // this call may have turned.
    SteerHelper();
    ApplyDrive(accel, footbrake);
    CapSpeed();

    // Placed after ApplyDrive so that the lock overrides the brake torque written there. The
    // braketorque flag remembers the lock, so the brakes are cleared once on release; clearing
    // them on every step without handbrake would wipe out the foot brake.
    if (handbrake > 0.f) {
        for (WheelCollider* w : m_WheelColliders)
            if (w) w->brakeTorque = m_MaxHandbrakeTorque;
        braketorque = true;
    } else if (braketorque) {
        for (WheelCollider* w : m_WheelColliders)
            if (w) w->brakeTorque = 0.f;
        braketorque = false;
    }

    // The revs are worked out with the gear of the previous step; a shift made by GearChanging
    // shows in them from the next Move.
    CalculateRevs();
    GearChanging();
    AddDownForce();
    TractionControl();
}

void CarController::SteerHelper() {
    if (!m_Rigidbody) return;
    for (WheelCollider* w : m_WheelColliders) {
        WheelHit hit;
        if (w) w->GetGroundHit(hit);
        // A wheel in the air: keep the old heading reference.
        if (hit.normal == kVec3Zero) return;
    }
    const float yaw = transform().eulerAngles().y;
    // Large jumps (a wrap past 0/360, a spin-out) would swing the velocity wildly.
    if (std::fabs(m_OldRotation - yaw) < 10.f) {
        // Turns the velocity by a share of the body's turn, so the car slides less: 4 degrees of
        // yaw with a helper of 0.5 turn it by 2.
        const float turn = (yaw - m_OldRotation) * m_SteerHelper;
        m_Rigidbody->SetVelocity(Quat::AngleAxis(turn, kVec3Up) * m_Rigidbody->velocity());
    }
    // Updated even when the jump was too large to use. Going from 359 to 1 skips one step, and the
    // next compares against 1 again.
    m_OldRotation = yaw;
}

// Splits the torque over the driven wheels: with 2000 at full throttle, four-wheel drive gives
// each wheel 500 and two-wheel drive gives each driven wheel 1000.
void CarController::ApplyDrive(float accel, float footbrake) {
    switch (m_CarDriveType) {
        case CarDriveType::FourWheelDrive: {
            const float thrust = accel * (m_CurrentTorque / 4.f);
            for (WheelCollider* w : m_WheelColliders)
                if (w) w->motorTorque = thrust;
            break;
        }
        case CarDriveType::FrontWheelDrive: {
            const float thrust = accel * (m_CurrentTorque / 2.f);
            if (m_WheelColliders[0]) m_WheelColliders[0]->motorTorque = thrust;
            if (m_WheelColliders[1]) m_WheelColliders[1]->motorTorque = thrust;
            break;
        }
        case CarDriveType::BackWheelDrive: {
            const float thrust = accel * (m_CurrentTorque / 2.f);
            if (m_WheelColliders[2]) m_WheelColliders[2]->motorTorque = thrust;
            if (m_WheelColliders[3]) m_WheelColliders[3]->motorTorque = thrust;
            break;
        }
    }

    if (!m_Rigidbody) return;
    // Setting wheel torques moves nothing, so the speed and the heading against the motion are
    // read once for every wheel and for the slide check.
    const bool fast = CurrentSpeed() > 5.f;
    // Below the speed threshold the direction of motion says little, so the angle is left at 0 and
    // rollingForward is false; the foot brake then means reverse.
    const float heading = fast ? Vec3::Angle(transform().forward(), m_Rigidbody->velocity()) : 0.f;
    const bool rollingForward = fast && heading < 50.f;
    for (WheelCollider* w : m_WheelColliders) {
        if (!w) continue;
        if (rollingForward) {
            w->brakeTorque = m_BrakeTorque * footbrake;
        } else if (footbrake > 0.f) {
            // The brake must be released or it would hold the wheel against the reverse torque.
            // Reverse acts on all four wheels whatever the drive type and replaces the thrust set
            // above. Backing up faster than 5 speed units trips the stop below, which keeps
            // reversing slow.
            w->brakeTorque = 0.f;
            w->motorTorque = -m_ReverseTorque * footbrake;
        }
    }

    // Sliding backwards at speed: stop dead rather than fight the slide.
    if (fast && heading > 120.f) m_Rigidbody->SetVelocity(kVec3Zero);
}

void CarController::CapSpeed() {
    if (!m_Rigidbody) return;
    const Vector3 velocity = m_Rigidbody->velocity();
    const float m = Vec3::Magnitude(velocity);
    // The cap drives a car on its wheels up to full speed; off them it only ever slows it, or a
    // car thrown upwards would keep its speed against gravity and sail over the walls.
    bool grounded = false;
    for (const WheelCollider* w : m_WheelColliders) grounded = grounded || (w && w->isGrounded());
    auto cap = [&](float limit) {
        if (grounded || m > limit) m_Rigidbody->SetVelocity(Vec3::Normalized(velocity) * limit);
    };
    switch (m_SpeedType) {
        case SpeedType::MPH:
            // This factor is twice the one used for the limit, so the cap sets in at half the top
            // speed. For 200 that is about 44.7 metres per second: a grounded car is then set to
            // 89.4, while one in the air is touched only above 89.4.
            speed = m * 4.4738727f;
            if (speed > m_Topspeed) cap(m_Topspeed / 2.2369363f);
            break;
        case SpeedType::KPH:
            speed = m * 3.6f;
            if (speed > m_Topspeed) cap(m_Topspeed / 3.6f);
            break;
        default:
            speed = m;
            break;
    }
}

void CarController::CalculateGearFactor() {
    const float f = 1.f / float(NoOfGears);
    const float r = m_Topspeed != 0.f ? std::fabs(CurrentSpeed() / m_Topspeed) : 0.f;
    // How far the speed has come through the current gear's band. With a top speed of 200, gear 2
    // spans 80 to 120, so 90 gives 0.25. The Lerp below eases towards it, so a shift doesn't make
    // the revs jump.
    const float target = Mathf::InverseLerp(f * float(m_GearNum), f * float(m_GearNum + 1), r);
    m_GearFactor = Mathf::Lerp(m_GearFactor, target, Time::deltaTime * 5.f);
}

void CarController::CalculateRevs() {
    CalculateGearFactor();
    const float g = float(m_GearNum) / float(NoOfGears);
    // Raises the bottom of the rev range quickly over the first gears. With a boundary of 1, gear
    // 2 has g = 0.4, low = 0.64 and high = 1, so a gear factor of 0.25 gives revs of 0.73.
    const float curve = 1.f - (1.f - g) * (1.f - g);
    const float low = curve * m_RevRangeBoundary;
    const float high = (1.f - g) * m_RevRangeBoundary + g;
    Revs = (1.f - m_GearFactor) * low + m_GearFactor * high;
}

void CarController::GearChanging() {
    const float r = m_Topspeed != 0.f ? std::fabs(CurrentSpeed() / m_Topspeed) : 0.f;
    const float n = float(NoOfGears);
    const int oldGear = m_GearNum;
    // Both limits come from the gear held on entry, so a call shifts by one gear at most. In gear
    // 2 of five, a ratio under 0.4 shifts down and one over 0.6 shifts up.
    const float upGearLimit = float(oldGear + 1) / n;
    const float downGearLimit = float(oldGear) / n;
    if (m_GearNum > 0 && r < downGearLimit) m_GearNum--;
    if (r > upGearLimit && m_GearNum < NoOfGears - 1) m_GearNum++;
}

void CarController::AddDownForce() {
    if (!m_Rigidbody) return;
    // Grows with speed and pushes along the car's own down direction: at 20 metres per second and
    // a factor of 100 it is 2000, and a standing car gets none.
    m_Rigidbody->AddForce(-transform().up() * m_Downforce * Vec3::Magnitude(m_Rigidbody->velocity()));
}

bool CarController::IsDriven(int wheel) const {
    switch (m_CarDriveType) {
        case CarDriveType::FourWheelDrive: return true;
        case CarDriveType::FrontWheelDrive: return wheel < 2;
        case CarDriveType::BackWheelDrive: return wheel >= 2;
    }
    return false;
}

// All driven wheels adjust the one shared torque, so a single slipping wheel lowers it for the
// others too. Three gripping and one slipping give a net gain of 20 times m_TractionControl per
// step.
void CarController::TractionControl() {
    for (int i = 0; i < 4; ++i) {
        if (!IsDriven(i) || !m_WheelColliders[size_t(i)]) continue;
        WheelHit hit;
        m_WheelColliders[size_t(i)]->GetGroundHit(hit);
        AdjustTorque(hit.forwardSlip);
    }
}

void CarController::AdjustTorque(float forwardSlip) {
    if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0.f) {
        m_CurrentTorque -= 10.f * m_TractionControl;
    } else {
        m_CurrentTorque += 10.f * m_TractionControl;
        // Grip can only restore the torque up to the template's full value.
        if (m_CurrentTorque > m_FullTorqueOverAllWheels) m_CurrentTorque = m_FullTorqueOverAllWheels;
    }
}

}  // namespace td
