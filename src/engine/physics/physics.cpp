/*
 * Forwards the static physics calls to the PhysicsSystem of the current world, and the layer pair
 * settings to the shared PhysicsLayers table. PhysicsSystem::Current makes the system on first
 * use, so it is null only when there is no current world; queries then find nothing and the
 * world's settings are left alone.
 */
#include "engine/physics/physics.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics_system.h"

namespace td {

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      RaycastHit* hit, QueryIgnore ignore, QueryTriggerInteraction triggers) {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s && s->Raycast(origin, direction, maxDistance, layerMask, hit, ignore, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask, QueryIgnore ignore,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    OverlapSphereNonAlloc(center, radius, out, layerMask, ignore, triggers);
    return out;
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results, int layerMask,
                                   QueryIgnore ignore, QueryTriggerInteraction triggers) {
    // Cleared here too, so that without a world the caller does not read the previous query's
    // colliders as new results.
    results.clear();
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->OverlapSphere(center, radius, layerMask, results, ignore, triggers);
    return int(results.size());
}

Vector3 Physics::gravity() {
    PhysicsSystem* s = PhysicsSystem::Current();
    // Without a world the answer is this fixed default, not a value passed to SetGravity earlier.
    return s ? s->gravity() : Vector3(0.f, -9.81f, 0.f);
}

void Physics::SetGravity(const Vector3& g) {
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->SetGravity(g);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsLayers::IgnoreLayerCollision(a, b, ignore); }
// Layers outside 0 to 31 read as ignored, because Collide answers false for them.
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !PhysicsLayers::Collide(a, b); }

void Physics::SyncTransforms() {
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->SyncTransforms();
}

}  // namespace td
