// The menu's garage view: the car and gun grids under two tabs, the showrooms kept on the
// selection, and the current car's class and stat bars.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"
#include "ui/garage_item.h"

namespace td {

class MenuPanel;
class PrefabManager;
class UILabel;
class UIModeCar;
class UISlider;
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
    // The cards of the two grids, in catalogue order.
    std::vector<GarageItem*> carUIItems;
    std::vector<GarageItem*> weaponUIItems;
    const Prefab* carItemTemplate = nullptr;
    const Prefab* weaponItemTemplate = nullptr;

    void Wire() override;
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
    // Every card of one grid without its highlight.
    void ClearSelection(GarageItem::Kind kind);
    // The car cards as the profile now stands (after a box paid chips), the highlight back on
    // the car in use.
    void UpdateCarUIItemSelect();
    // Moves the "in use" tags to the current car and gun.
    void UpdateInUseTags();
    // A line on the menu's toast.
    void Toast(const std::string& text);

private:
    Required<PrefabManager> templates_;
    void FillGrid(GarageItem::Kind kind, const std::vector<std::string>& ids, const Prefab* prefab,
                  Transform* anchor, std::vector<GarageItem*>& items);
};

}  // namespace td
