// A small match for weapon tests: match manager, pools, effects root, a camera, and cars made of
// just what guns and bullets look at (a body, a tagged body trigger with its id, hit points).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "match/game_manager.h"
#include "services/object_pooler.h"
#include "support/headless_world.h"
#include "support/match_services.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/under_attack.h"
#include "weapons/boom_item.h"
#include "weapons/bullet.h"
#include "weapons/effects_manager.h"

namespace td::testing {

// Counts switch-ons of a pooled hit effect.
struct EnableCount : Behaviour {
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// Plain pointers to the parts of one car built by MakeCar. The struct frees nothing, and the
// objects are created through the fixture's world, so don't use a TestCar after its fixture is
// gone.
struct TestCar {
    GameObject* root = nullptr;
    CarController* controller = nullptr;
    CarHealth* health = nullptr;
    GameObject* trigger = nullptr;
};

struct WeaponsFixture {
    HeadlessWorld hw;
    GameManager* gm = nullptr;
    ObjectPooler* pooler = nullptr;
    EffectsManager* effects = nullptr;
    Camera* camera = nullptr;
    RecordingAudioBackend* audio = nullptr;
    // Has to be registered before any bullet prefab, because RegisterBullet copies this pointer
    // into the bullet's builder.
    const Prefab* hit = nullptr;
    const Prefab* bullet = nullptr;

    explicit WeaponsFixture(bool friendly = false) {
        audio = &AudioEngine::UseRecording();
        Prefab h;
        h.name = "TestHit";
        h.build = [](GameObject& root) {
            root.AddComponent<EnableCount>();
            root.AddComponent<BoomItem>();
        };
        hit = Prefabs::Register(std::move(h));
        bullet = RegisterBullet("TestBullet", friendly, 0.5f);
        hw.BuildScene([&](World& w) {
            gm = &AddMatchManager(w);
            // Set directly, so a test starts in a running match without playing through any
            // earlier state.
            gm->match.mGameState = E_GameState::RunGame;
            pooler = &w.CreateGameObject("ObjectPooler").AddComponent<ObjectPooler>();
            effects = &w.CreateGameObject("Effects").AddComponent<EffectsManager>();
            GameObject& cam = w.CreateGameObject("Main Camera");
            cam.SetTag("MainCamera");
            camera = &cam.AddComponent<Camera>();
            // Position comes before LookAt, since the view direction is worked out from where the
            // camera stands: 30 up and 20 back, looking down at the origin.
            cam.transform().SetPosition({0.f, 30.f, -20.f});
            cam.transform().LookAt(kVec3Zero);
        });
        // Pools are filled only after the scene is built, because pooler is assigned inside the
        // callback above.
        pooler->InitPoolTemplate("TestHit", hit, 2);
        pooler->InitPoolTemplate("TestBullet", bullet, 4);
    }

    // Registers a prefab but makes no pool for it. A test that adds its own bullet must also call
    // InitPoolTemplate under the name it later passes to Shoot.
    const Prefab* RegisterBullet(const std::string& name, bool friendly, float lifeTime) {
        // The local copy makes the [=] lambda capture the prefab pointer itself. Naming the member
        // there would capture this, and the builder would then depend on the fixture still being
        // alive.
        const Prefab* hitFx = hit;
        Prefab b;
        b.name = name;
        b.build = [=](GameObject& root) {
            root.SetLayer(LayerMask::NameToLayer("Bullet"));
            auto& body = root.AddComponent<Rigidbody>();
            body.SetKinematic(true);
            body.SetUseGravity(false);
            auto& c = root.AddComponent<SphereCollider>();
            c.SetRadius(0.3f);
            c.SetTrigger(true);
            auto& bl = root.AddComponent<Bullet>();
            bl.isFriend = friendly;
            bl.lifeTime = lifeTime;
            bl.onGroundExp = hitFx;
            bl.layerMask = LayerMask::GetMask("StaticObstacle");
        };
        return Prefabs::Register(std::move(b));
    }

    // The same gameId goes to the trigger's UnderAttack and to the controller, so a hit on the
    // body and the car itself agree on identity. Give each car its own id.
    TestCar MakeCar(const std::string& gameId, const Vector3& at, bool isAI = true) {
        TestCar car;
        car.root = &hw.Create("Car" + gameId);
        car.root->transform().SetPosition(at);
        auto& body = car.root->AddComponent<Rigidbody>();
        body.SetKinematic(true);
        body.SetUseGravity(false);
        car.trigger = &hw.Create("BodyTrigger", &car.root->transform());
        car.trigger->SetTag("UnderAttack");
        car.trigger->SetLayer(LayerMask::NameToLayer("UnderAttack"));
        auto& box = car.trigger->AddComponent<BoxCollider>();
        box.SetTrigger(true);
        // Full extents, not half: the box reaches 1 to each side, 0.75 up and down, and 1.5
        // forward and back from its centre.
        box.SetSize({2.f, 1.5f, 3.f});
        car.trigger->AddComponent<UnderAttack>().SetUnderAttackGameId(gameId);
        car.controller = &car.root->AddComponent<CarController>();
        car.controller->isAI = isAI;
        car.controller->carGameId = gameId;
        car.controller->carBodyTrigger = car.trigger;
        car.health = &car.root->AddComponent<CarHealth>();
        return car;
    }

    // Uses the StaticObstacle layer because that is the one layer in the layerMask of bullets made
    // by RegisterBullet.
    GameObject* Wall(const Vector3& at, const Vector3& size) {
        GameObject& w = hw.Create("Wall");
        w.SetTag("StaticObstacle");
        w.SetLayer(LayerMask::NameToLayer("StaticObstacle"));
        w.transform().SetPosition(at);
        w.AddComponent<BoxCollider>().SetSize(size);
        return &w;
    }

    // A bullet taken from the pool the way a gun takes it.
    Bullet* Shoot(const Vector3& from, const Vector3& dir, float speed, CarController* owner, float damage = 7.f,
                  const std::string& pool = "TestBullet") {
        GameObject* go = pooler->GetPooledGameObject(pool);
        // With no bullet from the pool the result is null, so a test that fires many shots must
        // check it.
        if (!go) return nullptr;
        go->transform().SetPosition(from);
        go->transform().SetRotation(Quat::LookRotation(dir));
        auto* b = go->GetComponent<Bullet>();
        // Owner, speed and damage are written on every shot, replacing whatever a reused bullet
        // still holds. isFriend and lifeTime stay as the prefab set them.
        b->SetCarController(owner);
        b->flySpeed = speed;
        b->mAttackDamage = damage;
        return b;
    }

    // Sums the counters over the whole TestHit pool, so effects with 2 and 1 switch-ons give 3.
    // Counters are never reset and include any switch-on while the pool was filled, so compare
    // values from before and after a shot.
    int HitEnables() {
        int n = 0;
        for (auto& r : pooler->dictionaryPool.at("TestHit").listGameObjects)
            if (r) n += r->GetComponent<EnableCount>()->enables;
        return n;
    }
};

}  // namespace td::testing
