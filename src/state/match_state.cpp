/*
 * Finds a car's match record by a linear search on its id, counts kills on it, and gives the arena
 * queries their no-arena answers for a derived class to override.
 */
#include "state/match_state.h"

namespace td {

GameCarData* MatchState::GetGameCarDataByID(const std::string& gameCarID) {
    for (GameCarData& d : carsInGame)
        if (d.gameCarId == gameCarID) return &d;
    // An unknown id therefore makes GameCarAddKillNumByID do nothing.
    return nullptr;
}

void MatchState::GameCarAddKillNumByID(const std::string& gameCarID) {
    if (GameCarData* d = GetGameCarDataByID(gameCarID)) ++d->killNum;
}

const std::vector<SpawnItem*>& MatchState::GetGameWorldSpawnItems() const {
    static const std::vector<SpawnItem*> none;
    return none;
}

const std::vector<WayPoint*>& MatchState::GetGameWorldPoint() const {
    static const std::vector<WayPoint*> none;
    return none;
}

Vector3 MatchState::UseGameWorldSpawn() { return kVec3Zero; }

}  // namespace td
