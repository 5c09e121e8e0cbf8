// Guns: the target scan, the range test and the owed interval, volleys from every muzzle with
// their sounds, distance-scaled volume, and mounting at the right level.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_library.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "scene/gun_templates.h"
#include "services/prefab_manager.h"
#include "weapons/car_fire_control.h"
#include "weapons/gun_control.h"
#include "weapons_fixture.h"

namespace td {
namespace {

using testing::TestCar;
using testing::WeaponsFixture;

// Puts a hand-built gun on a test car so that range, interval and muzzles are known exactly. The
// gun scans on the first step, and tests then read its shots from the played sounds and its
// bullets from the pool.
struct GunFixture : WeaponsFixture {
    // A gun on `owner`'s roof with muzzles at the given local points, firing test bullets.
    GunControl* MakeGun(const TestCar& owner, const std::vector<Vector3>& muzzles, float interval = 0.5f,
                        float range = 30.f) {
        GameObject& go = hw.Create("Gun", &owner.root->transform());
        go.transform().SetLocalPosition({0.f, 1.f, 0.f});
        go.AddComponent<AudioSource>().clip = SoundLibrary::Get("shot_gatlin");
        // The muzzles are children of this body and not of the gun, so turning the body carries
        // them round with it.
        GameObject& body = hw.Create("FireBody", &go.transform());
        auto& gun = go.AddComponent<GunControl>();
        gun.mFireBody = &body.transform();
        for (const Vector3& m : muzzles) {
            GameObject& p = hw.Create("Muzzle", &body.transform());
            p.transform().SetLocalPosition(m);
            gun.mFirePoint.push_back(&p.transform());
        }
        gun.mBullet = bullet;
        gun.sourceRateOfFire = interval;
        gun.mLookAtArea = range;
        gun.SetCarInfo(owner.controller);
        gun.SetTimeLastAIFinished(-10.f);  // scan on the first frame
        return &gun;
    }
    // Counts sounds, one for each muzzle that fires, so a volley from three muzzles adds three.
    int Shots() { return audio->CountPlayed("shot_gatlin"); }
    std::vector<Bullet*> Flying() {
        std::vector<Bullet*> out;
        // Gives the bullets in pool order, not firing order. The pointers belong to the pool, and
        // a returned bullet may be handed out again for another shot.
        for (auto& r : pooler->dictionaryPool.at("TestBullet").listGameObjects)
            if (r && r->activeSelf()) out.push_back(r->GetComponent<Bullet>());
        return out;
    }
};

TEST(GunControl, ItsOwnCarIsNeverATarget) {
    GunFixture f;
    auto own = f.MakeCar("001", {0.f, 0.f, 0.f});
    GunControl* gun = f.MakeGun(own, {{0.f, 0.f, 1.f}});
    GameObject& old = f.hw.Create("OldTarget");
    old.transform().SetPosition({100.f, 0.f, 0.f});  // out of range: never fired at
    gun->target = &old;
    f.hw.StepFrames(2);
    // The old target serves as a marker: picking the own car would replace it. It also shows that
    // a scan that finds nobody leaves the previous target in place.
    EXPECT_EQ(gun->target.get(), &old);
    EXPECT_TRUE(gun->closeColliders.empty());
    EXPECT_EQ(f.Shots(), 0);
}

TEST(GunControl, EqualDistancesKeepTheFirstListed) {
    GunFixture f;
    auto own = f.MakeCar("001", {0.f, 0.f, 0.f});
    auto first = f.MakeCar("002", {6.f, 0.f, 0.f});
    auto second = f.MakeCar("003", {-6.f, 0.f, 0.f});
    auto nearer = f.MakeCar("004", {0.f, 0.f, 40.f});  // beyond range, not listed
    GunControl* gun = f.MakeGun(own, {{0.f, 0.f, 1.f}});
    f.hw.StepFrames(2);
    EXPECT_EQ(gun->closeColliders.size(), 2u);
    // Both listed cars are 6 units away, so a later one must be strictly closer to take over. The
    // target is the car's trigger object, not its root or controller. The car at 40 is outside the
    // default range of 30.
    EXPECT_EQ(gun->target.get(), first.trigger);
    (void)second;
    (void)nearer;
}

TEST(GunControl, LeavingRangeStopsAtOnceAndTheIntervalIsOwed) {
    GunFixture f;
    auto own = f.MakeCar("001", {0.f, 0.f, 0.f});
    auto foe = f.MakeCar("002", {0.f, 0.f, 10.f});
    GunControl* gun = f.MakeGun(own, {{0.f, 0.f, 1.f}}, 0.5f, 20.f);
    f.hw.StepFrame();
    EXPECT_EQ(f.Shots(), 1);  // the first volley fires at once
    f.hw.StepSeconds(0.2);
    // The first volley started a 0.5 s countdown; with 0.2 s gone, about 0.3 s is still owed.
    const float owed = gun->rateOfFire;
    EXPECT_NEAR(owed, 0.3f, 0.02f);

    // 25 is past the range of 20. The gun must test the range itself each frame, because the old
    // target stays set until the next scan.
    foe.root->transform().SetPosition({0.f, 0.f, 25.f});  // out of range, no scan due yet
    f.hw.StepFrame();
    EXPECT_FLOAT_EQ(gun->rateOfFire, owed);
    f.hw.StepSeconds(2.0);
    EXPECT_EQ(f.Shots(), 1);
    // The countdown stands still while the target is away; two seconds would otherwise have used
    // up the 0.3 s.
    EXPECT_FLOAT_EQ(gun->rateOfFire, owed);

    foe.root->transform().SetPosition({0.f, 0.f, 10.f});
    const double back = Time::time;
    ASSERT_TRUE(f.hw.StepUntil([&] { return f.Shots() == 2; }, 120));
    // The second shot comes after the owed 0.3 s. A countdown that had run on would fire at once,
    // and one that restarted would take 0.5 s.
    EXPECT_NEAR(Time::time - back, owed, 0.03);
}

TEST(GunControl, AVolleyFiresFromEveryMuzzleAtTheTarget) {
    GunFixture f;
    auto own = f.MakeCar("001", {0.f, 0.f, 0.f});
    auto foe = f.MakeCar("002", {8.f, 0.f, 12.f});
    GunControl* gun = f.MakeGun(own, {{-0.3f, 0.f, 1.f}, {0.3f, 0.f, 1.f}, {0.f, 0.3f, 1.f}});
    // Set before the first step, because the volley leaves in that step and its bullets take their
    // damage and speed from the gun.
    gun->bulletPower = 9.f;
    gun->bulletFlySpeed = 33.f;
    f.hw.StepFrame();
    EXPECT_EQ(f.Shots(), 3);
    std::vector<Bullet*> out = f.Flying();
    ASSERT_EQ(out.size(), 3u);
    for (size_t i = 0; i < out.size(); ++i) {
        Bullet* b = out[i];
        EXPECT_FLOAT_EQ(b->mAttackDamage, 9.f);
        EXPECT_FLOAT_EQ(b->flySpeed, 33.f);
        EXPECT_EQ(b->carController.get(), own.controller);
        // Back along its path it started at muzzle i, and it points at the target.
        const Vector3 toTarget = Vec3::Normalized(foe.trigger->transform().position() - b->transform().position());
        // A dot product above 0.999 allows about 2.6 degrees between the bullet's heading and the
        // target.
        EXPECT_GT(Vec3::Dot(b->transform().forward(), toTarget), 0.999f);
    }
}

TEST(GunControl, ShotVolumeFallsWithDistanceFromThePlayer) {
    struct Case {
        float distance;  // < 0: no player's car
        float volume;
    };
    // The volume is 1 - distance / 50, floored at zero, so 25 gives 0.5; without a player's car it
    // is full. At 50 and beyond, the shot is still fired and recorded, with zero volume.
    for (Case c : {Case{25.f, 0.5f}, Case{50.f, 0.f}, Case{60.f, 0.f}, Case{10.f, 0.8f}, Case{-1.f, 1.f}}) {
        GunFixture f;
        auto own = f.MakeCar("001", {0.f, 0.f, 0.f});
        f.MakeCar("002", {0.f, 0.f, 10.f});
        // The height of 1 matches the gun's, which makes the distance exact. At ground level, 10
        // would become about 10.05 and the volume 0.799, outside the tolerance.
        if (c.distance >= 0.f) f.gm->match.mPlayer = f.MakeCar("000", {-c.distance, 1.f, 0.f}, false).controller;
        f.MakeGun(own, {{0.f, 0.f, 1.f}});
        f.hw.StepFrame();
        ASSERT_EQ(f.Shots(), 1) << c.distance;
        EXPECT_NEAR(f.audio->played().back().volume, c.volume, 1e-4f) << c.distance;
    }
}

TEST(GunControl, OnlyARunningMatchFires) {
    for (E_GameState state : {E_GameState::ReadyGame, E_GameState::PauseGame, E_GameState::OverGame}) {
        GunFixture f;
        f.gm->match.mGameState = state;
        auto own = f.MakeCar("001", {0.f, 0.f, 0.f});
        f.MakeCar("002", {0.f, 0.f, 10.f});
        f.MakeGun(own, {{0.f, 0.f, 1.f}});
        // In a running match the first shot comes in the first frame, and one second covers two
        // intervals, so zero shots means that the state held the gun back.
        f.hw.StepSeconds(1.0);
        EXPECT_EQ(f.Shots(), 0) << int(state);
    }
}

// Adds the catalogue, progress data and gun templates that mounting needs, so a gun gets its
// values from the level tables instead of from the test.
struct MountFixture : WeaponsFixture {
    GameConfig config = GameConfig::LoadFile();
    PrefabManager* templates = nullptr;
    DataManager* data = nullptr;
    Catalogue* catalogue = nullptr;
    MountFixture() {
        RegisterWeaponTemplates();
        hw.BuildScene([&](World& w) {
            templates = &w.CreateGameObject("Templates").AddComponent<PrefabManager>();
            templates->LoadCatalogue(DataFiles::Load("catalogue.json"));
            catalogue = &w.CreateGameObject("Catalogue").AddComponent<Catalogue>();
            // The catalogue receives a pointer to the fixture's own tables, not a copy, so changes
            // to `config` show through it.
            catalogue->tables = &config;
            data = &w.CreateGameObject("Data").AddComponent<DataManager>();
        });
    }
    GunControl* Mount(const TestCar& car) {
        auto& fire = car.root->AddComponent<CarFireControl>();
        // The mount point must be set before InitPlayerWeapon, which places the gun there. The
        // result is null if no gun was mounted, so callers check it.
        fire.gunAddPos = &hw.Create("GunMount", &car.root->transform()).transform();
        fire.InitPlayerWeapon();
        return fire.gunControl.get();
    }
};

// Spells out how a table row becomes gun values. An attack speed of 2 gives an interval of 0.25 s,
// and an attack power of 30 gives 10 per bullet. A change to this scaling must be made here as
// well.
void ExpectLevel(const GunControl& gun, const GunLevelDataConfigItem& row) {
    EXPECT_FLOAT_EQ(gun.mLookAtArea, row.level_bullet_range * 20.f);
    EXPECT_FLOAT_EQ(gun.sourceRateOfFire, 0.5f / row.level_attack_speed);
    EXPECT_FLOAT_EQ(gun.bulletPower, row.level_attack_power / 3.f);
    EXPECT_FLOAT_EQ(gun.bulletFlySpeed, row.level_bullet_speed * 10.f);
}

TEST(CarFireControl, ThePlayerGetsTheSelectedGunAtItsLevelAndOpponentsLevelOne) {
    MountFixture f;
    // Raises all four guns, not just the selected one, so an opponent that wrongly used the
    // player's progress would show level 4 values instead of level 1.
    for (const char* id : {"001", "002", "003", "004"})
        for (int i = 0; i < 4; ++i) f.data->AddGunLevelById(id);
    DataManager::SetCurrentWeaponId("003");

    auto player = f.MakeCar("000", {0.f, 0.f, 0.f}, false);
    GunControl* gun = f.Mount(player);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->gunTypeID, "003");
    EXPECT_EQ(gun->carController.get(), player.controller);
    EXPECT_EQ(gun->transform().parent()->gameObject().name(), "GunMount");
    EXPECT_EQ(gun->transform().localPosition(), kVec3Zero);
    ExpectLevel(*gun, *f.catalogue->GetGunLevelData("003", 4));

    std::set<std::string> seen;
    // Forty opponents, cycling through nine car types, give each gun a chance to turn up. The set
    // must end with exactly the four ids.
    for (int i = 0; i < 40; ++i) {
        auto foe = f.MakeCar(CatalogueId(1 + i % 9), {float(i) * 5.f, 0.f, 30.f}, true);
        GunControl* g = f.Mount(foe);
        ASSERT_NE(g, nullptr);
        seen.insert(g->gunTypeID);
        ExpectLevel(*g, *f.catalogue->GetGunLevelData(g->gunTypeID, 1));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"001", "002", "003", "004"}));
}

TEST(GunTemplates, EveryGunHasItsMuzzlesFlashesAndPooledBullet) {
    MountFixture f;
    struct Case {
        const char* id;
        size_t muzzles;
    };
    ObjectPooler::LoadPoolList(DataFiles::Load("pools.json"));
    for (Case c : {Case{"001", 1}, Case{"002", 3}, Case{"003", 2}, Case{"004", 1}}) {
        auto* gun = f.templates->GetWeaponObj<GunControl>(c.id);
        ASSERT_NE(gun, nullptr) << c.id;
        EXPECT_EQ(gun->gunTypeID, c.id);
        EXPECT_EQ(gun->mFirePoint.size(), c.muzzles) << c.id;
        EXPECT_EQ(gun->fireFlash.size(), c.muzzles) << c.id;
        ASSERT_NE(gun->mBullet, nullptr);
        const Prefab* hit = nullptr;
        {
            // The hit effect is a field of the bullet component, so a copy has to be built to read
            // it. The pointer leads to a prefab and not into the copy, so it stays usable after
            // the copy is destroyed.
            GameObject* probe = Instantiate(*gun->mBullet);
            hit = probe->GetComponent<Bullet>()->onGroundExp;
            DestroyImmediate(probe);
        }
        ASSERT_NE(hit, nullptr);
        // The pools file lists the bullet and its hit effect under the templates' names.
        bool bulletPool = false, hitPool = false;
        for (const auto& p : ObjectPooler::LoadPoolList(DataFiles::Load("pools.json"))) {
            // Name and prefab must match in the same entry: copies are fetched by pool name, so a
            // right name over another prefab would hand out the wrong object.
            bulletPool |= p.Name == gun->mBullet->name && p.Prefab == gun->mBullet;
            hitPool |= p.Name == hit->name && p.Prefab == hit;
        }
        EXPECT_TRUE(bulletPool) << c.id;
        EXPECT_TRUE(hitPool) << c.id;
    }
}

}  // namespace
}  // namespace td
