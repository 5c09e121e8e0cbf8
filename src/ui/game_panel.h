// The in-match HUD: shows the match manager's countdown, the cars-left count, the kill feed and
// the on-screen joystick (shown only while the match runs). It starts nothing and settles nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/wiring.h"
#include "engine/input/input.h"
#include "ui/base_panel.h"

namespace td {

class UILabel;
class UIKillRecord;
class SoundManager;

class GamePanel : public BasePanel {
public:
    GameObject* loadingObj = nullptr;
    UILabel* loadingNumLabel = nullptr;
    GameObject* JoystickUI = nullptr;
    UILabel* leftAINumLabel = nullptr;
    const Prefab* killRecordPrefab = nullptr;
    Transform* topTipAnchor = nullptr;
    // Lines park themselves when they have slid out.
    std::vector<Ref<UIKillRecord>> currentKillRecords;
    // Parked lines, switched off under the anchor: a death mid-match takes one instead of making
    // a line. The match starts with one for each death it can have.
    std::vector<Ref<UIKillRecord>> spareKillRecords;
    static constexpr size_t kKillLinesKept = 9;
    // The spare lines, shown unseen from the match's start through the countdown, so the UI
    // meets them and the feed's glyphs are drawn before the fight: in turn every name of the
    // match in every label (at the size the feed shrinks it to, with room for it), and the
    // printable characters.
    std::vector<Ref<UIKillRecord>> rehearsingKillRecords;
    void EndKillLineRehearsal();
    // The first-match hint (a profile's first few matches): the car drives by itself, how to
    // steer with the device used last, the gun fires by itself, pickups heal. It shows from the
    // countdown until a few seconds of the fight have passed (game time: a pause stops the
    // clock), never while the match is paused, and goes when the player's car is wrecked.
    GameObject* firstMatchHint = nullptr;
    UILabel* firstMatchHintSteerLabel = nullptr;
    static constexpr float kFirstMatchHintFightSeconds = 5.f;
    // "Sudden death", shown for a few seconds as the closing phase begins.
    GameObject* suddenDeathBanner = nullptr;
    static constexpr float kSuddenDeathBannerSeconds = 4.f;

    void Wire() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Show(bool direct) override;
    void Hide(bool direct) override;

    void UpdateLeftAINum(int num);
    void ShowKillLine(const std::string& killerName, const std::string& killedName);
    // A line that has slid out goes back to the spares.
    void ParkKillLine(UIKillRecord& line);
    // The real count: the computer cars alive and the player.
    void ShowCarsLeft();
    // The closing phase's banner and sound.
    void ShowSuddenDeath();
    // One step of the match's countdown: 3, 2, 1, 0 for "GO", -1 when it is over.
    void ShowCountdown(int step);
    // The match runs: the joystick on, the real count of cars, the hint's last seconds.
    void OnMatchRunning();
    // The pause panel opens over the HUD, or closes: the hint hides under it.
    void SetPaused(bool paused);
    bool hintWanted() const { return hintWanted_; }

    // How to steer, in the words of the device the player used last.
    static const char* SteerHintFor(InputDevice device);

private:
    void ShowFirstMatchHint();
    void KeepSpareKillLines();
    void EndFirstMatchHint();
    void RefreshFirstMatchHint();
    Routine EndFirstMatchHintLater();
    Routine HideSuddenDeathLater();
    Routine RehearseKillLines();
    void ShowRehearsalTexts(size_t frame);
    RoutineHandle rehearsal_ = 0;
    void CountStep(const char* text, bool last);
    Required<SoundManager> sound_;
    SignalConnection deaths_ = 0;
    bool hintWanted_ = false, paused_ = false;
    RoutineHandle hintTimer_ = 0;
};

}  // namespace td
