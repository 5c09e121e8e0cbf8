/*
 * InitPlayerWeapon runs from Start because it needs the prefab manager taken in Wire and the
 * controller found in Awake.
 */
#include "weapons/car_fire_control.h"

#include <array>
#include <string>

#include "progress/data_manager.h"
#include "services/prefab_manager.h"
#include "vehicles/car_controller.h"
#include "weapons/gun_control.h"

namespace td {

void CarFireControl::Awake() { controller = GetComponent<CarController>(); }

void CarFireControl::Wire() { templates_.Take(*this); }

void CarFireControl::Start() { InitPlayerWeapon(); }

void CarFireControl::InitPlayerWeapon() {
    static const std::array<std::string, 4> kIds{"001", "002", "003", "004"};
    std::string id;
    int level = 0;
    // A missing controller takes the player's branch: the selected weapon, with level 0 passed on.
    if (controller && controller->isAI) {
        id = kIds[size_t(Random::Range(0, int(kIds.size())))];
        level = 1;
    } else {
        id = DataManager::CurrentWeaponId();
        level = 0;
    }
    GunControl* gun = templates_->GetWeaponObj<GunControl>(id);
    // Stored before the null test, so gunControl is empty when no gun was made.
    gunControl = gun;
    if (!gun) return;
    gun->InitLevelData(level);
    gun->transform().SetParent(gunAddPos ? gunAddPos : &transform(), true);
    // Seats the gun exactly on its mount.
    gun->transform().SetLocalPosition(kVec3Zero);
    gun->SetCarInfo(controller);
}

}  // namespace td
