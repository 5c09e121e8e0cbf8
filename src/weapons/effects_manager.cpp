#include "weapons/effects_manager.h"

#include "services/object_pooler.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {

void EffectsManager::Awake() {
    parentObject = &transform();
    // Pooled effects are held here while they show: room for every pool's copies at once.
    transform().ReserveChildren(256);
    // A wreck's explosion has a pool filled during loading, so a death mid-match makes nothing;
    // without one (a scene without that pool) it is made afresh.
    deaths_ = CarHealth::died.Connect([](const CarDeath& death) {
        auto* health = death.car.GetComponent<CarHealth>();
        if (!health || !health->wreckExplosion) return;
        ObjectPooler* pooler = ObjectPooler::instance;
        const bool pooled = pooler && pooler->dictionaryPool.count(health->wreckExplosion->name) > 0;
        Create(health->wreckExplosion, death.car.transform().position(), !pooled);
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
