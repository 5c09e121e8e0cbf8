#include "weapons/effects_manager.h"

#include "services/object_pooler.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {

void EffectsManager::Awake() {
    parentObject = &transform();
    deaths_ = CarHealth::died.Connect([](const CarDeath& death) {
        if (auto* health = death.car.GetComponent<CarHealth>(); health && health->wreckExplosion)
            Create(health->wreckExplosion, death.car.transform().position(), true);
    });
}

void EffectsManager::OnDestroy() {
    if (parentObject == &transform()) parentObject = nullptr;
    CarHealth::died.Disconnect(deaths_);
}

GameObject* EffectsManager::Create(const Prefab* obj, const Vector3& aPosition, bool autoDestroy) {
    if (!obj) return nullptr;
    GameObject* go = nullptr;
    if (autoDestroy) go = Instantiate(*obj);
    else if (ObjectPooler::instance) go = ObjectPooler::instance->GetPooledGameObject(obj->name);
    if (!go) return nullptr;
    go->transform().SetPosition(aPosition);
    if (parentObject) go->transform().SetParent(parentObject, true);
    return go;
}

}  // namespace td
