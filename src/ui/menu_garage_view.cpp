/*
 * Builds the car and gun grids from the templates and keeps the tabs, showrooms, attribute bars
 * and card marks in line with the profile. InitGarage fills both grids before it opens the car
 * tab, so the first tag update finds the cards. Afterwards the cards hold a reference to this
 * view, and the Switch methods pass a new choice on to both showrooms and to the tags in both
 * grids.
 */
#include "ui/menu_garage_view.h"

#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "services/prefab_manager.h"
#include "ui/menu_panel.h"
#include "ui/garage_item.h"
#include "ui/ui_mode_car.h"

namespace td {

namespace {

// Four columns 172 apart from −258, rows 200 apart downwards.
Vector3 GridPosition(size_t i) { return Vector3(float(i % 4) * 172.f - 258.f, float(i / 4) * -200.f, 0.f); }

// Returns null when the prefab or anchor is missing or the copy carries no GarageItem; FillGrid
// skips such an entry.
GarageItem* MakeItem(const Prefab* prefab, Transform* anchor, size_t i) {
    if (!prefab || !anchor) return nullptr;
    GameObject* go = Instantiate(*prefab, kVec3Zero, Quaternion(1.f, 0.f, 0.f, 0.f), anchor);
    if (!go) return nullptr;
    go->transform().SetLocalScale(Vector3(1.f));
    // Local to the anchor: index 5 is column 1 of row 1, so x = 172 - 258 = -86 and y = -200.
    go->transform().SetLocalPosition(GridPosition(i));
    return go->GetComponent<GarageItem>();
}

}  // namespace

void MenuGarageView::Wire() { templates_.Take(*this); }

void MenuGarageView::InitGarage() {
    InitCarScrollView();
    InitWeaponScrollView();
    IsTabCarShow(true);
    SwitchGarageModeCar();
}

void MenuGarageView::InitCarScrollView() {
    // The grids are built once, from the catalogue.
    if (!carUIItems.empty()) return;
    std::vector<std::string> ids;
    for (const PlayerData& car : templates_->playerPrefabs) ids.push_back(car.id);
    FillGrid(GarageItem::Kind::Car, ids, carItemTemplate, carScrollAnchor, carUIItems);
}

void MenuGarageView::InitWeaponScrollView() {
    if (!weaponUIItems.empty()) return;
    std::vector<std::string> ids;
    for (const GunData& gun : templates_->weaponPrefabs) ids.push_back(gun.id);
    FillGrid(GarageItem::Kind::Gun, ids, weaponItemTemplate, weaponScrollAnchor, weaponUIItems);
}

void MenuGarageView::FillGrid(GarageItem::Kind kind, const std::vector<std::string>& ids, const Prefab* prefab,
                              Transform* anchor, std::vector<GarageItem*>& items) {
    for (size_t i = 0; i < ids.size(); ++i) {
        // The cell follows the catalogue index, not the number of cards made, so a skipped entry
        // leaves a gap in the grid.
        GarageItem* item = MakeItem(prefab, anchor, i);
        if (!item) continue;
        // Set before Init, which may already highlight the card and so needs its grid.
        item->garage = this;
        item->Init(kind, ids[i]);
        items.push_back(item);
    }
}

// One flag drives both tabs in opposite directions, so showing the cars puts the guns away and
// false does the reverse.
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
    // Reads the current car from the profile, so the new choice must be stored before this method
    // is called.
    UpdateAttribute(DataManager::CurrentPlayerId());
    UpdateInUseTags();
}

// The attribute bars describe the car alone, so a gun change leaves them as they are.
void MenuGarageView::SwitchGarageModeWeapon() {
    if (garageModeCar) garageModeCar->SwitchModeCarWeapon();
    if (battleModeCar) battleModeCar->SwitchModeCarWeapon();
    UpdateInUseTags();
}

void MenuGarageView::UpdateInUseTags() {
    for (const auto* grid : {&carUIItems, &weaponUIItems})
        for (GarageItem* item : *grid)
            if (item) item->UpdateInUseTag();
}

// An id the catalogue does not know leaves the label and bars as last shown. The bars take a share
// of the UI maximum: a health of half MaxUICarPower fills half the power bar.
void MenuGarageView::UpdateAttribute(const std::string& carID) {
    DataManager* dm = Find<DataManager>(*this);
    const Catalogue* catalogue = Find<Catalogue>(*this);
    if (!dm || !catalogue) return;
    if (const CarDataConfigItem* car = catalogue->GetCarData(carID))
        if (carModeLabel) carModeLabel->SetText(CarTypeDisplayName(car->type));
    if (const CarLevelDataConfigItem* level = catalogue->GetCarLevelData(carID, dm->GetCarLevelById(carID))) {
        if (powerProgress) powerProgress->SetValue(level->level_health / Catalogue::MaxUICarPower);
        if (speedProgress) speedProgress->SetValue(level->level_speed / Catalogue::MaxUICarSpeed);
    }
}

// Clears one grid only, so the highlight in the other kind's grid stays.
void MenuGarageView::ClearSelection(GarageItem::Kind kind) {
    for (GarageItem* item : kind == GarageItem::Kind::Car ? carUIItems : weaponUIItems)
        if (item) item->ShowSelected(false);
}

// The highlight follows the car in use rather than the last tap, so a locked card that was merely
// highlighted loses it.
void MenuGarageView::UpdateCarUIItemSelect() {
    for (GarageItem* item : carUIItems)
        if (item) item->ShowSelected(item->inUse());
}

void MenuGarageView::Toast(const std::string& text) {
    if (menu) menu->ShowMenuToast(text);
}

}  // namespace td
