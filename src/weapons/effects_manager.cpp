/*
 * Puts effect copies into the scene and offers itself as the current EffectSpawner. Awake
 * publishes the root and the spawner, and OnDestroy withdraws them.
 */
#include "weapons/effects_manager.h"

#include "services/object_pooler.h"

namespace td {

void EffectsManager::Awake() {
    parentObject = &transform();
    EffectSpawner::current = this;
}

void EffectsManager::OnDestroy() {
    // Each is cleared only while it still points here, so a manager that registered later is not
    // unhooked.
    if (parentObject == &transform()) parentObject = nullptr;
    if (EffectSpawner::current == this) EffectSpawner::current = nullptr;
}

GameObject* EffectsManager::Create(const Prefab* obj, const Vector3& aPosition, bool autoDestroy) {
    if (!obj) return nullptr;
    GameObject* go = nullptr;
    if (autoDestroy) go = Instantiate(*obj);
    else if (ObjectPooler::instance) go = ObjectPooler::instance->GetPooledGameObject(obj->name);
    if (!go) return nullptr;
    go->transform().SetPosition(aPosition);
    // Without a root the copy is still placed and returned, just not filed.
    if (parentObject) go->transform().SetParent(parentObject, true);
    return go;
}

void EffectsManager::Create(const Prefab& effect, const Vector3& position, bool autoDestroy) {
    Create(&effect, position, autoDestroy);
}

}  // namespace td
