// Queries and settings of the current world's physics.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace td {

struct Physics {
    static constexpr int AllLayers = LayerMask::kEverything;
    static constexpr float Infinity = 1e30f;

    // Closest hit along the ray within maxDistance on the masked layers, skipping `ignore`.
    // The direction need not be unit length. A ray starting inside a shape does not hit it.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        int layerMask = AllLayers, RaycastHit* hit = nullptr, QueryIgnore ignore = {},
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = AllLayers, QueryIgnore ignore = {},
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide) {
        return Raycast(origin, direction, maxDistance, layerMask, &hit, ignore, triggers);
    }
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity, int layerMask = AllLayers,
                        QueryIgnore ignore = {}) {
        return Raycast(ray.origin, ray.direction, maxDistance, layerMask, &hit, ignore);
    }

    // Colliders touching the sphere, in creation order.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = AllLayers,
                                                QueryIgnore ignore = {},
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // The same into a caller's vector (kept between calls, so a frame allocates nothing).
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results,
                                     int layerMask = AllLayers, QueryIgnore ignore = {},
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Pushes poses that scripts wrote into the physics now (each step does it anyway).
    static void SyncTransforms();
};

}  // namespace td
