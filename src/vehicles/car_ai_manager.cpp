/*
 * Fills a match with opponents and serves as the roster through which the death handling reaches
 * them. InitAICar builds each car, adds it to playerAIs and to the match records, then hands out
 * targets once the list is full. When a car dies, RemoveAlive shrinks that list and DestroyDriver
 * lets the driver clean up; ResetAICars clears the whole field at once. Entries are weak
 * references, so code that walks the list has to allow for a driver that is already gone.
 */
#include "vehicles/car_ai_manager.h"

#include <algorithm>

#include "state/match_state.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "services/prefab_manager.h"
#include "vehicles/car_ai_control.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/under_attack.h"

namespace td {

void CarAIManager::Wire() { templates_.Take(*this); }

// SetService makes this object what Find<OpponentRoster> returns, which is how CarHealth reaches
// it; OnDestroy has to undo both registrations or the world would keep a dead pointer.
void CarAIManager::Awake() {
    Register(*this);
    gameObject().world().SetService<OpponentRoster>(this);
    playerAIs.clear();
    gameCarRankId.clear();
}

void CarAIManager::OnDestroy() {
    Unregister(*this);
    gameObject().world().RemoveService<OpponentRoster>(this);
}

void CarAIManager::InitAICar() {
    const auto& names = Catalogue::CarAIRandomNames;
    const auto& models = Catalogue::CarAIPrefabID;
    const int nameCount = int(names.size());
    // One random start and then consecutive entries, wrapping at the end: with 20 names and start
    // 18 the cars take 18, 19, 0, 1 and so on. Names stay distinct as long as there are at least
    // as many as cars.
    const int start = Random::Range(0, nameCount);
    gameCarRankId.clear();

    MatchState* gm = Find<MatchState>(*this);
    for (int i = 0; i < carAIMaxNums; ++i) {
        const std::string name = names[size_t((start + i) % nameCount)];
        const std::string id = models[size_t(Random::Range(0, int(models.size())))];

        GameObject* go = templates_->GetPlayerAIObj(id);
        CarAIControl* ai = go ? go->GetComponent<CarAIControl>() : nullptr;
        CarController* car = go ? go->GetComponent<CarController>() : nullptr;
        // A template without a driver or controller costs the match one opponent; the loop goes on
        // and the later cars keep the ids and colours of their own index.
        if (!ai || !car) {
            Debug::LogError("CarAIManager: opponent template for car " + id + " has no driver");
            if (go) Destroy(go);
            continue;
        }
        go->transform().SetParent(&transform(), true);
        go->transform().SetPosition(gm ? gm->UseGameWorldSpawn() : kVec3Zero);
        go->SetName(name);

        const std::string gameId = CatalogueId(i + 1);
        car->carTypeId = id;
        car->carGameId = gameId;
        if (car->carBodyTrigger)
            if (auto* tag = car->carBodyTrigger->GetComponent<UnderAttack>()) tag->SetUnderAttackGameId(gameId);

        // A short palette repeats rather than leaving a car without an arrow.
        if (!arrowPalette.empty()) ai->SetEdgeTip(arrowPalette[size_t(i) % arrowPalette.size()]);
        playerAIs.emplace_back(ai);

        if (gm) {
            // CarHealth::InitUI looks the car's displayed name up in this record by game id, so
            // the id here must equal car->carGameId.
            GameCarData record;
            record.gameCarId = gameId;
            record.gameCarName = name;
            record.killNum = 0;
            record.controller = car;
            gm->carsInGame.push_back(std::move(record));
        }
    }

    if (playerAIs.empty()) return;
    CarController* player = gm ? gm->mPlayer.get() : nullptr;
    CarAIControl* chaser = nullptr;
    if (player) {
        const Vector3 at = player->transform().position();
        // Starting from the first car gives the player a chaser even when all are 999 units away
        // or more. With distances 40, 25 and 60 the second car is picked; on a tie the earlier one
        // stays.
        chaser = playerAIs[0].get();
        float best = 999.f;
        for (const Ref<CarAIControl>& ref : playerAIs) {
            CarAIControl* ai = ref.get();
            if (!ai) continue;
            const float d = Vec3::Distance(ai->transform().position(), at);
            if (d < best) {
                best = d;
                chaser = ai;
            }
        }
        if (chaser) chaser->SetNavigationTarget(&player->transform());
    }
    // Runs after the creation loop because a driver choosing a target may look through the other
    // opponents. The chaser keeps the player as its target.
    for (const Ref<CarAIControl>& ref : playerAIs) {
        CarAIControl* ai = ref.get();
        if (!ai || ai == chaser || ai->GetNavigationTarget()) continue;
        ai->InitNavigationTarget();
    }
}

// Goes through CarHealth::DestroySelf rather than Hurt, so the cars vanish without being marked
// dead, emitting died or crediting a kill.
void CarAIManager::ResetAICars() {
    // Destroying a car reaches back into this list (its arrow), so walk a copy.
    const std::vector<Ref<CarAIControl>> cars = playerAIs;
    for (const Ref<CarAIControl>& ref : cars)
        if (CarAIControl* ai = ref.get())
            if (CarHealth* health = ai->GetComponent<CarHealth>()) health->DestroySelf();
    playerAIs.clear();
}

int CarAIManager::NavigatePlayerNum() const {
    MatchState* gm = Find<MatchState>(*this);
    CarController* player = gm ? gm->mPlayer.get() : nullptr;
    if (!player) return 0;
    const Transform* target = &player->transform();
    int n = 0;
    for (const Ref<CarAIControl>& ref : playerAIs)
        if (CarAIControl* ai = ref.get(); ai && ai->GetNavigationTarget() == target) ++n;
    return n;
}

// The result can be null even for a valid index, when the driver has been destroyed, so callers
// test each one. Indices shift after RemoveAlive.
CarController* CarAIManager::AliveCar(int index) const {
    if (index < 0 || index >= int(playerAIs.size())) return nullptr;
    CarAIControl* ai = playerAIs[size_t(index)].get();
    return ai ? ai->carController : nullptr;
}

void CarAIManager::RemoveAlive(const CarController& car) {
    // Also sweeps out entries whose driver no longer exists. remove_if keeps the rest in creation
    // order, as the roster promises.
    playerAIs.erase(std::remove_if(playerAIs.begin(), playerAIs.end(),
                                   [&car](const Ref<CarAIControl>& ref) {
                                       const CarAIControl* ai = ref.get();
                                       return !ai || ai->carController == &car;
                                   }),
                    playerAIs.end());
}

void CarAIManager::DestroyDriver(CarController& car) {
    if (CarAIControl* ai = car.GetComponent<CarAIControl>()) ai->DestroySelf();
}

}  // namespace td
