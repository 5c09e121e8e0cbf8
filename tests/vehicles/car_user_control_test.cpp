/*
 * Drives one player car through overridden stick axes and checks how stick, heading and match
 * state turn into steering, throttle and body rotation. The fixture creates the game manager
 * before the car, and a test must set the state to RunGame before the stick has any effect. Some
 * tests step the whole world, while others call SteeringFor or FixedUpdate directly to isolate one
 * calculation from the physics.
 */
#include <cmath>

#include "match/game_manager.h"
#include "vehicles/car_user_control.h"
#include "vehicles/vehicle_world.h"

namespace td {
namespace {

using testing::VehicleWorld;

class CarUserControlTest : public VehicleWorld {
protected:
    GameManager* gm = nullptr;
    CarController* car = nullptr;
    CarUserControl* input = nullptr;

    void SetUp() override {
        VehicleWorld::SetUp();
        gm = &hw.Create("GameManager").AddComponent<GameManager>();
        car = MakeCar("002", false);
        ASSERT_NE(car, nullptr);
        input = car->GetComponent<CarUserControl>();
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->controller, car);
    }
    void Stick(float h, float v) {
        Input::SetAxisOverride("Horizontal", h);
        Input::SetAxisOverride("Vertical", v);
    }
};

TEST_F(CarUserControlTest, IdleDuringTheCountdownDrivesOnceTheMatchRuns) {
    Stick(1.f, 0.f);
    hw.StepSeconds(1.5);
    EXPECT_LT(Vec3::Magnitude(Body(*car).velocity()), 0.2f) << "stands still in ReadyGame";
    EXPECT_EQ(car->AccelInput, 0.f) << "Move was never called";
    // The stick is held hard over, so a zero here shows that it is not even read before the match
    // runs.
    EXPECT_EQ(input->horizontalInput, 0.f);

    Stick(0.f, 0.f);
    gm->match.mGameState = E_GameState::RunGame;
    hw.StepFrames(3);
    // A resting car pitches a hair on its springs; its height leaks only that much.
    EXPECT_NEAR(input->steerInput, 0.f, 1e-3f);
    // The stick is centred: throttle does not come from it, and the car drives off by itself.
    EXPECT_EQ(input->accelInput, 1.f);
    EXPECT_EQ(car->AccelInput, 1.f);
    EXPECT_NEAR(car->CurrentSteerAngle(), 0.f, 0.05f);
    hw.StepSeconds(1.0);
    EXPECT_GT(Body(*car).velocity().z, 3.f) << "full throttle straight on";

    // After the end the player can still drive until the reset.
    gm->match.mGameState = E_GameState::OverGame;
    Stick(1.f, 0.f);
    hw.StepFrames(3);
    EXPECT_EQ(input->horizontalInput, 1.f);
    EXPECT_GT(car->CurrentSteerAngle(), 0.f);
}

TEST_F(CarUserControlTest, SteeringComesFromTheStickInTheCarsFrame) {
    hw.StepFrame();
    const float s10 = std::sin(10.f * Mathf::Deg2Rad), c10 = std::cos(10.f * Mathf::Deg2Rad);
    struct Case {
        float yaw, h, v, expected;
    };
    // The stick names a world direction, and steering is its sideways part in the car's frame
    // times 3.5, limited to ±1. So 0.1 gives 0.35, and 10° off the nose gives 0.1736 × 3.5 =
    // 0.6078. At yaw 90 the car faces +x, so pushing up, towards +z, is hard left.
    for (Case c : {Case{0.f, 0.f, 1.f, 0.f}, Case{0.f, 1.f, 0.f, 1.f}, Case{0.f, -1.f, 0.f, -1.f},
                   Case{0.f, s10, c10, 0.6078f}, Case{0.f, 0.1f, 0.f, 0.35f}, Case{90.f, 0.f, 1.f, -1.f},
                   Case{90.f, 1.f, 0.f, 0.f}, Case{180.f, 1.f, 0.f, -1.f}}) {
        car->transform().SetPositionAndRotation({0.f, 2.f, 0.f}, Quat::Euler(0.f, c.yaw, 0.f));
        EXPECT_NEAR(input->SteeringFor(c.h, c.v), c.expected, 1e-3f) << c.yaw << " " << c.h << "," << c.v;
    }
    // A tilted car mixes its height into the sideways part; a level one does not.
    car->transform().SetPositionAndRotation({0.f, 2.f, 0.f}, Quat::Euler(0.f, 0.f, 20.f));
    // Rolled 20° at height 2, the height alone has a sideways part of 2 × sin 20°, about 0.68. The
    // absolute value leaves the side open.
    EXPECT_GT(std::fabs(input->SteeringFor(0.f, 1.f)), 0.5f);
    car->transform().SetPositionAndRotation({0.f, 0.f, 0.f}, Quat::Euler(0.f, 0.f, 20.f));
    EXPECT_NEAR(input->SteeringFor(0.f, 1.f), 0.f, 1e-4f) << "at height 0 nothing leaks";
}

TEST_F(CarUserControlTest, BodyTurnsTowardsTheSameWorldDirectionFromAnyHeading) {
    gm->match.mGameState = E_GameState::RunGame;
    for (float yaw : {0.f, 150.f, -100.f}) {
        car->transform().SetPositionAndRotation({0.f, 0.3f, 0.f}, Quat::Euler(0.f, yaw, 0.f));
        // Stops the car so that motion from the previous heading does not carry over into this
        // one.
        Body(*car).SetVelocity(kVec3Zero);
        Body(*car).SetAngularVelocity(kVec3Zero);
        Stick(0.f, 0.f);
        hw.StepFrames(2);
        // One step swings the body 6 × step time of the way.
        const Quaternion before = car->transform().rotation();
        Stick(-1.f, 0.f);
        // Called directly to run one control step without physics, so the whole change in rotation
        // comes from the input.
        input->FixedUpdate();
        const Quaternion expected = Quat::Slerp(before, Quat::LookRotation({-1.f, 0.f, 0.f}), Time::deltaTime * 6.f);
        EXPECT_LT(Quat::Angle(car->transform().rotation(), expected), 0.05f) << yaw;
        hw.StepSeconds(2.0);
        // Yaw 270 faces -x, where the stick points. DeltaAngle wraps, so -91 counts as 1° off and
        // not 361°.
        EXPECT_NEAR(Mathf::DeltaAngle(car->transform().eulerAngles().y, 270.f), 0.f, 12.f) << "from " << yaw;
    }
}

TEST_F(CarUserControlTest, WallContactIsRememberedUntilTheCarIsFastAgain) {
    gm->match.mGameState = E_GameState::RunGame;
    GameObject& wall = hw.Create("Wall");
    wall.SetTag("StaticObstacle");
    wall.SetLayer(LayerMask::NameToLayer("StaticObstacle"));
    wall.transform().SetPosition({0.f, 1.f, 14.f});
    wall.AddComponent<BoxCollider>().SetSize({30.f, 2.f, 1.f});
    // No stick is set: the car's own throttle carries it along +z to the wall's near face at 14 -
    // 0.5 = 13.5.
    ASSERT_TRUE(hw.StepUntil([&] { return input->isColliderWall; }, 60 * 6)) << "drove into the wall";
    // The result is not checked here; if the wait runs out, the brake expectation below fails
    // instead.
    hw.StepUntil([&] { return input->brakeInput != 0.f; }, 60 * 3);
    EXPECT_EQ(input->brakeInput, -1.f) << "pinned against the wall";
    EXPECT_EQ(car->BrakeInput, 0.f) << "never passed to the car";
    // Turn away and speed up: the flag clears.
    car->transform().SetRotation(Quat::Euler(0.f, 180.f, 0.f));
    // Gives the speed outright, along the new heading, so the flag can clear within two frames
    // without a run-up.
    Body(*car).SetVelocity({0.f, 0.f, -6.f});
    hw.StepFrames(2);
    EXPECT_FALSE(input->isColliderWall);
    EXPECT_EQ(input->brakeInput, 0.f);
}

}  // namespace
}  // namespace td
