/*
 * Snaps the main camera to the starting size, then closes part of the gap to targetSize each
 * frame, only during RunGame.
 */
#include "camera/cam_root.h"

#include "engine/render/camera.h"
#include "state/match_state.h"

namespace td {

void CamRoot::Start() {
    Register(*this);
    if (MatchState* match = Find<MatchState>(*this); match && match->mPlayer) player = match->mPlayer;
    currentSize = targetSize = startSize;
    if (Camera* cam = Camera::main()) cam->orthographicSize = currentSize;
}

void CamRoot::LateUpdate() {
    MatchState* gm = Find<MatchState>(*this);
    if (!gm || gm->mGameState != E_GameState::RunGame) return;
    if (Camera* cam = Camera::main()) {
        currentSize = cam->orthographicSize;
        // With sizeSpeed 3 and a 1/60 s frame the factor is 0.05, so 6.25 heading for 8.25 becomes
        // 6.35.
        cam->orthographicSize = Mathf::Lerp(currentSize, targetSize, Time::deltaTime * sizeSpeed);
    }
    if (gm->mPlayer && !player) player = gm->mPlayer;
}

void CamRoot::OnDestroy() {
    Unregister(*this);
}

}  // namespace td
