// On every car: mounts the car's gun on its first frame, a random one at level 1 for computer
// cars, the player's selected gun at its stored level for the player's car.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class CarController;
class GunControl;
class PrefabManager;

class CarFireControl : public Behaviour {
public:
    Transform* gunAddPos = nullptr;
    CarController* controller = nullptr;
    Ref<GunControl> gunControl;

    void Wire() override;
    void Awake() override;
    void Start() override;
    void InitPlayerWeapon();

private:
    Required<PrefabManager> templates_;
};

}  // namespace td
