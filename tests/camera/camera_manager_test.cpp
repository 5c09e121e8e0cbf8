// The camera director's chase and easing, the zoom rig, and the shake.
#include <gtest/gtest.h>

#include "camera/cam_shake.h"
#include "camera/camera_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "match/game_manager.h"
#include "support/headless_world.h"
#include "support/match_services.h"
#include "vehicles/car_controller.h"

namespace td {
namespace {

using testing::HeadlessWorld;

struct CameraFixture {
    HeadlessWorld hw;
    // Members initialize in declaration order, so hw has to stay above this reference, which is
    // created through it.
    GameObject& managerObject = hw.Create("GameManager");
    GameManager* gm = nullptr;
    Camera* camera = nullptr;
    CameraManager* director = nullptr;
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;

    // The director's fields are filled inside the build callback so they are set by the time it
    // wakes; the first test sees the menu view without stepping a frame.
    CameraFixture() {
        hw.BuildScene([&](World& w) {
            GameObject& menuView = w.CreateGameObject("MenuView");
            menuView.transform().SetPositionAndRotation({0, 10, -20}, Quat::Euler(20, 0, 0));
            GameObject& gameView = w.CreateGameObject("GameView");
            // The marker's position doubles as the chase offset from the car, and it looks back at
            // the origin.
            gameView.transform().SetPositionAndRotation({12, 35, -16}, Quat::LookRotation({-12, -35, 16}));
            GameObject& camObject = w.CreateGameObject("Main Camera");
            camObject.SetTag("MainCamera");
            camera = &camObject.AddComponent<Camera>();
            // Differs from both 40 and 50, so a test can tell that the director changed it.
            camera->fieldOfView = 60.f;
            GameObject& directorObject = w.CreateGameObject("CameraManager");
            director = &directorObject.AddComponent<CameraManager>();
            director->mCamera = camera;
            director->menuCameraTrans = &menuView.transform();
            director->menuCameraFieldView = 40.f;
            director->gameCameraTrans = &gameView.transform();
            director->gameCameraFieldView = 50.f;
        });
        gm = &testing::AddMatchManager(managerObject);
    }

    // A bare car: a body with a controller, enough to be chased.
    void MakeCar(const Vector3& at) {
        car = &hw.Create("car");
        car->transform().SetPosition(at);
        car->AddComponent<SphereCollider>();
        body = &car->AddComponent<Rigidbody>();
        // Without gravity the car keeps its height, and a car with no velocity really stands
        // still.
        body->SetUseGravity(false);
        // Makes this car the match's player, the one the camera chases.
        gm->match.mPlayer = &car->AddComponent<CarController>();
    }
};

TEST(CameraManager, WakesOnTheMenuViewWithItsFieldOfView) {
    CameraFixture f;
    EXPECT_NEAR(f.camera->transform().position().z, -20.f, 1e-4f);
    EXPECT_FLOAT_EQ(f.camera->fieldOfView, 40.f) << "direct applies the field of view at once";
}

TEST(CameraManager, SwitchToGameDirectJumpsButLeavesTheFieldOfViewToEase) {
    CameraFixture f;
    f.director->SwitchToGame({5, 0, 5}, true);
    Vector3 p = f.camera->transform().position();
    // Target plus marker offset: 5 + 12 = 17 across and 0 + 35 = 35 up.
    EXPECT_NEAR(p.x, 17.f, 1e-4f);
    EXPECT_NEAR(p.y, 35.f, 1e-4f);
    EXPECT_FLOAT_EQ(f.camera->fieldOfView, 40.f);
    f.hw.StepFrame();  // ReadyGame: easing at rate 6
    // One frame of 1/60 s at rate 6 covers a tenth of the 10 degrees from 40 to 50, giving 41.
    EXPECT_NEAR(f.camera->fieldOfView, 40.f + 10.f * (6.f / 60.f), 1e-3f);
}

TEST(CameraManager, ADestroyedCameraOrViewMarkerReadsAsAbsent) {
    CameraFixture f;
    f.MakeCar({5, 0, 5});
    GameObject* menuView = GameObject::Find("MenuView");
    ASSERT_NE(menuView, nullptr);
    DestroyImmediate(menuView);
    f.director->SwitchToMenu(true);
    // The field was set to a live transform and now tests false, so it notices the destruction by
    // itself.
    EXPECT_FALSE(f.director->menuCameraTrans);
    EXPECT_NEAR(f.camera->transform().position().z, -20.f, 1e-4f) << "the target stays where it was";
    // From here f.camera dangles; only the director's own mCamera may be checked.
    DestroyImmediate(&f.camera->gameObject());
    f.director->SwitchToGame({5, 0, 5}, true);
    // A running match with a player takes the director through its chase while it has no camera.
    f.gm->match.mGameState = E_GameState::RunGame;
    f.hw.StepFrames(3);
    EXPECT_FALSE(f.director->mCamera);
}

TEST(CameraManager, ChaseHoldsForAStillCarAndSnapsOnALongFrame) {
    CameraFixture f;
    f.MakeCar({30, 0, 30});
    f.hw.StepFrame();
    f.director->SwitchToGame(f.car->transform().position(), false);  // a new rotation to ease to
    f.gm->match.mGameState = E_GameState::RunGame;
    Vector3 before = f.camera->transform().position();
    Quaternion rotationBefore = f.camera->transform().rotation();
    f.hw.StepFrames(10);
    Vector3 after = f.camera->transform().position();
    EXPECT_NEAR(glm::length(after - before), 0.f, 1e-4f) << "a standing car leaves the camera where it is";
    EXPECT_GT(Quat::Angle(rotationBefore, f.camera->transform().rotation()), 0.01f) << "rotation still eases";

    // At 20 units a second the car is no longer standing, so the chase takes hold.
    f.body->SetVelocity({0, 0, 20});  // f × s is far above 1 on a long frame
    f.hw.StepFrame(0.5f);
    // Read after the step, because the car moves during that same frame and the camera must land
    // on the offset from its new place.
    Vector3 carAt = f.car->transform().position();
    Vector3 cam = f.camera->transform().position();
    EXPECT_NEAR(cam.x, carAt.x + 12.f, 1e-3f);
    EXPECT_NEAR(cam.y, carAt.y + 35.f, 1e-3f);
    EXPECT_NEAR(cam.z, carAt.z - 16.f, 1e-3f);
}

TEST(CameraManager, HoldsStillWhenTheMatchIsOverAndHeadsBackToTheMenuAfterTheReset) {
    CameraFixture f;
    f.MakeCar({30, 0, 30});
    f.director->SwitchToGame(f.car->transform().position(), true);
    f.gm->match.mGameState = E_GameState::OverGame;
    Vector3 before = f.camera->transform().position();
    f.hw.StepFrames(20);
    EXPECT_EQ(f.camera->transform().position(), before);
    // No SwitchToMenu call follows; the state change alone must send the camera from z = 30 - 16 =
    // 14 back to -20.
    f.gm->match.mGameState = E_GameState::ReadyGame;
    f.hw.StepSeconds(2.0);
    // Easing only approaches its target, hence a wider tolerance than for the direct jumps.
    EXPECT_NEAR(f.camera->transform().position().z, -20.f, 0.05f);
}

TEST(CamShake, ASecondShakeRestartsTheCurveWithTheNewAmplitude) {
    HeadlessWorld hw;
    GameObject& cam = hw.Create("cam");
    // A rest position away from the origin shows that the shake is added to it rather than
    // replacing it.
    cam.transform().SetLocalPosition({1, 2, 3});
    auto& shake = cam.AddComponent<CamShake>();
    hw.StepFrame();
    EXPECT_EQ(hw.world().GetService<CamShake>(), &shake);
    shake.Shake(0.5f);
    hw.StepFrames(30);
    // myTime counts down from 1; 30 frames take off about half a second, leaving roughly 0.5.
    EXPECT_LT(shake.myTime, 0.6f);
    shake.Shake(2.f);
    EXPECT_FLOAT_EQ(shake.myTime, 1.f);
    // The new amplitude replaces the old one: 2, not 2.5.
    EXPECT_FLOAT_EQ(shake.spread, 2.f);
    hw.StepFrame();
    float moved = glm::length(cam.transform().localPosition() - Vector3(1, 2, 3));
    // The first frame's displacement is spread times the curve at time 1.
    EXPECT_NEAR(moved, 2.f * shake.ac.Evaluate(1.f), 1e-3f);
    // Longer than the one second a shake lasts, so the timer has run out, possibly to just below
    // zero.
    hw.StepSeconds(1.2);
    EXPECT_LE(shake.myTime, 0.f);
}

}  // namespace
}  // namespace td
