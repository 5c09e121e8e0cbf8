// The in-match HUD: the pre-match countdown that starts the match, the cars-left count, the kill
// feed and the on-screen joystick (shown only while the match runs).
#pragma once

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "ui/base_panel.h"
#include "vehicles/car_death_links.h"

namespace td {

class UILabel;
class UIKillRecord;

class GamePanel : public BasePanel, public KillFeed {
public:
    GameObject* loadingObj = nullptr;
    UILabel* loadingNumLabel = nullptr;
    GameObject* JoystickUI = nullptr;
    UILabel* leftAINumLabel = nullptr;
    const Prefab* killRecordPrefab = nullptr;
    Transform* topTipAnchor = nullptr;
    // Lines remove themselves when they have slid out.
    std::vector<Ref<UIKillRecord>> currentKillRecords;
    // The first-match hint over the countdown (a profile's first few matches): the car drives
    // by itself, how to steer with the device used last, the gun fires by itself, pickups heal.
    GameObject* firstMatchHint = nullptr;
    UILabel* firstMatchHintSteerLabel = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Show(bool direct) override;
    void Hide(bool direct) override;

    void UpdateLeftAINum(int num) override;
    void ShowkillRewardTip(const std::string& killerName, const std::string& killedName) override;
    // The HUD shows no pause button (Escape, P and pad Start open PausePanel), so this stays idle.
    void ButtonPause() {}
    // Ends the countdown without starting the match (the player left during it).
    void StopCountdown();

    // How to steer, in the words of the device the player used last.
    static const char* SteerHintFor(InputDevice device);

private:
    void ShowFirstMatchHint();
    Routine LoadingGame();
    void CountStep(const char* text, bool last);
};

}  // namespace td
