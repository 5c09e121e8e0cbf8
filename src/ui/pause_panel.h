// The pause panel over a match: Resume, Leave match and the sound switch. While it is open the
// match stands still: game time is frozen (no physics step, routine, invoke or tween of the match
// advances), every sound holds where it was and the joystick is hidden. Resume lets all of it go
// on from exactly where it stopped. Leave match first asks "Leave the match?" (No first, as a
// slip of a key must not end the match); Yes wrecks the player's car as a death without a
// killer, so the usual end of the match and result screen follow.
#pragma once

#include <cstdint>

#include "ui/base_panel.h"

namespace td {

class GamePanel;
class UIButton;
class UILabel;

struct PauseKeyPress {
    bool wasHeld = false;
    bool Read();
};

class PausePanel : public BasePanel {
public:
    Ref<GamePanel> gamePanel;
    // Shown while sound is on, respectively off; the switch's caption.
    GameObject* soundOnSprite = nullptr;
    GameObject* soundOffSprite = nullptr;
    UILabel* soundLabel = nullptr;
    // Its look follows the setting: green while the sound is on, grey while off.
    UIButton* soundButton = nullptr;
    // The yes/no card that Leave match opens in place of the panel's card, which hides under
    // it so the two never show as one card poking out from behind the other.
    GameObject* leaveQuestion = nullptr;
    GameObject* card = nullptr;

    bool isPaused() const { return paused_; }
    // Only while a match counts down or runs (the HUD is up and the match has not ended).
    bool CanPause() const;
    void Pause();
    void ButtonResume();
    // Asks; only Yes leaves.
    void ButtonLeaveMatch();
    void ButtonLeaveYes();
    void ButtonLeaveNo();
    bool isAskingToLeave() const { return leaveQuestion && leaveQuestion->activeSelf(); }
    void ButtonSound();

    void OnDestroy() override;

    // The window lost focus or was minimised: pauses the match of this world, if one runs.
    static void PauseRunningMatch(World& world);

private:
    void RefreshSound();
    void AskToLeave(bool ask);
    Routine HoldSoundsOfThePauseFrame();
    bool paused_ = false;
    bool joystickWasOn_ = false;
    int64_t changedFrame_ = -1000;
};

// On the HUD, which stays up under the pause panel: P and the pad's Start pause and resume
// (Escape and pad B do it through the focus scopes).
class PauseKeys : public Behaviour {
public:
    Ref<PausePanel> pausePanel;
    void Update() override;

private:
    PauseKeyPress key_;
};

}  // namespace td
