// The menu's showroom: one model per car (position i shows car id i + 1), and on each car the
// models of its guns. Only the selected car and gun are shown; a locked car shows dark.
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace td {

class UIModeWeapon : public Behaviour {
public:
    std::vector<GameObject*> weapons;
    void SwitchWeapon();
};

class UIModeCar : public Behaviour {
public:
    std::vector<GameObject*> cars;
    GameObject* currentCar = nullptr;
    // Degrees per second the showroom turns while a turn button is held.
    float turnSpeed = 120.f;
    // Raised by the garage's turn buttons while held; with both up, or neither, it stands still.
    bool turnLeft = false;
    bool turnRight = false;

    void SwitchModeCar();
    void SwitchModeCarWeapon();
    GameObject* GetCurrentCar() const { return currentCar; }

    void Update() override;
};

}  // namespace td
