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
    Register(*this);
    SwitchToMenu(true);
}

void CameraManager::OnDestroy() {
    Unregister(*this);
}

void CameraManager::SwitchToMenu(bool direct) {
    // Without a marker the previous target pose stays in force, while the field of view still
    // changes.
    if (const Transform* view = menuCameraTrans.get()) {
        targetPosition = view->position();
        targetRotation = view->rotation();
    }
    targetFieldView = menuCameraFieldView;
    Camera* camera = mCamera.get();
    if (direct && camera) {
        camera->transform().SetPositionAndRotation(targetPosition, targetRotation);
        camera->fieldOfView = targetFieldView;
    }
}

void CameraManager::SwitchToGame(const Vector3& carPosition, bool direct) {
    if (const Transform* view = gameCameraTrans.get()) {
        // The marker's position serves as an offset from the car, so a marker at (12, 35, -16) and
        // a car at x = 10 give a camera at x = 22.
        targetPosition = view->position() + carPosition;
        targetRotation = view->rotation();
    }
    targetFieldView = gameCameraFieldView;
    // The field of view is left to ease toward the match value.
    if (Camera* camera = mCamera.get(); direct && camera)
        camera->transform().SetPositionAndRotation(targetPosition, targetRotation);
}

void CameraManager::UpdateCameraInMenu() {
    Camera* camera = mCamera.get();
    if (!camera) return;
    float f = Time::deltaTime;
    Transform& cam = camera->transform();
    // Arrived: the view stays exactly on its mark. Easing on would wobble it by a rounding error
    // every few frames, and a still menu would never count as still.
    if (glm::length(cam.position() - targetPosition) < 1e-4f && Quat::Angle(cam.rotation(), targetRotation) < 1e-3f) {
        cameraPosition = targetPosition;
        if (cam.position() != targetPosition || cam.rotation() != targetRotation)
            cam.SetPositionAndRotation(targetPosition, targetRotation);
    } else {
        cameraPosition = LerpEach(cam.position(), targetPosition, f * cameraInMenuSpeed);
        cam.SetPositionAndRotation(cameraPosition, Quat::Slerp(cam.rotation(), targetRotation, f * cameraInMenuSpeed));
    }
    camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, targetFieldView, f * cameraFieldViewSpeed);
}

void CameraManager::OnUpdateCamera() {
    MatchState* gm = Find<MatchState>(*this);
    Camera* camera = mCamera.get();
    if (!camera || !gm || !gm->mPlayer) return;
    if (!target) target = &gm->mPlayer->transform();
    targetPosition = target->position();
    float f = Time::deltaTime;
    float s = gm->mPlayer->GetCameraSpeed();
    Transform& cam = camera->transform();
    cameraPosition = LerpEach(cam.position(), targetPosition + offset, f * s);
    cam.SetPositionAndRotation(cameraPosition, Quat::Slerp(cam.rotation(), targetRotation, f * cameraInGameRotateSpeed));
    camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, targetFieldView, f * cameraFieldViewSpeed);
}

void CameraManager::LateUpdate() {
    MatchState* gm = Find<MatchState>(*this);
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
