#include "vehicles/car_health.h"

#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "progress/data_manager.h"
#include "services/prefab_manager.h"
#include "services/sdk_manager.h"
#include "vehicles/blood_ui.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_death_links.h"

namespace td {

namespace {

const std::string& RecordName(GameManager* gm, const std::string& gameId) {
    static const std::string kNone;
    if (!gm) return kNone;
    GameCarData* data = gm->GetGameCarDataByID(gameId);
    return data ? data->gameCarName : kNone;
}

std::string AliveId(const OpponentRoster& roster, int index) {
    const CarController* car = roster.AliveCar(index);
    return car ? car->carGameId : std::string();
}

}  // namespace

void CarHealth::Awake() {
    controller = GetComponent<CarController>();
}

void CarHealth::InitUI() {
    BloodUI* bar = PrefabManager::instance ? PrefabManager::instance->GetBloodUIObj<BloodUI>() : nullptr;
    bloodUI = bar;
    if (bar) {
        Transform* container = GameManager::Instance ? GameManager::Instance->bloodUITrans : nullptr;
        bar->transform().SetParent(container, false);
        bar->transform().SetLocalPosition(kVec3Zero);
        bar->transform().SetLocalRotation(kQuatIdentity);
        bar->transform().SetLocalScale(Vector3(0.03f));
        bar->InitPlayer(this);
    }
    health = healthMax;
    if (!bar || !bar->carName || !controller) return;
    if (controller->isAI) {
        bar->carName->SetText(RecordName(GameManager::Instance, controller->carGameId));
        bar->carName->color = Color(0.1f, 0.14f, 0.24f, 1.f);
    } else {
        bar->carName->SetText(DataManager::PlayerName());
        bar->carName->color = Color(1.f, 0.91f, 0.14f, 1.f);
    }
}

void CarHealth::ShowHealth() {
    if (BloodUI* bar = bloodUI.get(); bar && bar->carBlood) bar->carBlood->SetValue(health / healthMax);
}

void CarHealth::Hurt(float damage, CarController* hitCar) {
    health -= damage;
    ShowHealth();
    if (health > 0.f || !controller || controller->isDead) return;

    GameManager* gm = GameManager::Instance;
    OpponentRoster* roster = OpponentRoster::current;
    // Deaths after the end still count as kills, but the result is already decided: the rank, the
    // podium and the end of the match stay as the first ending left them.
    const bool matchOver = gm && gm->mGameState == E_GameState::OverGame;

    if (hitCar) {
        if (gm) gm->GameCarAddKillNumByID(hitCar->carGameId);
        if (KillFeed::current)
            KillFeed::current->ShowkillRewardTip(RecordName(gm, hitCar->carGameId),
                                                 RecordName(gm, controller->carGameId));
        if (hitCar->carGameId == "000") SDKManager::Instance().UmengGameEvent("Destroy1Car");
    }

    if (controller->isAI) {
        if (roster && !matchOver && roster->AliveCount() <= 2) roster->RankIds().push_back(controller->carGameId);
        controller->isDead = true;
        if (roster) roster->RemoveAlive(*controller);
        if (roster && roster->AliveCount() == 0 && gm && !matchOver) {
            gm->playerInGameRank = 1;
            gm->GamePreOver(true);
        }
    } else {
        controller->isDead = true;
        if (!matchOver && gm) {
            const int left = roster ? roster->AliveCount() : 0;
            gm->playerInGameRank = left + 1;
            gm->GamePreOver(false);
            if (roster && left == 2) {
                std::vector<std::string>& rank = roster->RankIds();
                rank.clear();
                rank.push_back(AliveId(*roster, 0));
                rank.push_back(AliveId(*roster, 1));
            } else if (roster && left == 1) {
                roster->RankIds().push_back(AliveId(*roster, 0));
            }
        }
    }

    const Vector3 wreckAt = transform().position();
    DestroySelf();
    if (KillFeed::current) KillFeed::current->UpdateLeftAINum((roster ? roster->AliveCount() : 0) + 1);
    if (onDestoryExp && EffectSpawner::current) EffectSpawner::current->Create(*onDestoryExp, wreckAt, true);
}

void CarHealth::AddBlood(int add) {
    health += float(add);
    ShowHealth();
}

void CarHealth::DestroySelf() {
    if (controller && controller->isAI && OpponentRoster::current) OpponentRoster::current->DestroyDriver(*controller);
    if (BloodUI* bar = bloodUI.get()) Destroy(bar->gameObject());
    Destroy(gameObject(), kRemoveDelay);
}

TD_STATIC_RESET([] {
    OpponentRoster::current = nullptr;
    KillFeed::current = nullptr;
    EffectSpawner::current = nullptr;
});

}  // namespace td
