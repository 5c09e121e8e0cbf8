#include "weapons/bullet.h"

#include "engine/core/service_ref.h"
#include "engine/physics/physics.h"
#include "services/object_pooler.h"
#include "state/match_state.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/under_attack.h"
#include "weapons/effects_manager.h"

namespace td {

namespace {
// Damage from a car that has already been removed is credited through this idle controller,
// which carries the departed car's id for the length of the call. It sits on an inactive object,
// so it never wakes or drives; it goes with the scene (each world has its own) and is remade on
// demand.
struct DepartedShooterKey;
WorldValue<Ref<CarController>, DepartedShooterKey> departedShooter;
}  // namespace

void Bullet::SetCarController(CarController* controller) {
    carController = controller;
    hasOwner_ = controller != nullptr;
    ownerGameId_ = controller ? controller->carGameId : std::string();
    ownerIsAI_ = controller && controller->isAI;
}

void Bullet::OnEnable() { StartCoroutine(LifeTimer()); }

Routine Bullet::LifeTimer() {
    co_await WaitForSeconds(lifeTime);
    ReturnToPool();
}

void Bullet::Update() {
    Transform& t = transform();
    const Vector3 step = (t.rotation() * kVec3Forward) * flySpeed * Time::deltaTime;
    t.SetPosition(t.position() + step);

    if (!isFriend) return;
    const Vector3 p = t.position();
    const Vector3 f = t.forward();
    ray.origin = Vector3(p.x, 0.25f, p.z);
    ray.direction = Vec3::Normalized(Vector3(f.x, 0.25f, f.z));
    hitResult = Physics::Raycast(ray.origin, ray.direction, flySpeed * Time::deltaTime + 0.05f, layerMask, &rayCastHit);
    if (hitResult) ReturnToPool();
}

void Bullet::OnTriggerEnter(Collider& other) {
    if (!gameObject().activeInHierarchy()) return;
    auto* otherId = other.GetComponent<UnderAttack>();
    if (otherId && carController) {
        GameObject* ownTrigger = carController->carBodyTrigger;
        auto* ownId = ownTrigger ? ownTrigger->GetComponent<UnderAttack>() : nullptr;
        if (ownId && ownId->UnderAttackGameId() == otherId->UnderAttackGameId()) return;
    }
    if (other.CompareTag("StaticObstacle")) {
        hitObject = &other.gameObject();
        ShowHitEffect();
        ReturnToPool();
        return;
    }
    if (other.CompareTag("UnderAttack") && !isFriend) {
        hitObject = &other.gameObject();
        ShowHitEffect();
        if (MatchState::current) ++MatchState::current->stats.shotsHit;
        if (auto* health = other.GetComponentInParent<CarHealth>()) health->Hurt(mAttackDamage, Shooter());
        ReturnToPool();
    }
}

void Bullet::ShowHitEffect() {
    if (onGroundExp) EffectsManager::Create(onGroundExp, transform().position(), false);
}

void Bullet::ReturnToPool() {
    if (ObjectPooler::instance) ObjectPooler::instance->DestroyGameObject(&gameObject());
    else gameObject().SetActive(false);
}

CarController* Bullet::Shooter() {
    if (CarController* c = carController.get()) return c;
    if (!hasOwner_) return nullptr;
    CarController* stand = departedShooter.get().get();
    if (!stand) {
        GameObject& holder = GameObject::Create("Departed Shooter");
        holder.SetActive(false);
        stand = &holder.AddComponent<CarController>();
        departedShooter = stand;
    }
    stand->carGameId = ownerGameId_;
    stand->isAI = ownerIsAI_;
    return stand;
}

}  // namespace td
