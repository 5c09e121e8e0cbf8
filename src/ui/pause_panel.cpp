#include "ui/pause_panel.h"

#include "engine/audio/audio_engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"
#include "match/game_manager.h"
#include "progress/player_settings.h"
#include "ui/game_panel.h"
#include "ui/setting_panel.h"

namespace td {

// P or Start went down: this frame, or since the last look (a script that pressed it during the
// previous frame's updates).
bool PauseKeyPress::Read() {
    const bool down = Input::GetKeyDown(SDL_SCANCODE_P) || Input::GetGamepadButtonDown(SDL_CONTROLLER_BUTTON_START);
    const bool held = Input::GetKey(SDL_SCANCODE_P) || Input::GetGamepadButton(SDL_CONTROLLER_BUTTON_START);
    const bool pressed = down || (held && !wasHeld);
    wasHeld = held;
    return pressed;
}

bool PausePanel::CanPause() const {
    const GameManager* gm = Find<GameManager>(*this);
    return gm && gm->match.mGameState != E_GameState::OverGame && gamePanel && gamePanel->gameObject().activeInHierarchy();
}

void PausePanel::Pause() {
    // The frame a key resumed, the same key must not pause again.
    if (paused_ || Time::currentFrame() == changedFrame_ || !CanPause()) return;
    paused_ = true;
    changedFrame_ = Time::currentFrame();
    Time::timeScale = 0.f;
    AudioEngine::PauseAll();
    GameObject* stick = gamePanel ? gamePanel->JoystickUI : nullptr;
    joystickWasOn_ = stick && stick->activeSelf();
    if (stick) stick->SetActive(false);
    if (gamePanel) gamePanel->SetPaused(true);
    AskToLeave(false);
    Show(false);
    RefreshSound();
    StartCoroutine(HoldSoundsOfThePauseFrame());
}

Routine PausePanel::HoldSoundsOfThePauseFrame() {
    // The rest of the frame the pause came in still runs on that frame's step (a gun may fire
    // in it, as it would have without the pause): its sounds hold with the others.
    co_await WaitForEndOfFrame();
    if (!paused_) co_return;
    AudioEngine::ResumeAll();
    AudioEngine::PauseAll();
}

void PausePanel::ButtonResume() {
    if (!paused_) return;
    paused_ = false;
    changedFrame_ = Time::currentFrame();
    AskToLeave(false);
    Hide(false);
    Time::timeScale = 1.f;
    AudioEngine::ResumeAll();
    if (joystickWasOn_ && gamePanel && gamePanel->JoystickUI) gamePanel->JoystickUI->SetActive(true);
    if (gamePanel) gamePanel->SetPaused(false);
}

void PausePanel::ButtonLeaveMatch() {
    if (!paused_) return;
    if (!leaveQuestion) return ButtonLeaveYes();
    AskToLeave(true);
}

void PausePanel::ButtonLeaveNo() { AskToLeave(false); }

void PausePanel::AskToLeave(bool ask) {
    if (leaveQuestion) leaveQuestion->SetActive(ask);
    if (card) card->SetActive(!ask);
}

void PausePanel::ButtonLeaveYes() {
    if (!paused_) return;
    ButtonResume();
    if (GameManager* gm = Find<GameManager>(*this)) gm->LeaveMatch();
}

void PausePanel::ButtonSound() {
    ToggleSoundSetting();
    RefreshSound();
}

void PausePanel::RefreshSound() {
    if (soundOnSprite) soundOnSprite->SetActive(!PlayerSettings::SoundOff);
    if (soundOffSprite) soundOffSprite->SetActive(PlayerSettings::SoundOff);
    if (soundLabel) soundLabel->SetText(PlayerSettings::SoundOff ? "SOUND OFF" : "SOUND ON");
    if (soundButton) soundButton->SetNormalSprite(PlayerSettings::SoundOff ? "button_gray" : "button_green");
}

void PausePanel::OnDestroy() {
    // A scene torn down while paused must not leave the next one frozen.
    if (paused_) {
        Time::timeScale = 1.f;
        AudioEngine::ResumeAll();
    }
}

void PausePanel::PauseRunningMatch(World& world) {
    if (PausePanel* panel = world.FindObjectOfType<PausePanel>(true)) panel->Pause();
}

void PauseKeys::Update() {
    if (!key_.Read() || !pausePanel) return;
    if (pausePanel->isPaused())
        pausePanel->ButtonResume();
    else
        pausePanel->Pause();
}

}  // namespace td
