// The menu's garage view: the car and gun grids under two tabs, the showrooms kept on the
// selection, and the current car's class and stat bars.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace td {

class MenuPanel;
class UICarItem;
class UILabel;
class UIModeCar;
class UISlider;
class UIWeaponItem;
struct Prefab;

class MenuGarageView : public Behaviour {
public:
    // The menu this view sits in (its toast says why a purchase failed).
    Ref<MenuPanel> menu;
    // The showrooms are scene roots of their own, tied to a spot of a view: this view's, and the
    // battle view's, which shows the same selection.
    Ref<UIModeCar> garageModeCar;
    Ref<UIModeCar> battleModeCar;
    UILabel* carModeLabel = nullptr;
    UISlider* powerProgress = nullptr;
    UISlider* speedProgress = nullptr;
    GameObject* tabCarSelect = nullptr;
    GameObject* tabCarUnSelect = nullptr;
    GameObject* tabWeaponSelect = nullptr;
    GameObject* tabWeaponUnSelect = nullptr;
    GameObject* contentCar = nullptr;
    GameObject* contentWeapon = nullptr;
    Transform* carScrollAnchor = nullptr;
    Transform* weaponScrollAnchor = nullptr;
    std::vector<UICarItem*> carUIItems;
    std::vector<UIWeaponItem*> weaponUIItems;
    const Prefab* carItemTemplate = nullptr;
    const Prefab* weaponItemTemplate = nullptr;

    // Builds both grids once from the catalogue, shows the car tab and puts the selection on
    // both showrooms.
    void InitGarage();
    void InitCarScrollView();
    void InitWeaponScrollView();
    void IsTabCarShow(bool show);
    void ButtonTabCar() { IsTabCarShow(true); }
    void ButtonTabWeapon() { IsTabCarShow(false); }
    void SwitchGarageModeCar();
    void SwitchGarageModeWeapon();
    void UpdateAttribute(const std::string& carID);
    void ResetCarUIItemSelect();
    void UpdateCarUIItemSelect();
    void ResetWeaponUIItemSelect();
    // Moves the "in use" tags to the current car and gun.
    void UpdateInUseTags();
    // A line on the menu's toast.
    void Toast(const std::string& text);
};

}  // namespace td
