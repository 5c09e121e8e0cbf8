// Builds an arena from its data the way a scene file would hold it: ground, outer and inner
// walls, obstacles with static colliders tagged "StaticObstacle", spots for explosive props,
// spawn points, waypoints, its lighting object and its baked navigation mesh. Static geometry is
// merged so a whole arena draws in a handful of calls.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "scene/arena_data.h"

namespace td {

class GameWorld;
class NavMeshData;
class MeshBuilder;

struct BuiltArena {
    GameWorld* world = nullptr;   // on the arena's root object
    GameObject* light = nullptr;  // the arena's lighting object (a separate root)
};

// The arena under a new root "<Name> World", its light as root "<Name> Light". The pickups
// come from `healthPrefab`.
BuiltArena BuildArena(World& world, const ArenaData& data, const Prefab* healthPrefab,
                      std::shared_ptr<NavMeshData> navMesh);

// Bakes the arena's ground and obstacles into a navigation mesh (CPU only); nullptr (logged)
// when the bake fails.
std::shared_ptr<NavMeshData> BakeArenaNavMesh(const ArenaData& data);

// The health pickup template, registered once as "HealthPickup".
const Prefab* HealthPickupPrefab();

// The look of one obstacle kind at scale 1, standing on the origin.
void AddObstacleShape(MeshBuilder& b, ObstacleKind kind, const ArenaPalette& p, uint32_t variant);

}  // namespace td
