// One arena: its spawn points, the waypoints the computer drivers steer to, and its health
// pickup template with the routine that places pickups during a match.
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace td {

class SpawnItem;
class WayPoint;

class GameWorld : public Behaviour {
public:
    std::vector<SpawnItem*> spawnItems;
    std::vector<WayPoint*> wayPointItems;
    const Prefab* healthPrefab = nullptr;
    // Half the floor inside the walls, x and z; zero when unknown.
    Vector2 halfSize{0.f};

    // A free spawn point's world position, now marked used; the origin when none is free.
    Vector3 UseSpawnItem();
    void ResetAllSpawnItems();
    // (Re)starts this arena's pickup routine.
    void StartSpawnHealth();

    bool isSpawningHealth() const { return spawnHealthRoutine_ != 0; }
    // Pickups this arena has placed so far (tests tell the frames of a drop by it).
    int pickupsDropped() const { return pickupsDropped_; }

private:
    Routine SpawnHealth();
    // A pickup on this spawn point, from the pickup pool when there is one.
    void PlacePickup(SpawnItem& item);
    RoutineHandle spawnHealthRoutine_ = 0;
    int pickupsDropped_ = 0;
};

}  // namespace td
