/*
 * Holds a car's health from its bar's creation to its removal. CarController sets healthMax and
 * calls InitUI; Hurt then lowers the health, and the hit that empties it marks the car dead, emits
 * died and calls DestroySelf. That order matters, because listeners and CarsLeft read isDead while
 * the car still exists.
 */
#include "vehicles/car_health.h"

#include "engine/ui/ui.h"
#include "progress/data_manager.h"
#include "services/prefab_manager.h"
#include "state/match_state.h"
#include "vehicles/health_bar.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_death_links.h"

namespace td {

// The signal is static and shared by all cars, so its listeners would otherwise stay connected
// across a reset.
TD_STATIC_RESET([] { CarHealth::died.DisconnectAll(); });

namespace {

// Returns a reference: into the match record, or to a static empty string when there is no match
// or record. It is good only as long as that record, so copy a name that must last.
const std::string& RecordName(MatchState* match, const std::string& gameId) {
    static const std::string kNone;
    if (!match) return kNone;
    GameCarData* data = match->GetGameCarDataByID(gameId);
    return data ? data->gameCarName : kNone;
}

}  // namespace

void CarHealth::Wire() { templates_.Take(*this); }

void CarHealth::Awake() {
    controller = GetComponent<CarController>();
}

void CarHealth::InitUI() {
    HealthBar* bar = templates_->GetHealthBarObject<HealthBar>();
    healthBar = bar;
    if (bar) {
        const MatchState* match = Find<MatchState>(*this);
        Transform* container = match ? match->healthBarTransform.get() : nullptr;
        bar->transform().SetParent(container, false);
        bar->transform().SetLocalPosition(kVec3Zero);
        bar->transform().SetLocalRotation(kQuatIdentity);
        bar->transform().SetLocalScale(Vector3(0.03f));
        bar->InitPlayer(this);
    }
    // Set outside the bar block, so a car without a bar still starts at full health.
    health = healthMax;
    if (!bar || !bar->carName || !controller) return;
    if (controller->isAI) {
        bar->carName->SetText(RecordName(Find<MatchState>(*this), controller->carGameId));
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
    if (HealthBar* bar = healthBar.get(); bar && bar->healthSlider) bar->healthSlider->SetValue(health / healthMax);
}

void CarHealth::Hurt(float damage, CarController* hitCar) {
    // A null car becomes an empty killer: the damage still counts, but no one is credited.
    Hurt(damage, hitCar ? std::optional<CarId>(CarId{hitCar->carGameId, hitCar->isAI}) : std::nullopt);
}

void CarHealth::Hurt(float damage, const std::optional<CarId>& hitCar) {
    MatchState* match = Find<MatchState>(*this);
    if (match) damage *= match->DamageScale();
    health -= damage;
    if (hitCar && match) match->stats.damageDealt += double(damage);
    ShowHealth();
    // A dead car stays in the world for kRemoveDelay and can be hit again; the isDead test keeps
    // its death from being announced twice.
    if (health > 0.f || !controller || controller->isDead) return;

    controller->isDead = true;
    died.Emit(CarDeath{*controller, hitCar});
    // Without a match's referee to take it, the opponent list still loses the car.
    OpponentRoster* roster = Find<OpponentRoster>(*this);
    // With a referee present, taking the car off the list is left to the death handling behind it.
    if (!Find<DeathReferee>(*this) && controller->isAI && roster) roster->RemoveAlive(*controller);
    DestroySelf();
}

std::pair<const std::string&, const std::string&> CarHealth::KillFeedNames(const CarDeath& death) {
    static const std::string kNone;
    MatchState* match = Find<MatchState>(death.car);
    return {death.killer ? RecordName(match, death.killer->gameId) : kNone, RecordName(match, death.car.carGameId)};
}

int CarHealth::CarsLeft(const Component& asker) {
    // Starts at 1 for the player. A car that has just died may still be on the roster while died
    // is being emitted, so the loop tests isDead: four listed with one dead gives 4.
    int left = 1;
    if (OpponentRoster* roster = Find<OpponentRoster>(asker))
        for (int i = 0; i < roster->AliveCount(); ++i)
            if (const CarController* car = roster->AliveCar(i); car && !car->isDead) ++left;
    return left;
}

void CarHealth::Heal(int add) {
    health += float(add);
    if (MatchState* match = Find<MatchState>(*this)) match->stats.damageHealed += double(add);
    ShowHealth();
}

void CarHealth::DestroySelf() {
    // The driver's arrow and the health bar are removed without the delay that keeps the car body
    // around.
    if (OpponentRoster* roster = Find<OpponentRoster>(*this); controller && controller->isAI && roster)
        roster->DestroyDriver(*controller);
    if (HealthBar* bar = healthBar.get()) Destroy(bar->gameObject());
    Destroy(gameObject(), kRemoveDelay);
}

}  // namespace td
