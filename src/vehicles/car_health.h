// A car's hit points: the floating health bar, damage from bullets, healing from pickups, and
// the car's death (kill credit, kill feed, removal); the match's referee hears of each death and
// keeps the podium, the rank and the end of the match.
#pragma once

#include "engine/core/engine.h"

namespace td {

class BloodUI;
class CarController;

class CarHealth : public Behaviour {
public:
    float healthMax = 100.f;
    // Explosion left where the car dies; may be empty.
    const Prefab* onDestoryExp = nullptr;
    // Not clamped: healing can take it above healthMax, damage below 0.
    float health = 100.f;
    Ref<BloodUI> bloodUI;
    CarController* controller = nullptr;

    void Awake() override;

    void InitUI();
    void Hurt(float damage, CarController* hitCar);
    void AddBlood(int add);
    bool IsLowHealth() const { return health < 0.1f * healthMax; }
    CarController* GetController() const { return controller; }
    void DestroySelf();

    static constexpr float kRemoveDelay = 0.08f;

private:
    void ShowHealth();
};

}  // namespace td
