/*
 * A bullet moves by its transform and ends in ReturnToPool, reached from the life timer, a
 * friendly bullet's ray or a trigger contact. Car hits arrive in OnTriggerEnter, which passes the
 * damage and owner_ to CarHealth::Hurt. SetCarController must run before the bullet touches its
 * own car, because the own-car test reads carController.
 */
#include "weapons/bullet.h"

#include "engine/physics/physics.h"
#include "services/object_pooler.h"
#include "state/match_state.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/under_attack.h"
#include "weapons/effects_manager.h"

namespace td {

void Bullet::SetCarController(CarController* controller) {
    carController = controller;
    // A null controller also clears the owner left from a reused bullet's last shot.
    owner_ = controller ? std::optional<CarId>(CarId{controller->carGameId, controller->isAI}) : std::nullopt;
}

const std::string& Bullet::carGameId() const {
    // Static, so the returned reference stays valid when there is no owner.
    static const std::string kNone;
    return owner_ ? owner_->gameId : kNone;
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
    // The ray starts at height 0.25 whatever the bullet's own height. Its reach is one frame's
    // travel plus 0.05: 0.45 at flySpeed 20 and a 0.02 s frame.
    ray.origin = Vector3(p.x, 0.25f, p.z);
    ray.direction = Vec3::Normalized(Vector3(f.x, 0.25f, f.z));
    hitResult = Physics::Raycast(ray.origin, ray.direction, flySpeed * Time::deltaTime + 0.05f, layerMask, &rayCastHit);
    if (hitResult) ReturnToPool();
}

void Bullet::OnTriggerEnter(Collider& other) {
    // A contact reported after the bullet is switched off must not count as a second hit.
    if (!gameObject().activeInHierarchy()) return;
    auto* otherId = other.GetComponent<UnderAttack>();
    if (otherId && carController) {
        GameObject* ownTrigger = carController->carBodyTrigger;
        auto* ownId = ownTrigger ? ownTrigger->GetComponent<UnderAttack>() : nullptr;
        // Equal ids mean the firing car's own trigger, so the bullet flies on.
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
        if (MatchState* match = Find<MatchState>(*this)) ++match->stats.shotsHit;
        if (auto* health = other.GetComponentInParent<CarHealth>()) health->Hurt(mAttackDamage, owner_);
        ReturnToPool();
    }
}

void Bullet::ShowHitEffect() {
    if (onGroundExp) EffectsManager::Create(gameObject().world(), onGroundExp, transform().position(), false);
}

void Bullet::ReturnToPool() { ObjectPooler::ReturnOrSwitchOff(*this); }

}  // namespace td
