// A car's gun: finds the nearest other car about once a second, turns its turret toward it and
// fires pooled bullets, one from each muzzle per volley, at the rate its level allows.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"
#include "progress/game_config.h"

namespace td {

class AudioSource;
class CarController;
class Collider;
class ObjectPooler;
class ParticleSystem;

class GunControl : public Behaviour {
public:
    // Template data.
    std::string gunTypeID = "001";
    GunType gunType = GunType::MachineGun;
    Transform* mFireBody = nullptr;
    std::vector<Transform*> mFirePoint;
    const Prefab* mBullet = nullptr;
    const Prefab* muzzleFlash = nullptr;
    float mLookAtArea = 10.f;
    float sourceRateOfFire = 0.5f;
    float bulletPower = 10.f;
    float bulletFlySpeed = 0.8f;
    float MinTimeToAILogic = 1.f;

    // Run-time state.
    float _timeLastAIFinished = 0.f;
    float rateOfFire = 0.f;
    // Other cars' bodies found by the last scan; held weakly, as those cars may be gone by now.
    std::vector<Ref<Collider>> closeColliders;
    Ref<CarController> carController;
    std::vector<ParticleSystem*> fireFlash;
    Ref<GameObject> target;

    float TimeLastAIFinished() const { return _timeLastAIFinished; }
    void SetTimeLastAIFinished(float t) { _timeLastAIFinished = t; }

    void Wire() override;
    void Awake() override;
    void Update() override;

    // 0 means the player's stored level of this gun.
    void InitLevelData(int gunLevel);
    void SetCarInfo(CarController* controller);
    void AtkCondition();
    void LookAtTarget(GameObject* obj);
    void Fire();

private:
    bool MatchRunning() const;
    // The game id on the owner's body trigger; empty when it has none.
    const std::string* OwnGameId() const;
    // The owner's body trigger (it carries the own game id); nullptr when it has none.
    const Collider* OwnTrigger() const;

    AudioSource* audio_ = nullptr;
    Required<ObjectPooler> pools_;
    // Scratch of each scan, refilled before it is read; kept so a scan allocates nothing.
    std::vector<Collider*> overlap_;
    int scanMask_ = 0;
};

}  // namespace td
