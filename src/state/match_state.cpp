/*
 * Keeps the running match's records and answers questions about the drawn arena. MatchState passes
 * spawn and waypoint requests on to the ArenaMarkers it refers to, and gives empty lists or zero
 * vectors while none is drawn.
 */
#include "state/match_state.h"

#include <algorithm>
#include <cmath>

#include "state/spawn_item.h"

namespace td {

// Recoveries of 2 and 5 seconds give a longest of 5, a total of 7 and a count of 2.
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
    // With a doubling time of 30 seconds the scale is 1 at the start, about 1.41 after 15 seconds,
    // 2 after 30 and 4 after 60.
    return float(std::exp2(std::max(Time::time - suddenDeathStartedAt, 0.0) / double(damageDoublingSeconds)));
}

// The pointer goes into carsInGame, so don't keep it across a change to that list.
GameCarData* MatchState::GetGameCarDataByID(const std::string& gameCarID) {
    for (GameCarData& d : carsInGame)
        if (d.gameCarId == gameCarID) return &d;
    return nullptr;
}

void MatchState::GameCarAddKillNumByID(const std::string& gameCarID) {
    if (GameCarData* d = GetGameCarDataByID(gameCarID)) ++d->killNum;
}

Vector3 ArenaMarkers::UseSpawnItem() {
    const int n = int(spawnItems.size());
    const int start = Random::Range(0, n);
    for (int i = 0; i < n; ++i) {
        // Starts at a random point and wraps round, so each is tried once: with 5 points and a
        // start of 3 the order is 3, 4, 0, 1, 2.
        SpawnItem* item = spawnItems[size_t((start + i) % n)];
        if (item && item->canSpawn) {
            item->canSpawn = false;
            return item->transform().position();
        }
    }
    return kVec3Zero;
}

void ArenaMarkers::ResetAllSpawnItems() {
    for (SpawnItem* item : spawnItems)
        if (item) item->canSpawn = true;
}

const std::vector<SpawnItem*>& MatchState::GetGameWorldSpawnItems() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<SpawnItem*> none;
    const ArenaMarkers* drawn = arena.get();
    return drawn ? drawn->spawnItems : none;
}

const std::vector<WayPoint*>& MatchState::GetGameWorldPoint() const {
    static const std::vector<WayPoint*> none;
    const ArenaMarkers* drawn = arena.get();
    return drawn ? drawn->wayPointItems : none;
}

Vector3 MatchState::UseGameWorldSpawn() {
    ArenaMarkers* drawn = arena.get();
    return drawn ? drawn->UseSpawnItem() : kVec3Zero;
}

void MatchState::ResetGameWorldAllSpawn() {
    if (ArenaMarkers* drawn = arena.get()) drawn->ResetAllSpawnItems();
}

Vector2 MatchState::GameWorldHalfSize() const {
    const ArenaMarkers* drawn = arena.get();
    return drawn ? drawn->halfSize : Vector2(0.f);
}

}  // namespace td
