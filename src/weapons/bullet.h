// A pooled projectile: flies straight along its forward axis, goes back to its pool when its life
// runs out or when it hits something, shows a hit effect on walls and cars and hurts the cars.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics_types.h"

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
    // The firing car's game id, kept so a hit still credits a shooter that is gone.
    const std::string& carGameId() const { return ownerGameId_; }
    bool hasOwner() const { return hasOwner_; }

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine LifeTimer();
    void ShowHitEffect();
    void ReturnToPool();
    // The shooter to credit: the firing car while it exists, else a stand-in with its id.
    CarController* Shooter();

    std::string ownerGameId_;
    bool ownerIsAI_ = false;
    bool hasOwner_ = false;
};

}  // namespace td
