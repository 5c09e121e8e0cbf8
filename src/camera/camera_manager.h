// The camera director: in the menu and during the countdown the camera eases toward a stored
// pose; while a match runs it chases the player's car from a fixed offset, tighter the faster the
// car goes; paused or over, it holds still.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"
#include "state/match_state.h"

namespace td {

class Camera;

class CameraManager : public Behaviour {
public:

    // The camera and the two view markers are objects of the scene, held weakly.
    Ref<Camera> mCamera;
    Ref<Transform> menuCameraTrans;
    float menuCameraFieldView = 40.f;
    Ref<Transform> gameCameraTrans;
    float gameCameraFieldView = 45.f;
    Ref<Transform> target;
    Vector3 offset{12.f, 35.f, -16.f};
    Vector3 targetPosition{0.f};
    Quaternion targetRotation = kQuatIdentity;
    float targetFieldView = 45.f;
    Vector3 cameraPosition{0.f};
    float cameraFieldViewSpeed = 6.f;
    float cameraInMenuSpeed = 10.f;
    float cameraInGameRotateSpeed = 1.8f;

    void SwitchToMenu(bool direct);
    void SwitchToGame(const Vector3& offset, bool direct);
    void UpdateCameraInMenu();
    void OnUpdateCamera();

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    E_GameState lastState_ = E_GameState::ReadyGame;
};

}  // namespace td
