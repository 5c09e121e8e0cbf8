#include "match/game_world.h"

#include "match/game_manager.h"
#include "services/object_pooler.h"
#include "state/spawn_item.h"

namespace td {

void GameWorld::StartSpawnHealth() {
    if (spawnHealthRoutine_) StopCoroutine(spawnHealthRoutine_);
    spawnHealthRoutine_ = 0;
    spawnHealthRoutine_ = StartCoroutine(SpawnHealth());
}

void GameWorld::PlacePickup(SpawnItem& item) {
    // From the pool the loading fills, so a drop makes nothing; without one (pictures, tests
    // that build an arena alone) a fresh copy.
    ObjectPooler* pooler = Find<ObjectPooler>(*this);
    if (pooler && pooler->dictionaryPool.count(healthPrefab->name)) {
        const Vector3 at = item.transform().position();
        if (GameObject* pickup = pooler->GetPooledGameObject(healthPrefab->name, at, kQuatIdentity)) {
            pickup->transform().SetParent(&item.transform(), true);
            pickup->transform().SetLocalPosition(kVec3Zero);
            pickup->transform().SetLocalRotation(kQuatIdentity);
        }
        return;
    }
    GameObject* pickup = Instantiate(*healthPrefab, kVec3Zero, kQuatIdentity, &item.transform());
    if (pickup) pickup->transform().SetLocalPosition(kVec3Zero);
}

Routine GameWorld::SpawnHealth() {
    // Clears the running mark however the routine ends: finished, stopped or its arena switched off.
    struct RunningMark {
        GameWorld* world;
        RoutineHandle* handle;
        ~RunningMark() { *handle = 0; }
    } mark{this, &spawnHealthRoutine_};

    co_await WaitForSeconds(10.f);
    for (;;) {
        GameManager* gm = Find<GameManager>(*this);
        // Sudden death brings no more pickups.
        if (!gm || gm->match.mGameState != E_GameState::RunGame || gm->match.suddenDeath) co_return;
        for (SpawnItem* item : spawnItems) {
            if (!item || item->transform().childCount() > 0) continue;
            if (Random::Range(0, 10) < 5 && healthPrefab) {
                PlacePickup(*item);
                ++pickupsDropped_;
            }
        }
        co_await WaitForSeconds(10.f);
    }
}

}  // namespace td
