// One arena: its spawn points, the waypoints the computer drivers steer to, and its health
// pickup template with the routine that places pickups during a match.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "state/match_state.h"

namespace td {

// Its markers (spawn points, waypoints, the floor's size) are the ones the match state shows.
class GameWorld : public ArenaMarkers {
public:
    const Prefab* healthPrefab = nullptr;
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
