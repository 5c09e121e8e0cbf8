#include "camera/camera_manager.h"

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "state/match_state.h"
#include "vehicles/car_controller.h"

namespace td {

namespace {
Vector3 LerpEach(const Vector3& from, const Vector3& to, float t) {
    return {Mathf::Lerp(from.x, to.x, t), Mathf::Lerp(from.y, to.y, t), Mathf::Lerp(from.z, to.z, t)};
}
}  // namespace

void CameraManager::Awake() {
    instance = this;
    SwitchToMenu(true);
}

void CameraManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CameraManager::SwitchToMenu(bool direct) {
    if (menuCameraTrans) {
        targetPosition = menuCameraTrans->position();
        targetRotation = menuCameraTrans->rotation();
    }
    targetFieldView = menuCameraFieldView;
    if (direct && mCamera) {
        mCamera->transform().SetPositionAndRotation(targetPosition, targetRotation);
        mCamera->fieldOfView = targetFieldView;
    }
}

void CameraManager::SwitchToGame(const Vector3& carPosition, bool direct) {
    if (gameCameraTrans) {
        targetPosition = gameCameraTrans->position() + carPosition;
        targetRotation = gameCameraTrans->rotation();
    }
    targetFieldView = gameCameraFieldView;
    // The field of view is left to ease toward the match value.
    if (direct && mCamera) mCamera->transform().SetPositionAndRotation(targetPosition, targetRotation);
}

void CameraManager::UpdateCameraInMenu() {
    if (!mCamera) return;
    float f = Time::deltaTime;
    Transform& cam = mCamera->transform();
    cameraPosition = LerpEach(cam.position(), targetPosition, f * cameraInMenuSpeed);
    cam.SetPositionAndRotation(cameraPosition, Quat::Slerp(cam.rotation(), targetRotation, f * cameraInMenuSpeed));
    mCamera->fieldOfView = Mathf::Lerp(mCamera->fieldOfView, targetFieldView, f * cameraFieldViewSpeed);
}

void CameraManager::OnUpdateCamera() {
    MatchState* gm = MatchState::current;
    if (!mCamera || !gm || !gm->mPlayer) return;
    if (!target) target = &gm->mPlayer->transform();
    targetPosition = target->position();
    float f = Time::deltaTime;
    float s = gm->mPlayer->GetCameraSpeed();
    Transform& cam = mCamera->transform();
    cameraPosition = LerpEach(cam.position(), targetPosition + offset, f * s);
    cam.SetPositionAndRotation(cameraPosition, Quat::Slerp(cam.rotation(), targetRotation, f * cameraInGameRotateSpeed));
    mCamera->fieldOfView = Mathf::Lerp(mCamera->fieldOfView, targetFieldView, f * cameraFieldViewSpeed);
}

void CameraManager::LateUpdate() {
    MatchState* gm = MatchState::current;
    E_GameState state = gm ? gm->mGameState : E_GameState::ReadyGame;
    // Back in the menu after a match: head for the menu view rather than the spot where the
    // player's car last stood.
    if (state == E_GameState::ReadyGame && lastState_ == E_GameState::OverGame) SwitchToMenu(false);
    lastState_ = state;

    if (state == E_GameState::RunGame) OnUpdateCamera();
    else if (state == E_GameState::ReadyGame) UpdateCameraInMenu();

    // The on-screen joystick steers relative to what the player sees.
    if (mCamera) Input::SetJoystickCameraYawFrom(mCamera->transform());
}

}  // namespace td
