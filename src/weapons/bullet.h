// A pooled projectile: flies straight along its forward axis, goes back to its pool when its life
// runs out or when it hits something, shows a hit effect on walls and cars and hurts the cars.
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics_types.h"
#include "vehicles/car_health.h"

namespace td {

class CarController;
class Collider;

class Bullet : public Behaviour {
public:
    // Template data.
    bool isFriend = false;
    float lifeTime = 1.f;
    float flySpeed = 0.f;
    const Prefab* onGroundExp = nullptr;
    float mAttackDamage = 1.f;
    int layerMask = 0;

    // A friendly bullet's last obstacle ray.
    RaycastHit rayCastHit;
    Ray ray;
    bool hitResult = false;
    Ref<GameObject> hitObject;
    Ref<CarController> carController;

    void SetCarController(CarController* controller);
    // The firing car, kept as a record so a hit still credits a shooter that is gone.
    const std::optional<CarId>& shooter() const { return owner_; }
    const std::string& carGameId() const;
    bool hasOwner() const { return owner_.has_value(); }

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine LifeTimer();
    void ShowHitEffect();
    void ReturnToPool();
    std::optional<CarId> owner_;
};

}  // namespace td
