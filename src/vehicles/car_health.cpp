#include "vehicles/car_health.h"

#include "engine/ui/ui.h"
#include "progress/data_manager.h"
#include "services/prefab_manager.h"
#include "services/sdk_manager.h"
#include "state/match_state.h"
#include "vehicles/blood_ui.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_death_links.h"

namespace td {

namespace {

const std::string& RecordName(MatchState* match, const std::string& gameId) {
    static const std::string kNone;
    if (!match) return kNone;
    GameCarData* data = match->GetGameCarDataByID(gameId);
    return data ? data->gameCarName : kNone;
}

}  // namespace

void CarHealth::Awake() {
    controller = GetComponent<CarController>();
}

void CarHealth::InitUI() {
    BloodUI* bar = PrefabManager::instance ? PrefabManager::instance->GetBloodUIObj<BloodUI>() : nullptr;
    bloodUI = bar;
    if (bar) {
        Transform* container = MatchState::current ? MatchState::current->bloodUITrans.get() : nullptr;
        bar->transform().SetParent(container, false);
        bar->transform().SetLocalPosition(kVec3Zero);
        bar->transform().SetLocalRotation(kQuatIdentity);
        bar->transform().SetLocalScale(Vector3(0.03f));
        bar->InitPlayer(this);
    }
    health = healthMax;
    if (!bar || !bar->carName || !controller) return;
    if (controller->isAI) {
        bar->carName->SetText(RecordName(MatchState::current, controller->carGameId));
        bar->carName->color = Color(0.1f, 0.14f, 0.24f, 1.f);
        bar->carName->outlineColor = Color(1.f, 1.f, 1.f, 0.85f);
    } else {
        bar->carName->SetText(DataManager::PlayerName());
        // Yellow on a dark rim: it reads on sand and snow as well as on grass.
        bar->carName->color = Color(1.f, 0.91f, 0.14f, 1.f);
        bar->carName->outlineColor = Color(0.06f, 0.08f, 0.18f, 0.95f);
    }
}

void CarHealth::ShowHealth() {
    if (BloodUI* bar = bloodUI.get(); bar && bar->carBlood) bar->carBlood->SetValue(health / healthMax);
}

void CarHealth::Hurt(float damage, CarController* hitCar) {
    health -= damage;
    if (hitCar && MatchState::current) MatchState::current->stats.damageDealt += double(damage);
    ShowHealth();
    if (health > 0.f || !controller || controller->isDead) return;

    MatchState* match = MatchState::current;
    OpponentRoster* roster = OpponentRoster::current;
    if (hitCar) {
        if (match) match->GameCarAddKillNumByID(hitCar->carGameId);
        if (KillFeed::current)
            KillFeed::current->ShowkillRewardTip(RecordName(match, hitCar->carGameId),
                                                 RecordName(match, controller->carGameId));
        if (hitCar->carGameId == "000") SDKManager::Instance().UmengGameEvent("Destroy1Car");
    }

    controller->isDead = true;
    // The match's rules (podium, rank, the end) belong to its referee; without a match the
    // opponent list still loses the car.
    if (DeathReferee* referee = DeathReferee::current)
        referee->CarDestroyed(*controller);
    else if (controller->isAI && roster)
        roster->RemoveAlive(*controller);

    const Vector3 wreckAt = transform().position();
    DestroySelf();
    if (KillFeed::current) KillFeed::current->UpdateLeftAINum((roster ? roster->AliveCount() : 0) + 1);
    if (onDestoryExp && EffectSpawner::current) EffectSpawner::current->Create(*onDestoryExp, wreckAt, true);
}

void CarHealth::AddBlood(int add) {
    health += float(add);
    if (MatchState::current) MatchState::current->stats.damageHealed += double(add);
    ShowHealth();
}

void CarHealth::DestroySelf() {
    if (controller && controller->isAI && OpponentRoster::current) OpponentRoster::current->DestroyDriver(*controller);
    if (BloodUI* bar = bloodUI.get()) Destroy(bar->gameObject());
    Destroy(gameObject(), kRemoveDelay);
}

}  // namespace td
