// One car of the garage grid: icon, level, chips owned against the chips the next level needs,
// and the unlock/upgrade button. Tapping the item selects the car when it is unlocked.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

class MenuGarageView;
class UILabel;
class UISlider;
class UISprite;

class UICarItem : public Behaviour {
public:
    UISprite* carIcon = nullptr;
    UILabel* carLevelLabel = nullptr;
    GameObject* lockAnchor = nullptr;
    Color lockSpriteColor{0.35f, 0.38f, 0.45f, 1.f};
    UISlider* carChipProgress = nullptr;
    UISprite* chipProgressFg = nullptr;
    UISprite* buttonBg = nullptr;
    UILabel* buttonUpLabel = nullptr;
    Color canUpButtonColor = Color::White();
    Color cantUpButtonColor{0.78f, 0.8f, 0.85f, 1.f};
    GameObject* carSelectBg = nullptr;
    GameObject* carUnSelectBg = nullptr;
    UILabel* carChipNumLabel = nullptr;
    GameObject* upgradeButton = nullptr;
    // The small "in use" tag: on while this car is the one the next match takes.
    GameObject* inUseTag = nullptr;
    std::string carId;
    int carLevel = 0;

    // The menu whose showroom and selection the item drives.
    Ref<MenuGarageView> garage;

    void InitCarItem(const std::string& id);
    void UpdateItemUI();
    void SelectItemUI(bool select);
    void ButtonUICar();
    void ButtonUpgradeOrUnlock();
    void UpdateInUseTag();
};

// A chip price as the player reads it: 10 rather than 10.0, 12.5 as it stands.
std::string ChipCostText(float cost);

}  // namespace td
