/*
 * Matches saved car and gun ids to list positions and switches the models to suit. SwitchModeCar
 * records the shown car, which SwitchModeCarWeapon then uses to reach that car's guns.
 */
#include "ui/ui_mode_car.h"

#include <cstdlib>
#include <string>

#include "progress/data_manager.h"
#include "ui/character.h"

namespace td {

namespace {
// "003" reads as 3; anything that is not a number matches no position.
int IdNumber(const std::string& id) {
    char* end = nullptr;
    long n = std::strtol(id.c_str(), &end, 10);
    // Parsing must reach the end of the text, so "12a" gives -1. Empty text also ends at once,
    // hence its own check.
    return (end && *end == '\0' && !id.empty()) ? int(n) : -1;
}
}  // namespace

void UIModeWeapon::SwitchWeapon() {
    const int gun = IdNumber(DataManager::CurrentWeaponId());
    for (size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i]) weapons[i]->SetActive(int(i) + 1 == gun);
}

void UIModeCar::SwitchModeCar() {
    const int car = IdNumber(DataManager::CurrentPlayerId());
    for (size_t i = 0; i < cars.size(); ++i) {
        if (!cars[i]) continue;
        // When no position matches, every model ends up off and currentCar keeps its earlier
        // value.
        cars[i]->SetActive(false);
        if (int(i) + 1 == car) {
            cars[i]->SetActive(true);
            currentCar = cars[i];
            if (auto* look = cars[i]->GetComponent<Character>())
                look->SetLock(Find<DataManager>(*this) && Find<DataManager>(*this)->GetCarLevelById(DataManager::CurrentPlayerId()) <= 0);
        }
    }
    SwitchModeCarWeapon();
}

void UIModeCar::Update() {
    if (turnLeft == turnRight) return;
    // At 120 degrees per second, a 0.02 s frame turns 2.4 degrees.
    transform().Rotate(Vector3(0.f, (turnLeft ? -1.f : 1.f) * turnSpeed * Time::deltaTime, 0.f));
}

void UIModeCar::SwitchModeCarWeapon() {
    if (!currentCar) return;
    if (auto* w = currentCar->GetComponent<UIModeWeapon>()) w->SwitchWeapon();
}

}  // namespace td
