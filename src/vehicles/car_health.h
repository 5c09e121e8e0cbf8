// A car's hit points: the floating health bar, damage from bullets, healing from pickups, and
// the car's death (kill credit, kill feed, removal); the match's referee hears of each death and
// keeps the podium, the rank and the end of the match.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class HealthBar;
class CarController;
class PrefabManager;

// Who a car is, as a record that outlives the car: the game id of its match record and whether
// a computer drives it. A bullet keeps its shooter's, so a hit still credits a car already gone.
struct CarId {
    std::string gameId;
    bool isAI = false;
};

// One death: the car (still there, marked dead) and who gets the credit (none for a crash, a
// fall or leaving the match).
struct CarDeath {
    CarController& car;
    std::optional<CarId> killer;
};

class CarHealth : public Behaviour {
public:
    // Raised once per death, after the car is marked dead and before it is removed: the match
    // (kill credit, analytics, its referee), the kill feed and the wreck explosion listen.
    static inline Signal<const CarDeath&> died;

    // What the kill feed shows for a death: the killer's and the victim's record names (the
    // match's own strings, or an empty one, so a death copies nothing).
    static std::pair<const std::string&, const std::string&> KillFeedNames(const CarDeath& death);
    // Cars still in the match, the player's included (a car marked dead no longer counts).
    static int CarsLeft(const Component& asker);

    float healthMax = 100.f;
    // Explosion left where the car dies; may be empty.
    const Prefab* wreckExplosion = nullptr;
    // Not clamped: healing can take it above healthMax, damage below 0.
    float health = 100.f;
    Ref<HealthBar> healthBar;
    CarController* controller = nullptr;

    void Wire() override;
    void Awake() override;

    void InitUI();
    void Hurt(float damage, const std::optional<CarId>& shooter);
    void Hurt(float damage, CarController* hitCar);
    void Heal(int add);
    bool IsLowHealth() const { return health < 0.1f * healthMax; }
    CarController* GetController() const { return controller; }
    void DestroySelf();

    static constexpr float kRemoveDelay = 0.08f;

private:
    void ShowHealth();
    Required<PrefabManager> templates_;
};

}  // namespace td
