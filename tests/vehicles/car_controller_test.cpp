/*
 * Checks the steps of CarController one at a time on a car standing in a physics world. The
 * fixture first lets the car run for half a second, so that its level data is loaded and its
 * wheels have found the ground. A test then overwrites the tuning fields it needs, sets rotation
 * and velocity by hand, calls a single step such as CapSpeed or ApplyDrive, and reads the result
 * from the body, the wheel colliders or the controller. Mostly no frame runs between setting and
 * reading, so gravity and tyre forces do not blur the numbers. Fields set in one case stay set for
 * the next, which makes the order inside a test matter.
 */
#include <cmath>
#include <limits>

#include "match/game_manager.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "support/allocation_counter.h"
#include "vehicles/vehicle_world.h"

namespace td {
namespace {

using testing::VehicleWorld;

// Gives every test a fresh, settled car at the origin. Tests may change its fields freely, but
// only after SetUp, since the first frame writes the level values over them.
class CarControllerTest : public VehicleWorld {
protected:
    CarController* car = nullptr;

    void SetUp() override {
        VehicleWorld::SetUp();
        car = MakeCar("001", true, {0.f, 0.2f, 0.f}, 0.f, "001");
        ASSERT_NE(car, nullptr);
        hw.StepSeconds(0.5);  // first frame ran; settled on its wheels (no driver on a bare AI car)
    }
    Rigidbody& body() { return Body(*car); }
    // Faces +z exactly, moving with `velocity`.
    void Pose(const Vector3& velocity) {
        // With no rotation the car's forward is world +z, so a velocity's z part is its forward
        // speed and its angle from +z is the slide angle.
        car->transform().SetRotation(kQuatIdentity);
        body().SetVelocity(velocity);
    }
};

TEST_F(CarControllerTest, FirstFrameLoadsTheLevelData) {
    const CarLevelDataConfigItem* level = World::Current()->GetService<Catalogue>()->GetCarLevelData("001", World::Current()->GetService<DataManager>()->GetCarLevelById("001"));
    ASSERT_NE(level, nullptr);
    // Level values are scaled on loading: speed by 30 and weight by 10, while health is taken as
    // it is. A level_speed of 2 would give a top speed of 60.
    EXPECT_FLOAT_EQ(car->m_Topspeed, level->level_speed * 30.f);
    EXPECT_FLOAT_EQ(body().mass(), level->level_weight * 10.f);
    auto* health = car->GetComponent<CarHealth>();
    EXPECT_FLOAT_EQ(health->healthMax, level->level_health);
    EXPECT_FLOAT_EQ(health->health, level->level_health);
    EXPECT_EQ(car->m_MaxHandbrakeTorque, std::numeric_limits<float>::max());
    EXPECT_EQ(body().centerOfMass(), car->m_CentreOfMassOffset);
    EXPECT_FALSE(car->isDead);
}

TEST_F(CarControllerTest, SpeedCapInBothUnits) {
    struct Case {
        SpeedType unit;
        float magnitude, expected;
    };
    // A cap of 60 is 60 / 2.237 = 26.82 m/s in MPH and 60 / 3.6 = 16.67 m/s in KPH. In MPH the cap
    // already acts above half: 14 m/s is 31.3 mph, over 30, and is raised to the full 26.82, while
    // 13 m/s is 29.1 mph and stays. In KPH only speeds above the full cap change: 17 m/s is 61.2
    // km/h, 16 m/s is 57.6.
    for (Case c : {Case{SpeedType::MPH, 14.f, 26.82f}, Case{SpeedType::MPH, 13.f, 13.f},
                   Case{SpeedType::KPH, 17.f, 16.67f}, Case{SpeedType::KPH, 16.f, 16.f}}) {
        car->m_SpeedType = c.unit;
        car->m_Topspeed = 60.f;
        Pose({0.f, 0.f, c.magnitude});
        car->CapSpeed();
        EXPECT_NEAR(Vec3::Magnitude(body().velocity()), c.expected, 0.01f) << c.magnitude;
        EXPECT_NEAR(body().velocity().x, 0.f, 1e-4f) << "keeps its direction";
    }
}

// Off its wheels the cap only ever slows a car: holding a thrown car at full speed against
// gravity carried cars up trees and over the arena's walls.
TEST_F(CarControllerTest, TheSpeedCapLiftsNoCarInTheAir) {
    struct Case {
        const char* what;
        float height;     // of the car above its resting pose
        float magnitude;  // m/s, upwards and forwards alike
        float expected;
    };
    car->m_SpeedType = SpeedType::MPH;
    car->m_Topspeed = 60.f;
    const Vector3 rest = car->transform().position();
    // The grounded case must come first, because nothing puts the car back on the ground after it
    // has been lifted. In the air 14 m/s stays as it is, though over half the cap, and 30 m/s,
    // about 67 mph, is still cut to 26.82.
    for (Case c : {Case{"on its wheels, over half", 0.f, 14.f, 26.82f}, Case{"in the air, over half", 5.f, 14.f, 14.f},
                   Case{"in the air, over full", 5.f, 30.f, 26.82f}}) {
        if (c.height > 0.f) {
            car->transform().SetPosition(rest + Vector3(0.f, c.height, 0.f));
            hw.StepFrames(3);  // the wheels look for the ground from up there
        }
        // Makes sure the case tests what it says: a car that had not left the ground, or had not
        // settled on it, would take the other branch.
        ASSERT_EQ(c.height == 0.f, car->m_WheelColliders[0]->isGrounded()) << c.what;
        // The magnitude is that of the whole velocity, so 14 m/s means about 9.9 m/s upwards and
        // 9.9 m/s forwards.
        Pose(Vec3::Normalized(Vector3(0.f, 1.f, 1.f)) * c.magnitude);
        car->CapSpeed();
        EXPECT_NEAR(Vec3::Magnitude(body().velocity()), c.expected, 0.01f) << c.what;
    }
}

TEST_F(CarControllerTest, SlidingBackwardsPastOneHundredTwentyDegreesStopsDead) {
    struct Case {
        float degrees;
        bool stops;
    };
    // The limit itself does not stop the car: 121 degrees does, exactly 120 does not.
    for (Case c : {Case{150.f, true}, Case{121.f, true}, Case{120.f, false}, Case{90.f, false}}) {
        // The angle is measured from the car's nose towards +x. At 150 degrees and 6 m/s the
        // velocity is x = 3, z = -5.2.
        const float r = c.degrees * Mathf::Deg2Rad;
        const Vector3 v = Vector3(std::sin(r), 0.f, std::cos(r)) * 6.f;  // speed 13.4 in the car unit
        Pose(v);
        car->ApplyDrive(1.f, 0.f);
        if (c.stops)
            EXPECT_EQ(body().velocity(), kVec3Zero) << c.degrees;
        else
            EXPECT_NEAR(Vec3::Distance(body().velocity(), v), 0.f, 1e-4f) << c.degrees;
    }
    // Slow backwards drift is left alone.
    Pose({0.f, 0.f, -2.f});
    // This drift points 180 degrees backwards, so only its low speed, about 4.5 in the car unit,
    // spares it.
    car->ApplyDrive(1.f, 0.f);
    EXPECT_NEAR(body().velocity().z, -2.f, 1e-4f);
}

TEST_F(CarControllerTest, DriveSplitsTorqueByDriveType) {
    car->m_CurrentTorque = 1000.f;
    struct Case {
        CarDriveType type;
        float front, rear;
    };
    // Full throttle shares the torque of 1000 in two ways: a quarter to each wheel with four
    // driven, half to each with two.
    for (Case c : {Case{CarDriveType::FourWheelDrive, 250.f, 250.f}, Case{CarDriveType::FrontWheelDrive, 500.f, 0.f},
                   Case{CarDriveType::BackWheelDrive, 0.f, 500.f}}) {
        // Cleared so that a wheel that is not driven cannot show the torque of the case before.
        for (auto* w : car->m_WheelColliders) w->motorTorque = 0.f;
        car->m_CarDriveType = c.type;
        Pose(kVec3Zero);
        car->ApplyDrive(1.f, 0.f);
        EXPECT_FLOAT_EQ(car->m_WheelColliders[0]->motorTorque, c.front);
        EXPECT_FLOAT_EQ(car->m_WheelColliders[1]->motorTorque, c.front);
        EXPECT_FLOAT_EQ(car->m_WheelColliders[2]->motorTorque, c.rear);
        EXPECT_FLOAT_EQ(car->m_WheelColliders[3]->motorTorque, c.rear);
    }
    // Footbrake while rolling forward brakes; standing still it reverses.
    car->m_CarDriveType = CarDriveType::FourWheelDrive;
    Pose({0.f, 0.f, 8.f});
    car->ApplyDrive(0.f, 0.5f);
    EXPECT_FLOAT_EQ(car->m_WheelColliders[2]->brakeTorque, car->m_BrakeTorque * 0.5f);
    Pose(kVec3Zero);
    // The same pedal value now means reverse. The brake torque left by the call before must go
    // back to 0, or the wheels would work against the reversing motor.
    car->ApplyDrive(0.f, 0.5f);
    EXPECT_FLOAT_EQ(car->m_WheelColliders[2]->brakeTorque, 0.f);
    EXPECT_FLOAT_EQ(car->m_WheelColliders[2]->motorTorque, -car->m_ReverseTorque * 0.5f);
}

TEST_F(CarControllerTest, TractionControlStartsLowAndStepsByTenTimesItsStrength) {
    struct Case {
        float strength, start, afterOneStep;
    };
    // Standing still the wheels do not slip, so each driven wheel adds to the torque.
    for (Case c : {Case{0.f, 3000.f, 3000.f}, Case{0.5f, 1500.f, 1520.f}}) {
        car->m_FullTorqueOverAllWheels = 3000.f;
        car->m_TractionControl = c.strength;
        // The start torque is the full torque less the share held back by the strength: 3000 - 0.5
        // * 3000 = 1500.
        car->m_CurrentTorque = car->m_FullTorqueOverAllWheels - c.strength * car->m_FullTorqueOverAllWheels;
        EXPECT_FLOAT_EQ(car->m_CurrentTorque, c.start);
        // Each driven wheel that grips adds 10 * strength. At 0.5 that is 5 for each of four
        // wheels, so 1500 becomes 1520; at strength 0 nothing is added.
        car->TractionControl();
        EXPECT_FLOAT_EQ(car->m_CurrentTorque, c.afterOneStep) << c.strength;
    }
    // Front drive adjusts for two wheels; the torque never passes its maximum.
    car->m_CarDriveType = CarDriveType::FrontWheelDrive;
    // The strength of 0.5 is still set from the last case, so two driven wheels add 2 * 5 = 10.
    car->m_CurrentTorque = 1500.f;
    car->TractionControl();
    EXPECT_FLOAT_EQ(car->m_CurrentTorque, 1510.f);
    // Two steps of 5 would give 3005, which is held at the full 3000.
    car->m_CurrentTorque = 2995.f;
    car->TractionControl();
    EXPECT_FLOAT_EQ(car->m_CurrentTorque, 3000.f);
    // Wheels slipping past the limit take torque away, 5 per wheel.
    car->m_SlipLimit = -1.f;
    // A limit of -1 makes even a wheel without slip count as slipping. The drive is still on the
    // front wheels, so 3000 loses 2 * 5.
    car->TractionControl();
    EXPECT_FLOAT_EQ(car->m_CurrentTorque, 2990.f);
}

TEST_F(CarControllerTest, GearsShiftOnTheSpeedBands) {
    struct Case {
        int gear;
        float ratio;
        int expected;
    };
    // Each of the five gears covers a fifth of the top speed, gear 1 from 0.2 to 0.4. A call
    // shifts by one gear at most: gear 2 at 0.9 goes to 3, although 0.9 lies in the band of gear
    // 4, and gear 3 at 0.1 goes only to 2. The last gear has nothing above it and stays.
    for (Case c : {Case{0, 0.25f, 1}, Case{1, 0.15f, 0}, Case{1, 0.3f, 1}, Case{4, 0.99f, 4}, Case{2, 0.9f, 3},
                   Case{3, 0.1f, 2}}) {
        car->m_Topspeed = 100.f;
        car->m_GearNum = c.gear;
        // The ratio is of the top speed in the car's own unit, while the body wants metres per
        // second, hence the division.
        Pose({0.f, 0.f, c.ratio * 100.f / CarController::kSpeedUnit});
        car->GearChanging();
        EXPECT_EQ(car->m_GearNum, c.expected) << "gear " << c.gear << " at " << c.ratio;
    }
}

TEST_F(CarControllerTest, RevsFollowTheGearCurve) {
    car->m_RevRangeBoundary = 1.f;
    car->m_GearNum = 0;
    car->m_GearFactor = 0.f;
    Pose(kVec3Zero);
    car->CalculateRevs();
    EXPECT_FLOAT_EQ(car->Revs, 0.f);
    // The gear's start is 2 / 5 = 0.4, and the curve 1 - (1 - g) * (1 - g) lifts it to 1 - 0.36 =
    // 0.64. The upper end is the range boundary set above.
    car->m_GearNum = 2;  // g = 0.4: low = 0.64, high = 1
    car->m_GearFactor = 0.5f;
    car->m_Topspeed = 100.f;
    Pose({0.f, 0.f, 0.5f * 100.f / CarController::kSpeedUnit});  // r = 0.5, halfway through gear 2
    Time::deltaTime = 0.f;                                          // hold the factor still
    car->CalculateRevs();
    // Halfway between the two ends: 0.32 + 0.5 = 0.82.
    EXPECT_NEAR(car->Revs, 0.5f * 0.64f + 0.5f * 1.f, 1e-5f);
}

TEST_F(CarControllerTest, SteerHelperTurnsVelocityOnlyForSmallHeadingChanges) {
    car->m_SteerHelper = 0.5f;
    struct Case {
        float headingChange, expectedTurn;
    };
    // The velocity turns by the heading change times the helper's strength, so 4 degrees gives 2
    // and -6 gives -3. A change of 10 degrees or more is left out altogether.
    for (Case c : {Case{4.f, 2.f}, Case{-6.f, -3.f}, Case{10.f, 0.f}, Case{30.f, 0.f}}) {
        // Only the velocity of this pose is kept, as the rotation is replaced below. The car moves
        // along +z, so the angle measured from world forward is just what the helper added.
        Pose({0.f, 0.f, 10.f});
        // Keep both readings on the same side of 0/360: face 40° and measure from there.
        car->transform().SetRotation(Quat::Euler(0.f, 40.f, 0.f));
        const float yaw = car->transform().eulerAngles().y;
        car->m_OldRotation = yaw - c.headingChange;
        car->SteerHelper();
        const Vector3 v = body().velocity();
        const float turned = Vec3::SignedAngle(kVec3Forward, v, kVec3Up);
        EXPECT_NEAR(turned, c.expectedTurn, 0.01f) << c.headingChange;
        // The reference moves on even when the change was too large to act on; otherwise a single
        // big turn would block the helper from then on.
        EXPECT_EQ(car->m_OldRotation, yaw) << "reference updated";
    }
    // In the air nothing changes, the reference included.
    car->transform().SetPosition({0.f, 30.f, 0.f});
    // The wheels learn that they have no ground under them only when physics steps.
    hw.StepFrames(2);
    Pose({0.f, 0.f, 10.f});
    // On the ground this call would set the reference to the present yaw of 0. The jump from 37 is
    // too large to turn the velocity anyway, so it is the kept 37 that proves the early return.
    car->m_OldRotation = 37.f;
    car->SteerHelper();
    EXPECT_FLOAT_EQ(car->m_OldRotation, 37.f);
    EXPECT_NEAR(body().velocity().x, 0.f, 1e-5f);
}

TEST_F(CarControllerTest, HandbrakeLocksAllWheelsAndReleases) {
    car->Move(0.f, 0.f, 0.f, 1.f);
    EXPECT_TRUE(car->braketorque);
    // Compared exactly, since the handbrake torque is the largest float and must reach the wheels
    // unscaled.
    for (auto* w : car->m_WheelColliders) EXPECT_EQ(w->brakeTorque, car->m_MaxHandbrakeTorque);
    car->Move(0.f, 0.f, 0.f, 0.f);
    EXPECT_FALSE(car->braketorque);
    for (auto* w : car->m_WheelColliders) EXPECT_EQ(w->brakeTorque, 0.f);
}

TEST_F(CarControllerTest, MoveClampsItsInputsAndSteersTheFrontWheels) {
    // Steering 3 and throttle 2 are both cut to 1. The footbrake is 0.7, but its useful range is
    // -1 to 0, so it counts as 0.
    car->Move(3.f, 2.f, 0.7f, 0.f);
    EXPECT_FLOAT_EQ(car->CurrentSteerAngle(), car->m_MaximumSteerAngle);
    EXPECT_FLOAT_EQ(car->m_WheelColliders[0]->steerAngle, car->m_MaximumSteerAngle);
    EXPECT_FLOAT_EQ(car->m_WheelColliders[2]->steerAngle, 0.f);
    EXPECT_FLOAT_EQ(car->AccelInput, 1.f);
    EXPECT_FLOAT_EQ(car->BrakeInput, 0.f) << "only negative footbrake values count";
    // Throttle below 0 becomes 0, footbrake -0.4 is stored as 0.4, and half left lock gives minus
    // half the steering angle.
    car->Move(-0.5f, -1.f, -0.4f, 0.f);
    EXPECT_FLOAT_EQ(car->CurrentSteerAngle(), -0.5f * car->m_MaximumSteerAngle);
    EXPECT_FLOAT_EQ(car->AccelInput, 0.f);
    EXPECT_FLOAT_EQ(car->BrakeInput, 0.4f);
}

TEST_F(CarControllerTest, TheWheelMeshesFollowTheWheelsWhileSomethingDraws) {
    // Wheel 1 is a front wheel, so the steering in Move would show on its mesh if the mesh were
    // placed.
    Transform& mesh = car->m_WheelMeshes[1]->transform();
    const Vector3 resting = mesh.localPosition();
    const Quaternion unturned = mesh.localRotation();
    car->Move(0.5f, 0.f, 0.f, 0.f);
    EXPECT_EQ(mesh.localPosition(), resting) << "nothing draws: the mesh is not placed";
    EXPECT_EQ(mesh.localRotation(), unturned);

    hw.PretendDrawing();
    car->Move(0.5f, 0.f, 0.f, 0.f);
    Vector3 p;
    Quaternion q;
    car->m_WheelColliders[1]->GetWorldPose(p, q);
    EXPECT_NEAR(Vec3::Distance(mesh.position(), p), 0.f, 1e-4f) << "the visual wheel sits on the physics wheel";
    EXPECT_NEAR(Quat::Angle(mesh.rotation(), q), 0.f, 0.01f) << "and is turned like it";
}

TEST_F(CarControllerTest, MoveAllocatesNothing) {
    // A first call outside the count, so that anything set up once is not charged to the repeated
    // calls.
    car->Move(0.3f, 1.f, 0.f, 0.f);
    testing::AllocationCounter counter;
    for (int i = 0; i < 50; ++i) car->Move(0.3f, 1.f, 0.f, 0.f);
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(CarControllerTest, IsForwardNowLooksAtWorldZOnly) {
    car->transform().SetRotation(Quat::Euler(0.f, 180.f, 0.f));
    body().SetVelocity({0.f, 0.f, 3.f});
    EXPECT_TRUE(car->IsForwardNow()) << "moving along +z while facing -z";
    body().SetVelocity({0.f, 0.f, -3.f});
    EXPECT_FALSE(car->IsForwardNow());
    body().SetVelocity(kVec3Zero);
    // Standing still counts as forward.
    EXPECT_TRUE(car->IsForwardNow());
    EXPECT_FLOAT_EQ(car->GetCameraSpeed(), 0.f);
    // A 3-4-5 triangle: 5 m/s is about 11.18 mph, and the camera speed is 1.8 times that, about
    // 20.1.
    body().SetVelocity({3.f, 0.f, 4.f});
    EXPECT_NEAR(car->CurrentSpeed(), 5.f * 2.23693629f, 1e-4f);
    EXPECT_NEAR(car->GetCameraSpeed(), 5.f * 2.23693629f * 1.8f, 1e-3f);
    EXPECT_EQ(car->GetWheelCollider(2), &car->m_WheelColliders[2]->transform());
}

TEST_F(CarControllerTest, OnlyTheArenaStylesTrailIsShown) {
    auto& gm = hw.Create("GameManager").AddComponent<GameManager>();
    for (int style = 0; style < 3; ++style) {
        gm.match.gameStyle = E_GameStyle(style);
        // The style is set before the car is made and the frame after it lets the car pick its
        // trail, so each style needs a new car. They stand 10 m apart, clear of each other and of
        // the fixture's car at the origin.
        CarController* other = MakeCar("004", false, {10.f * float(style + 1), 0.2f, 0.f});
        hw.StepFrame();
        ASSERT_EQ(other->trailEffects.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(other->trailEffects[size_t(i)]->activeSelf(), i == style) << style;
    }
}

}  // namespace
}  // namespace td
