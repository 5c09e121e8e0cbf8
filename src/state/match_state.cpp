#include "state/match_state.h"

#include <algorithm>
#include <cmath>

namespace td {

void MatchStats::AddRecovery(double seconds) {
    recoveryLongest = std::max(recoveryLongest, seconds);
    recoveryTotal += seconds;
    ++recoveries;
}

void MatchStats::AddRetarget(const std::string& gameId) {
    for (auto& [id, count] : retargets)
        if (id == gameId) {
            ++count;
            return;
        }
    retargets.emplace_back(gameId, 1);
}

float MatchState::DamageScale() const {
    if (!suddenDeath || !(damageDoublingSeconds > 0.f)) return 1.f;
    return float(std::exp2(std::max(Time::time - suddenDeathStartedAt, 0.0) / double(damageDoublingSeconds)));
}

GameCarData* MatchState::GetGameCarDataByID(const std::string& gameCarID) {
    for (GameCarData& d : carsInGame)
        if (d.gameCarId == gameCarID) return &d;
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
