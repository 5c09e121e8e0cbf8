#include "ui/menu_garage_view.h"

#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "services/prefab_manager.h"
#include "ui/menu_panel.h"
#include "ui/ui_car_item.h"
#include "ui/ui_mode_car.h"
#include "ui/ui_weapon_item.h"

namespace td {

namespace {

// Four columns 172 apart from −258, rows 200 apart downwards.
Vector3 GridPosition(size_t i) { return Vector3(float(i % 4) * 172.f - 258.f, float(i / 4) * -200.f, 0.f); }

template <typename Item>
Item* MakeItem(const Prefab* prefab, Transform* anchor, size_t i) {
    if (!prefab || !anchor) return nullptr;
    GameObject* go = Instantiate(*prefab, kVec3Zero, Quaternion(1.f, 0.f, 0.f, 0.f), anchor);
    if (!go) return nullptr;
    go->transform().SetLocalScale(Vector3(1.f));
    go->transform().SetLocalPosition(GridPosition(i));
    return go->GetComponent<Item>();
}

}  // namespace

void MenuGarageView::InitGarage() {
    InitCarScrollView();
    InitWeaponScrollView();
    IsTabCarShow(true);
    SwitchGarageModeCar();
}

void MenuGarageView::InitCarScrollView() {
    // The grids are built once, from the catalogue.
    PrefabManager* pm = &Require<PrefabManager>(*this);
    if (!carUIItems.empty()) return;
    for (size_t i = 0; i < pm->playerPrefabs.size(); ++i) {
        UICarItem* item = MakeItem<UICarItem>(carItemTemplate, carScrollAnchor, i);
        if (!item) continue;
        item->garage = this;
        item->InitCarItem(pm->playerPrefabs[i].id);
        carUIItems.push_back(item);
    }
}

void MenuGarageView::InitWeaponScrollView() {
    PrefabManager* pm = &Require<PrefabManager>(*this);
    if (!weaponUIItems.empty()) return;
    for (size_t i = 0; i < pm->weaponPrefabs.size(); ++i) {
        UIWeaponItem* item = MakeItem<UIWeaponItem>(weaponItemTemplate, weaponScrollAnchor, i);
        if (!item) continue;
        item->garage = this;
        item->InitWeaponItem(pm->weaponPrefabs[i].id);
        weaponUIItems.push_back(item);
    }
}

void MenuGarageView::IsTabCarShow(bool show) {
    if (tabCarSelect) tabCarSelect->SetActive(show);
    if (contentCar) contentCar->SetActive(show);
    if (tabCarUnSelect) tabCarUnSelect->SetActive(!show);
    if (tabWeaponSelect) tabWeaponSelect->SetActive(!show);
    if (contentWeapon) contentWeapon->SetActive(!show);
    if (tabWeaponUnSelect) tabWeaponUnSelect->SetActive(show);
}

void MenuGarageView::SwitchGarageModeCar() {
    if (garageModeCar) garageModeCar->SwitchModeCar();
    if (battleModeCar) battleModeCar->SwitchModeCar();
    UpdateAttribute(DataManager::CurrentPlayerId());
    UpdateInUseTags();
}

void MenuGarageView::SwitchGarageModeWeapon() {
    if (garageModeCar) garageModeCar->SwitchModeCarWeapon();
    if (battleModeCar) battleModeCar->SwitchModeCarWeapon();
    UpdateInUseTags();
}

void MenuGarageView::UpdateInUseTags() {
    for (UICarItem* item : carUIItems)
        if (item) item->UpdateInUseTag();
    for (UIWeaponItem* item : weaponUIItems)
        if (item) item->UpdateInUseTag();
}

void MenuGarageView::UpdateAttribute(const std::string& carID) {
    DataManager* dm = DataManager::Instance;
    const Catalogue* catalogue = Find<Catalogue>(*this);
    if (!dm || !catalogue) return;
    if (const CarDataConfigItem* car = catalogue->GetCarData(carID))
        if (carModeLabel) carModeLabel->SetText(CarTypeDisplayName(car->type));
    if (const CarLevelDataConfigItem* level = catalogue->GetCarLevelData(carID, dm->GetCarLevelById(carID))) {
        if (powerProgress) powerProgress->SetValue(level->level_health / Catalogue::MaxUICarPower);
        if (speedProgress) speedProgress->SetValue(level->level_speed / Catalogue::MaxUICarSpeed);
    }
}

void MenuGarageView::ResetCarUIItemSelect() {
    for (UICarItem* item : carUIItems)
        if (item) item->SelectItemUI(false);
}

void MenuGarageView::UpdateCarUIItemSelect() {
    for (UICarItem* item : carUIItems)
        if (item) item->UpdateItemUI();
}

void MenuGarageView::ResetWeaponUIItemSelect() {
    for (UIWeaponItem* item : weaponUIItems)
        if (item && item->weaponSelectBg) item->weaponSelectBg->SetActive(false);
}

void MenuGarageView::Toast(const std::string& text) {
    if (menu) menu->ShowMenuToast(text);
}

}  // namespace td
