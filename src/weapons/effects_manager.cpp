#include "weapons/effects_manager.h"

#include "services/object_pooler.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {

void EffectsManager::Awake() {
    Register(*this);
    // Pooled effects are held here while they show: room for every pool's copies at once.
    transform().ReserveChildren(256);
    // A wreck's explosion has a pool filled during loading, so a death mid-match makes nothing;
    // without one (a scene without that pool) it is made afresh.
    deaths_ = CarHealth::died.Connect([this](const CarDeath& death) {
        auto* health = death.car.GetComponent<CarHealth>();
        if (!health || !health->wreckExplosion) return;
        World& world = gameObject().world();
        ObjectPooler* pooler = world.GetService<ObjectPooler>();
        const bool pooled = pooler && pooler->dictionaryPool.count(health->wreckExplosion->name) > 0;
        Create(world, health->wreckExplosion, death.car.transform().position(), !pooled);
    });
}

void EffectsManager::OnDestroy() {
    Unregister(*this);
    CarHealth::died.Disconnect(deaths_);
}

GameObject* EffectsManager::Create(World& world, const Prefab* obj, const Vector3& aPosition, bool autoDestroy) {
    if (!obj) return nullptr;
    GameObject* go = nullptr;
    if (autoDestroy) go = Instantiate(*obj);
    else if (ObjectPooler* pool = world.GetService<ObjectPooler>()) go = pool->GetPooledGameObject(obj->name);
    if (!go) return nullptr;
    go->transform().SetPosition(aPosition);
    if (EffectsManager* root = world.GetService<EffectsManager>()) go->transform().SetParent(&root->transform(), true);
    return go;
}

}  // namespace td
