#include "weapons/gun_control.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "state/match_state.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "services/object_pooler.h"
#include "vehicles/car_controller.h"
#include "vehicles/under_attack.h"
#include "weapons/bullet.h"
#include "weapons/weapon_sound.h"

namespace td {

void GunControl::Wire() { pools_.Take(*this); }

void GunControl::Awake() {
    closeColliders.clear();
    // Room for every car in range, so a scan in a crowd allocates nothing.
    closeColliders.reserve(32);
    overlap_.reserve(32);
    fireFlash.clear();
    audio_ = GetComponent<AudioSource>();
    scanMask_ = LayerMask::GetMask("UnderAttack");
    if (muzzleFlash) {
        for (Transform* muzzle : mFirePoint) {
            if (!muzzle) continue;
            GameObject* flash = Instantiate(*muzzleFlash, muzzle->position(), kQuatIdentity);
            if (!flash) continue;
            auto* ps = flash->GetComponent<ParticleSystem>();
            flash->transform().SetParent(muzzle, true);
            flash->transform().SetLocalPosition(kVec3Zero);
            flash->SetActive(false);
            // A flash without particles still keeps its muzzle's slot, so index i stays muzzle i.
            fireFlash.push_back(ps);
        }
    }
    // The first scan therefore waits a full MinTimeToAILogic after waking.
    _timeLastAIFinished = float(Time::time);
}

bool GunControl::MatchRunning() const {
    const MatchState* match = Find<MatchState>(*this);
    return match && match->mGameState == E_GameState::RunGame;
}

void GunControl::Update() {
    if (MatchRunning() && carController) AtkCondition();
}

void GunControl::InitLevelData(int gunLevel) {
    DataManager* data = Find<DataManager>(*this);
    const Catalogue* catalogue = Find<Catalogue>(*this);
    if (!data || !catalogue) return;
    if (gunLevel == 0) gunLevel = data->GetGunLevelById(gunTypeID);
    const GunLevelDataConfigItem* row = catalogue->GetGunLevelData(gunTypeID, gunLevel);
    if (!row) {
        Debug::LogError("Gun " + gunTypeID + " has no level " + std::to_string(gunLevel) + "; template values kept");
        return;
    }
    mLookAtArea = row->level_bullet_range * kRangePerLevelRange;
    // A non-positive speed would mean an endless stream of volleys; keep the template's interval.
    if (row->level_attack_speed > 0.f) sourceRateOfFire = kVolleySecondsAtAttackSpeed1 / row->level_attack_speed;
    else Debug::LogError("Gun " + gunTypeID + " level " + std::to_string(gunLevel) + ": level_attack_speed must be positive");
    bulletPower = row->level_attack_power / kBulletsPerAttackPower;
    bulletFlySpeed = row->level_bullet_speed * kBulletSpeedPerLevelSpeed;
}

void GunControl::SetCarInfo(CarController* controller) { carController = controller; }

// The pointer leads to the string held behind UnderAttackGameId, so use it at once, as the scan
// does, and do not store it.
const std::string* GunControl::OwnGameId() const {
    CarController* owner = carController.get();
    if (!owner || !owner->carBodyTrigger) return nullptr;
    auto* id = owner->carBodyTrigger->GetComponent<UnderAttack>();
    return id ? &id->UnderAttackGameId() : nullptr;
}

const Collider* GunControl::OwnTrigger() const {
    CarController* owner = carController.get();
    return owner && owner->carBodyTrigger ? owner->carBodyTrigger->GetComponent<Collider>() : nullptr;
}

void GunControl::AtkCondition() {
    const float now = float(Time::time);
    const Vector3 at = transform().position();
    if (now > _timeLastAIFinished + MinTimeToAILogic) {
        _timeLastAIFinished = now;
        // The own body is always inside the sphere and never a target (it carries the own id), so
        // the scan does not measure it.
        Physics::OverlapSphereNonAlloc(at, mLookAtArea, overlap_, scanMask_, QueryIgnore(OwnTrigger()));
        closeColliders.clear();
        const std::string* own = OwnGameId();
        for (Collider* c : overlap_) {
            auto* ua = c->GetComponent<UnderAttack>();
            if (!ua) continue;
            // The id is compared, not the object, so every body with the owner's id is passed
            // over. If the owner has no id, nothing is filtered here.
            if (own && ua->UnderAttackGameId() == *own) continue;
            closeColliders.push_back(c);
        }
        // Found this step, so every entry is alive.
        if (!closeColliders.empty()) {
            GameObject* best = &closeColliders[0]->gameObject();
            float bestDistance = Vec3::Distance(at, best->transform().position());
            for (size_t i = 1; i < closeColliders.size(); ++i) {
                GameObject* o = &closeColliders[i]->gameObject();
                const float d = Vec3::Distance(at, o->transform().position());
                // Strictly less, so of two cars at the same distance the one found first stays
                // chosen.
                if (d < bestDistance) {
                    best = o;
                    bestDistance = d;
                }
            }
            target = best;
        }
    }
    // A scan that finds nobody leaves the previous target in place. The range check below then
    // decides, every frame, whether it is still turned to and shot at.
    GameObject* t = target.get();
    if (t && Vec3::Distance(at, t->transform().position()) < mLookAtArea) LookAtTarget(t);
}

void GunControl::LookAtTarget(GameObject* obj) {
    if (!MatchRunning() || !obj) return;
    Vector3 dir = obj->transform().position() - transform().position();
    // The height difference is dropped so the turret only turns sideways. Fire aims the bullets
    // with the full direction, height included.
    dir.y = 0.f;
    // A target straight above or below leaves no horizontal direction to look along, so the turret
    // holds its rotation but the gun still fires.
    if (mFireBody && Vec3::SqrMagnitude(dir) > 1e-8f) {
        const Quaternion look = Quat::LookRotation(dir);
        // The turn eases in: with a frame of 0.02 s the blend is 0.1, a tenth of the remaining
        // angle.
        mFireBody->SetRotation(Quat::Slerp(mFireBody->rotation(), look, Time::deltaTime * 5.f));
    }
    Fire();
}

void GunControl::Fire() {
    // Held while paused. The frame a pause comes in still runs its full step, so a gun fires in
    // it as it would have without the pause (the pause holds that frame's sounds at its end):
    // a paused match resumes on the same shots.
    if (!MatchRunning() || Time::deltaTime <= 0.f) return;
    rateOfFire = std::max(0.f, rateOfFire - Time::deltaTime);
    if (rateOfFire > 0.f) return;
    rateOfFire = sourceRateOfFire;

    ObjectPooler& pooler = *pools_;
    GameObject* aim = target.get();
    for (size_t i = 0; i < mFirePoint.size(); ++i) {
        Transform* muzzle = mFirePoint[i];
        if (!muzzle) continue;
        // No bullet, or a pool that yields nothing: this muzzle stays quiet this volley.
        GameObject* shot = mBullet ? pooler.GetPooledGameObject(mBullet->name) : nullptr;
        if (!shot) continue;
        if (MatchState* match = Find<MatchState>(*this)) ++match->stats.shotsFired;
        const Vector3 from = muzzle->position();
        const Vector3 dir = aim ? aim->transform().position() - from : muzzle->forward();
        shot->transform().SetPosition(from);
        shot->transform().SetRotation(Vec3::SqrMagnitude(dir) > 1e-8f ? Quat::LookRotation(dir) : muzzle->rotation());
        if (auto* bullet = shot->GetComponent<Bullet>()) {
            bullet->SetCarController(carController.get());
            bullet->flySpeed = bulletFlySpeed;
            bullet->mAttackDamage = bulletPower;
        }

        if (audio_) {
            audio_->volume = ShotVolume(*this);
            audio_->Play();
        }
        if (auto* own = muzzle->gameObject().GetComponent<AudioSource>()) own->Play();

        if (i < fireFlash.size() && fireFlash[i]) {
            fireFlash[i]->gameObject().SetActive(true);
            fireFlash[i]->Play();
        }
    }
}

}  // namespace td
