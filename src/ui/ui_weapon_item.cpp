/*
 * Fills a garage gun entry from the profile and catalogue, and handles its select and buy buttons.
 * UpdateItem caches the level and price that the buy button later reads, so InitWeaponItem has to
 * run before a purchase. A purchase ends in UpdateItem, which refreshes both.
 */
#include "ui/ui_weapon_item.h"

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "ui/menu_garage_view.h"

namespace td {

namespace {
// Taking a pointer to member lets callers name the clip without fetching the sound manager
// themselves.
void Play(const Component& who, AudioClipPtr SoundManager::*clip) { Require<SoundManager>(who).Play(clip); }
}  // namespace

void UIWeaponItem::InitWeaponItem(const std::string& id) {
    weaponId = id;
    if (weaponIcon) weaponIcon->SetSprite("gun_" + id);
    if (weaponSelectBg) weaponSelectBg->SetActive(id == DataManager::CurrentWeaponId());
    UpdateItem();
}

void UIWeaponItem::UpdateItem() {
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    weaponLevel = dm->GetGunLevelById(weaponId);
    if (weaponLevelLabel) weaponLevelLabel->SetText("LV." + std::to_string(weaponLevel));
    const Catalogue* catalogue = Find<Catalogue>(*this);
    const GunLevelDataConfigItem* entry = catalogue ? catalogue->GetGunLevelData(weaponId, weaponLevel) : nullptr;
    // With no catalogue entry for this level the price falls to 0.
    upgradeGold = entry ? entry->level_upgrade_coincost : 0;
    if (coinLabel) coinLabel->SetText(std::to_string(upgradeGold));
    const bool unlocked = weaponLevel > 0;
    if (lockAnchor) lockAnchor->SetActive(!unlocked);
    if (weaponIcon) weaponIcon->color = unlocked ? Color::White() : lockSpriteColor;
    UpdateInUseTag();
}

void UIWeaponItem::UpdateInUseTag() {
    if (inUseTag) inUseTag->SetActive(!weaponId.empty() && weaponId == DataManager::CurrentWeaponId());
}

void UIWeaponItem::ButtonUIWeapon() {
    if (garage) garage->ResetWeaponUIItemSelect();
    if (weaponSelectBg) weaponSelectBg->SetActive(true);
    DataManager* dm = DataManager::Instance;
    // A locked gun still gets the highlight, but the saved selection and the showroom stay as they
    // were.
    if (dm && dm->GetGunLevelById(weaponId) > 0) {
        DataManager::SetCurrentWeaponId(weaponId);
        if (garage) garage->SwitchGarageModeWeapon();
    }
}

void UIWeaponItem::ButtonUpOrUnlockWeapon() {
    DataManager* dm = DataManager::Instance;
    if (!dm) return;
    // The gold, the level and the selection are one save.
    ProfileChange change;
    // Gold equal to the price is enough: 500 buys a gun costing 500.
    if (DataManager::Gold() < upgradeGold) {
        Play(*this, &SoundManager::buttonWrongSound);
        if (garage) garage->Toast("Not enough gold for this gun");
        return;
    }
    // At the top level nothing is charged and no sound plays.
    if (weaponLevel < Catalogue::MaxGunLevel) {
        const bool wasLocked = weaponLevel <= 0;
        DataManager::AddGold(-upgradeGold);
        dm->AddGunLevelById(weaponId);
        Play(*this, &SoundManager::unlockOrUpgradeSound);
        DataManager::SetCurrentWeaponId(weaponId);
        // The bought gun is now current, so it takes the grid's only highlight.
        if (garage) garage->ResetWeaponUIItemSelect();
        if (weaponSelectBg) weaponSelectBg->SetActive(true);
        if (garage) garage->SwitchGarageModeWeapon();
        // weaponLevel still holds the level before the purchase: 0 reports GetNewWeapon, 3 reports
        // UpgradeWeapon.
        Require<SDKManager>(*this).ReportGameEvent(wasLocked ? "GetNewWeapon" : "UpgradeWeapon");
    }
    UpdateItem();
}

}  // namespace td
