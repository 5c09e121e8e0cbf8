// The in-match HUD: the pre-match countdown that starts the match, the cars-left count, the kill
// feed and the on-screen joystick (shown only while the match runs).
#pragma once

#include <string>
#include <vector>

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
    std::vector<UIKillRecord*> currentKillRecords;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Show(bool direct) override;
    void Hide(bool direct) override;

    void UpdateLeftAINum(int num) override;
    void ShowkillRewardTip(const std::string& killerName, const std::string& killedName) override;
    // The match has no pause.
    void ButtonPause() {}

private:
    Routine LoadingGame();
    void CountStep(const char* text, bool last);
};

}  // namespace td
