#include "ui/garage_item.h"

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

std::string ChipCostText(float cost) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, cost);
    return std::string(buf, r.ptr);
}

// What differs between a car's card and a gun's is only which profile values and catalogue
// entries it reads: these few lookups.

void GarageItem::Wire() {
    sound_.Take(*this);
    sdk_.Take(*this);
}

int GarageItem::OwnedLevel() const {
    const DataManager* dm = Find<DataManager>(*this);
    if (!dm) return 0;
    return kind == Kind::Car ? dm->GetCarLevelById(id) : dm->GetGunLevelById(id);
}

float GarageItem::NextPrice() const {
    const Catalogue* catalogue = Find<Catalogue>(*this);
    if (!catalogue) return 0.f;
    if (kind == Kind::Car) {
        const CarLevelDataConfigItem* entry = catalogue->GetCarLevelData(id, OwnedLevel());
        return entry ? entry->level_upgrade_cost_ticket : 0.f;
    }
    const GunLevelDataConfigItem* entry = catalogue->GetGunLevelData(id, OwnedLevel());
    return entry ? float(entry->level_upgrade_coincost) : 0.f;
}

int GarageItem::Funds() const { return kind == Kind::Car ? DataManager::GetCarChip(id) : DataManager::Gold(); }

bool GarageItem::inUse() const {
    return !id.empty() && id == (kind == Kind::Car ? DataManager::CurrentPlayerId() : DataManager::CurrentWeaponId());
}

void GarageItem::Init(Kind what, const std::string& catalogueId) {
    kind = what;
    id = catalogueId;
    if (icon) icon->SetSprite((kind == Kind::Car ? "car_" : "gun_") + id);
    ShowSelected(inUse());
}

void GarageItem::Refresh() {
    if (!Find<DataManager>(*this)) return;
    level = OwnedLevel();
    if (levelLabel) levelLabel->SetText("LV." + std::to_string(level));

    price = NextPrice();
    const int funds = Funds();
    if (priceLabel)
        priceLabel->SetText(kind == Kind::Car ? std::to_string(funds) + "/" + ChipCostText(price)
                                              : std::to_string(int(price)));
    // A level that asks nothing reads as full rather than as a division by zero.
    if (chipProgress) chipProgress->SetValue(price > 0.f ? float(funds) / price : 1.f);

    const bool affordable = float(funds) >= price;
    const char* button = affordable ? "button_carupgrade" : "button_carupgrade_gray";
    if (chipProgressFg) chipProgressFg->SetSprite(affordable ? "jdt_02" : "jdt_04");
    if (buttonBg) buttonBg->SetSprite(button);
    if (upgradeButton)
        if (auto* b = upgradeButton->GetComponent<UIButton>()) b->SetNormalSprite(button);
    if (buttonLabel) {
        buttonLabel->color = affordable ? canUpButtonColor : cantUpButtonColor;
        buttonLabel->SetText(level <= 0 ? "unlock" : "upgrade");
    }

    const bool unlocked = level > 0;
    if (lockAnchor) lockAnchor->SetActive(!unlocked);
    if (icon) icon->color = unlocked ? Color::White() : lockSpriteColor;
    UpdateInUseTag();
}

void GarageItem::ShowSelected(bool select) {
    Refresh();
    if (selectBg) selectBg->SetActive(select);
    if (unselectBg) unselectBg->SetActive(!select);
    if (select && level > 0) {
        if (kind == Kind::Car) {
            DataManager::SetCurrentPlayerId(id);
            if (garage) garage->SwitchGarageModeCar();
        } else {
            DataManager::SetCurrentWeaponId(id);
            if (garage) garage->SwitchGarageModeWeapon();
        }
    }
    UpdateInUseTag();
}

void GarageItem::UpdateInUseTag() {
    if (inUseTag) inUseTag->SetActive(inUse());
}

void GarageItem::ButtonSelect() {
    // The grid is single-choice: every other card of it loses its highlight first.
    if (garage) garage->ClearSelection(kind);
    ShowSelected(true);
}

void GarageItem::ButtonUpgradeOrUnlock() {
    DataManager* dm = Find<DataManager>(*this);
    if (!dm) return;
    // What is paid, the level and the selection that follows are one save.
    ProfileChange change;
    const float cost = NextPrice();
    if (float(Funds()) < cost) {
        sound_->Play(&SoundManager::buttonWrongSound);
        if (garage) garage->Toast(kind == Kind::Car ? "Not enough chips for this car" : "Not enough gold for this gun");
        return;
    }
    const int owned = OwnedLevel();
    const bool car = kind == Kind::Car;
    if (owned >= (car ? Catalogue::MaxCarLevel : Catalogue::MaxGunLevel)) {
        // Nothing to buy at the top level: a car's card still takes the highlight, a gun's stays.
        if (car) ButtonSelect();
        else Refresh();
        return;
    }
    if (car) {
        dm->UpdateCarChip(id, -int(cost));
        dm->AddCarLevelById(id);
    } else {
        DataManager::AddGold(-int(cost));
        dm->AddGunLevelById(id);
    }
    sound_->Play(&SoundManager::unlockOrUpgradeSound);
    sdk_->ReportGameEvent(owned <= 0 ? (car ? "GetNewCar" : "GetNewWeapon") : (car ? "UpgradeCar" : "UpgradeWeapon"));
    // What was bought is now in use, so it takes the grid's only highlight.
    ButtonSelect();
}

}  // namespace td
