// A four-wheel test car on flat ground must behave like a car.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/physics/physics.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Drives a box-hulled car on four wheel colliders over a flat slab and checks how the wheels share
// mass, carry, push, steer, brake and hang in the air. The fixture builds ground, body and wheels
// and steps two seconds, so each test begins with a car resting on its springs. Tests write
// torque, brake and steer values to the wheels, step the world, then read the body, the root
// transform and the wheels. Those values stay in force until written again, so the order of
// setting, stepping and reading matters.
struct TestCar {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right

    // The torque is per wheel and goes to all four, so Motor(400) applies 1600 in total; a
    // negative value pushes backwards.
    void Motor(float perWheel) {
        for (auto* w : wheels) w->motorTorque = perWheel;
    }
    void Brake(float perWheel) {
        for (auto* w : wheels) w->brakeTorque = perWheel;
    }
    // Relies on slots 0 and 1 being the front pair. A positive angle is expected to raise
    // Heading().
    void Steer(float degrees) {
        wheels[0]->steerAngle = degrees;
        wheels[1]->steerAngle = degrees;
    }
    float ForwardSpeed() const { return Vec3::Dot(body->velocity(), root->transform().forward()); }
    float SideSpeed() const { return Vec3::Dot(body->velocity(), root->transform().right()); }
    float Heading() const { return root->transform().eulerAngles().y; }
    // Cosine of the tilt: 1 upright, 0 on a side, negative on the roof. A bound of 0.95 allows
    // about 18 degrees.
    float UpY() const { return root->transform().up().y; }
};

class CarTest : public ::testing::Test {
protected:
    HeadlessWorld hw;
    TestCar car;

    void SetUp() override {
        GameObject& ground = hw.Create("ground");
        ground.SetLayer(LayerMask::NameToLayer("Ground"));
        // The slab is 1 thick, so centring it at -0.5 puts its top at y = 0, the level the wheel
        // heights are checked against.
        ground.transform().SetPosition({0.f, -0.5f, 0.f});
        ground.AddComponent<BoxCollider>().SetSize({400.f, 1.f, 400.f});

        GameObject& root = hw.Create("car");
        root.SetLayer(LayerMask::NameToLayer("Car"));
        root.transform().SetPosition({0.f, 0.6f, 0.f});
        auto& hull = root.AddComponent<BoxCollider>();
        hull.SetSize({1.8f, 0.6f, 4.f});
        // The hull spans 0.2 to 0.8 above the root, so its underside clears the ground and the
        // wheels do the carrying.
        hull.SetCenter({0.f, 0.5f, 0.f});
        car.body = &root.AddComponent<Rigidbody>();
        car.body->SetMass(1200.f);
        car.body->SetCenterOfMass({0.f, 0.1f, 0.f});
        car.root = &root;
        // The order must match the wheels array: front pair at z = 1.3 first, left before right.
        // Steer() depends on it.
        const Vector3 mounts[4] = {{-0.85f, 0.3f, 1.3f}, {0.85f, 0.3f, 1.3f}, {-0.85f, 0.3f, -1.3f}, {0.85f, 0.3f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            GameObject& w = hw.Create("wheel" + std::to_string(i), &root.transform());
            w.transform().SetLocalPosition(mounts[i]);
            auto& wc = w.AddComponent<WheelCollider>();
            wc.radius = 0.35f;
            wc.suspensionDistance = 0.25f;
            wc.mass = 20.f;
            car.wheels[size_t(i)] = &wc;
        }
        hw.StepSeconds(2.0);  // settle
    }

    // Drives up to about `speed` m/s straight ahead.
    void GetUpTo(float speed) {
        // Torque 400 at radius 0.35 on four wheels pushes with about 4570 N, or 3.8 m/s² on 1200
        // kg before losses, so 10 m/s takes roughly 3 s. The motor is off again on success,
        // leaving the car coasting.
        car.Motor(400.f);
        ASSERT_TRUE(hw.StepUntil([&] { return car.ForwardSpeed() >= speed; }, 60 * 15));
        car.Motor(0.f);
    }
};

// Each wheel carries its body's mass shared among the wheels on that body, and the share
// follows wheels switched off, switched back on and moved to another body.
TEST_F(CarTest, WheelsShareTheirOwnBodysMass) {
    GameObject& trailer = hw.Create("trailer");
    trailer.transform().SetPosition({10.f, 0.6f, 0.f});
    trailer.AddComponent<BoxCollider>().SetSize({1.8f, 0.6f, 2.f});
    auto& trailerBody = trailer.AddComponent<Rigidbody>();
    trailerBody.SetMass(400.f);
    hw.StepFrame();
    for (auto* w : car.wheels) EXPECT_FLOAT_EQ(w->sprungMass(), 300.f);

    // Three wheels now split 1200, so each share rises from 300 to 400.
    car.wheels[3]->SetEnabled(false);
    hw.StepFrame();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(car.wheels[size_t(i)]->sprungMass(), 400.f) << i;

    car.wheels[3]->SetEnabled(true);
    // Both bodies should end at 400 per wheel: 400 / 1 on the trailer and 1200 / 3 on the car,
    // whose wheel 3 is back on. Four wheels still counted on the car would give 300.
    car.wheels[2]->transform().SetParent(&trailer.transform());
    hw.StepFrame();
    // The moved wheel is counted under its new body from this step on; the wheels stepped
    // before it still saw it on the car.
    EXPECT_FLOAT_EQ(car.wheels[2]->sprungMass(), 400.f);
    hw.StepFrame();
    for (int i : {0, 1, 3}) EXPECT_FLOAT_EQ(car.wheels[size_t(i)]->sprungMass(), 400.f) << i;
    EXPECT_FLOAT_EQ(car.wheels[2]->sprungMass(), 400.f);
}

TEST_F(CarTest, SettlesOnItsSuspensionAndStaysStill) {

    Vector3 p0 = car.root->transform().position();
    // Tracking the extremes over every frame catches a bounce that comparing only the first and
    // last heights could miss.
    float minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 120; ++i) {
        hw.StepFrame();
        float y = car.root->transform().position().y;
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    Vector3 p1 = car.root->transform().position();
    EXPECT_LT(maxY - minY, 0.005f) << "no bouncing";
    EXPECT_LT(glm::length(Vector3(p1.x - p0.x, 0.f, p1.z - p0.z)), 0.01f) << "no creeping or shaking";
    EXPECT_LT(glm::length(car.body->velocity()), 0.02f);
    EXPECT_GT(car.UpY(), 0.999f);
    for (auto* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
        // An even split is 1200 * 9.81 / 4 = 2943; the margin of 450 is about 15 percent of that.
        EXPECT_NEAR(hit.force, 1200.f * 9.81f / 4.f, 450.f) << "each wheel carries its share";
        EXPECT_NEAR(hit.forwardSlip, 0.f, 0.01f);
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, w->radius, 0.03f) << "the wheel sits on the ground";
    }
    // Full brakes on a car at rest do not make it jump.
    car.Brake(1e30f);
    hw.StepSeconds(0.5);
    EXPECT_LT(glm::length(car.body->velocity()), 0.02f);
}

TEST_F(CarTest, AcceleratesUnderMotorTorque) {
    car.Motor(400.f);
    hw.StepSeconds(1.0);
    float v1 = car.ForwardSpeed();
    hw.StepSeconds(2.0);
    float v3 = car.ForwardSpeed();
    EXPECT_GT(v1, 2.f);
    EXPECT_GT(v3, v1 + 3.f);
    EXPECT_LT(std::fabs(car.SideSpeed()), 0.05f) << "straight ahead";
    EXPECT_GT(car.root->transform().position().z, 5.f);
    WheelHit hit;
    // Slip is read while the motor still drives forward, so this must come before the torque is
    // reversed.
    ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.f) << "a driven wheel reports forward slip";
    EXPECT_GT(car.wheels[2]->rpm(), 0.f);
    car.Motor(-400.f);  // reverse torque slows it down
    hw.StepSeconds(1.0);
    EXPECT_LT(car.ForwardSpeed(), v3 - 2.f);
}

TEST_F(CarTest, TurnsTheWayTheSteerAngleSaysAndGrips) {
    struct Case {
        float steer;
        float sign;
    };
    for (Case c : {Case{15.f, 1.f}, Case{-15.f, -1.f}}) {
        // Both cases start level at the origin, facing +z and without motion; otherwise the second
        // would inherit the heading and speed left by the first.
        car.root->transform().SetPositionAndRotation({0.f, 0.45f, 0.f}, kQuatIdentity);
        car.body->SetVelocity(Vector3(0.f));
        car.body->SetAngularVelocity(Vector3(0.f));
        hw.StepSeconds(0.5);
        // GetUpTo ends with the motor off, so the holding torque has to be set after it.
        GetUpTo(10.f);
        car.Motor(150.f);  // hold moderate speed through the turn
        car.Steer(c.steer);
        float worstSlide = 0.f, lowestUp = 1.f;
        float start = car.Heading();
        for (int i = 0; i < 60; ++i) {
            hw.StepFrame();
            float speed = glm::length(car.body->velocity());
            // The first 21 frames are left out while the car turns in. Dividing by at least 1
            // keeps the ratio small near standstill; 0.15 means sliding about 9 degrees off the
            // nose.
            if (i > 20) worstSlide = std::max(worstSlide, std::fabs(car.SideSpeed()) / std::max(speed, 1.f));
            lowestUp = std::min(lowestUp, car.UpY());
        }
        // The signed shortest difference survives the wrap: from 350 to 20 is 30, not -330.
        // Multiplying by the sign makes a correct left turn positive too.
        float turned = Mathf::DeltaAngle(start, car.Heading());
        EXPECT_GT(turned * c.sign, 20.f) << "steer " << c.steer;
        EXPECT_LT(worstSlide, 0.15f) << "grips in the turn, steer " << c.steer;
        EXPECT_GT(lowestUp, 0.95f) << "stays upright, steer " << c.steer;
        car.Steer(0.f);
        car.Brake(3000.f);
        hw.StepSeconds(3.0);
        // Brakes must come off here, or they would hold the car in the next case.
        car.Brake(0.f);
    }
}

TEST_F(CarTest, TheWheelPoseTurnsWithEachNewSteerAngle) {
    // Back and forth, the same angle twice, and both zeros: the pose always shows the angle set now.
    const float angles[] = {0.f, 25.f, 25.f, -25.f, -0.f, 0.f, 10.5f, -40.f};
    WheelCollider& w = *car.wheels[0];
    for (float a : angles) {
        car.Steer(a);
        Vector3 pos;
        Quaternion rot;
        w.GetWorldPose(pos, rot);
        // The comparison is exact, so the factors must be multiplied in this order: wheel
        // rotation, steer about up, then spin about right, which is zero because the car has not
        // driven.
        const Quaternion want =
            w.transform().rotation() * Quat::AngleAxis(a, kVec3Up) * Quat::AngleAxis(0.f, kVec3Right);
        EXPECT_EQ(rot, want) << "steer " << a;
    }
}

TEST_F(CarTest, StopsUnderBrakeTorqueAndStaysStopped) {
    GetUpTo(12.f);
    float z0 = car.root->transform().position().z;
    car.Brake(2500.f);
    ASSERT_TRUE(hw.StepUntil([&] { return glm::length(car.body->velocity()) < 0.05f; }, 60 * 6));
    float distance = car.root->transform().position().z - z0;
    // From 12 m/s, stopping in 5 m would take an average of 14.4 m/s² and in 30 m only 2.4, so the
    // two bounds bracket plausible braking.
    EXPECT_GT(distance, 5.f) << "brakes, not a wall";
    EXPECT_LT(distance, 30.f);
    float z1 = car.root->transform().position().z;
    hw.StepSeconds(1.0);
    EXPECT_NEAR(car.root->transform().position().z, z1, 0.01f) << "held by the brakes";
}

TEST_F(CarTest, DoesNotFlipInASlalom) {
    car.Motor(400.f);
    float lowestUp = 1.f;
    for (int s = 0; s < 8; ++s) {
        // Even legs steer right and odd legs left, 60 frames each with the motor on throughout.
        car.Steer(s % 2 ? -25.f : 25.f);
        for (int i = 0; i < 60; ++i) {
            hw.StepFrame();
            lowestUp = std::min(lowestUp, car.UpY());
        }
    }
    EXPECT_GT(lowestUp, 0.85f);
    // Keeps the test from passing with a car that stayed upright only because it stalled.
    EXPECT_GT(glm::length(car.body->velocity()), 5.f);
}

TEST_F(CarTest, WheelInTheAirHasNoGroundHit) {
    car.root->transform().SetPosition({0.f, 20.f, 0.f});
    hw.StepFrames(2);
    for (auto* w : car.wheels) {
        WheelHit hit;
        // Filled with a non-zero normal first, so the check below proves that a miss clears it.
        hit.normal = {1.f, 1.f, 1.f};
        EXPECT_FALSE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.normal, Vector3(0.f));
        EXPECT_FALSE(w->isGrounded());
        EXPECT_EQ(w->attachedRigidbody(), car.body);
    }
    car.Motor(200.f);
    // Falling 20 m takes about 2 s, so the wheels are still clear of the ground after these few
    // frames.
    hw.StepFrames(10);
    EXPECT_GT(car.wheels[0]->rpm(), 0.f) << "a free wheel spins up";
}

}  // namespace
}  // namespace td
