#include "camera/cam_root.h"

#include "engine/render/camera.h"
#include "match/game_manager.h"

namespace td {

TD_STATIC_RESET([] { CamRoot::Instance = nullptr; });

void CamRoot::Start() {
    Instance = this;
    if (GameManager::Instance && GameManager::Instance->mPlayer) player = GameManager::Instance->mPlayer;
    currentSize = targetSize = startSize;
    if (Camera* cam = Camera::main()) cam->orthographicSize = currentSize;
}

void CamRoot::LateUpdate() {
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->mGameState != E_GameState::RunGame) return;
    if (Camera* cam = Camera::main()) {
        currentSize = cam->orthographicSize;
        cam->orthographicSize = Mathf::Lerp(currentSize, targetSize, Time::deltaTime * sizeSpeed);
    }
    if (gm->mPlayer && !player) player = gm->mPlayer;
}

void CamRoot::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace td
