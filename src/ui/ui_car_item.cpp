/*
 * Draws one garage item and handles its two taps. SelectItemUI is the centre: it rereads level,
 * chips and cost from DataManager and the catalogue, redraws the widgets, and for a selected,
 * unlocked car also makes it the current one. Buying spends chips, raises the level and then goes
 * through the same selection, so the widgets are redrawn from the new values.
 */
#include "ui/ui_car_item.h"

#include <charconv>

#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "ui/menu_garage_view.h"

namespace td {

// to_chars without a precision writes the shortest text that reads back as the same float. It adds
// no terminator, so the string is cut at r.ptr.
std::string ChipCostText(float cost) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, cost);
    return std::string(buf, r.ptr);
}

namespace {
// A missing catalogue or level entry gives a cost of 0, which the callers treat as affordable.
float CostOf(const DataManager& dm, const std::string& id) {
    const Catalogue* catalogue = Find<Catalogue>(dm);
    const CarLevelDataConfigItem* entry = catalogue ? catalogue->GetCarLevelData(id, dm.GetCarLevelById(id)) : nullptr;
    return entry ? entry->level_upgrade_cost_ticket : 0.f;
}
void Play(const Component& who, AudioClipPtr SoundManager::*clip) { Require<SoundManager>(who).Play(clip); }
}  // namespace

void UICarItem::InitCarItem(const std::string& id) {
    carId = id;
    if (carIcon) carIcon->SetSprite("car_" + id);
    UpdateItemUI();
}

void UICarItem::UpdateItemUI() { SelectItemUI(carId == DataManager::CurrentPlayerId()); }

void UICarItem::SelectItemUI(bool select) {
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    carLevel = dm->GetCarLevelById(carId);
    if (carLevelLabel) carLevelLabel->SetText("LV." + std::to_string(carLevel));

    const int chips = dm->GetCarChip(carId);
    const float cost = CostOf(*dm, carId);
    if (carChipNumLabel) carChipNumLabel->SetText(std::to_string(chips) + "/" + ChipCostText(cost));
    // A level that asks nothing reads as full rather than as a division by zero.
    if (carChipProgress) carChipProgress->SetValue(cost > 0.f ? float(chips) / cost : 1.f);

    // With 5 chips against a cost of 20 the label reads 5/20, the bar stands at 0.25 and the
    // button is grey; exactly 20 chips are already enough.
    const bool affordable = float(chips) >= cost;
    const char* button = affordable ? "button_carupgrade" : "button_carupgrade_gray";
    if (chipProgressFg) chipProgressFg->SetSprite(affordable ? "jdt_02" : "jdt_04");
    if (buttonBg) buttonBg->SetSprite(button);
    if (upgradeButton)
        if (auto* b = upgradeButton->GetComponent<UIButton>()) b->SetNormalSprite(button);
    if (buttonUpLabel) {
        buttonUpLabel->color = affordable ? canUpButtonColor : cantUpButtonColor;
        buttonUpLabel->SetText(carLevel <= 0 ? "unlock" : "upgrade");
    }

    if (carSelectBg) carSelectBg->SetActive(select);
    if (carUnSelectBg) carUnSelectBg->SetActive(!select);
    const bool unlocked = carLevel > 0;
    if (lockAnchor) lockAnchor->SetActive(!unlocked);
    if (carIcon) carIcon->color = unlocked ? Color::White() : lockSpriteColor;
    // A locked car still gets the highlight but does not become the current one.
    if (select && unlocked) {
        DataManager::SetCurrentPlayerId(carId);
        if (garage) garage->SwitchGarageModeCar();
    }
    UpdateInUseTag();
}

void UICarItem::UpdateInUseTag() {
    if (inUseTag) inUseTag->SetActive(!carId.empty() && carId == DataManager::CurrentPlayerId());
}

void UICarItem::ButtonUICar() {
    if (garage) garage->ResetCarUIItemSelect();
    SelectItemUI(true);
}

void UICarItem::ButtonUpgradeOrUnlock() {
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    // The chips, the level and the selection that follows are one save.
    ProfileChange change;
    const int chips = dm->GetCarChip(carId);
    const float cost = CostOf(*dm, carId);
    if (cost > float(chips)) {
        Play(*this, &SoundManager::buttonWrongSound);
        if (garage) garage->Toast("Not enough chips for this car");
        return;
    }
    // At the top level no chips are spent and the tap only selects the car.
    if (dm->GetCarLevelById(carId) < Catalogue::MaxCarLevel) {
        dm->UpdateCarChip(carId, -int(cost));
        dm->AddCarLevelById(carId);
        Play(*this, &SoundManager::unlockOrUpgradeSound);
        // carLevel still holds the level from the last redraw, before the purchase, so 0 reports a
        // new car; ButtonUICar refreshes it below.
        Require<SDKManager>(*this).ReportGameEvent(carLevel <= 0 ? "GetNewCar" : "UpgradeCar");
    }
    // The grid is single-choice: the item that is now current takes the only highlight.
    ButtonUICar();
}

}  // namespace td
