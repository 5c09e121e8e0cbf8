// An arena's spawn points and its health pickups: walking the spawn list, the pickup routine's
// checks, healing the first car only, and the pickup's sound by distance.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audio_source.h"
#include "engine/render/mesh_renderer.h"
#include "match/health.h"
#include "match_fixture.h"
#include "scene/arena_builder.h"
#include "support/match_services.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// The test repeats the arena's own random draw: it seeds, reads the start, walks to the first free
// point, then seeds again so that UseSpawnItem draws the same number. This holds only while that
// draw is the first one UseSpawnItem makes, with the range 0 to 12.
TEST(GameWorld, SpawnWalkStartsAtARandomPointAndWrapsToTheFirstFree) {
    HeadlessWorld hw;
    GameWorld* gw = nullptr;
    hw.BuildScene([&](World& w) { gw = &testing::BuildTestArena(w, "Arena", 12, 0.f); });
    for (uint64_t seed : {1u, 7u, 42u, 99u, 1234u}) {
        SCOPED_TRACE(seed);
        gw->ResetAllSpawnItems();
        // Leaves points 2 to 8 free, with the taken ones on both sides of the list's end. A start
        // at 10 passes 11, 0 and 1 and lands on 2; a start at 5 is used as it is.
        for (int used : {0, 1, 9, 10, 11}) gw->spawnItems[size_t(used)]->SetSpawnEnable(false);
        Random::InitState(seed);
        const int start = Random::Range(0, 12);
        int expected = start;
        while (!gw->spawnItems[size_t(expected)]->IsSpawnEnable()) expected = (expected + 1) % 12;
        Random::InitState(seed);
        EXPECT_EQ(gw->UseSpawnItem(), gw->spawnItems[size_t(expected)]->transform().position());
        EXPECT_FALSE(gw->spawnItems[size_t(expected)]->IsSpawnEnable());
    }
}

// Twelve calls must give twelve different points, none of them the origin, because the origin is
// the answer when no point is free. The reset then frees them all.
TEST(GameWorld, TenCarsLeaveTwoFreeAndAFullArenaGivesTheOrigin) {
    HeadlessWorld hw;
    GameWorld* gw = nullptr;
    hw.BuildScene([&](World& w) { gw = &testing::BuildTestArena(w, "Arena", 12, 5.f); });
    std::set<std::pair<float, float>> taken;
    for (int i = 0; i < 12; ++i) {
        Vector3 p = gw->UseSpawnItem();
        EXPECT_NE(p, kVec3Zero);
        taken.insert({p.x, p.z});
    }
    EXPECT_EQ(taken.size(), 12u);
    EXPECT_EQ(gw->UseSpawnItem(), kVec3Zero);
    gw->ResetAllSpawnItems();
    for (SpawnItem* s : gw->spawnItems) EXPECT_TRUE(s->IsSpawnEnable());
}

// A manager and one arena put to use directly, without a draw or a started match, so each test
// sets the match state and the player's car itself. Cars and pickups are added by hand where a
// test needs them.
struct PickupFixture {
    HeadlessWorld hw;
    GameManager* gm = nullptr;
    GameWorld* gw = nullptr;
    std::vector<CarHealth*> cars;

    PickupFixture() {
        hw.BuildScene([&](World& w) {
            gm = &testing::AddMatchManager(w);
            gw = &testing::BuildTestArena(w, "Arena", 12, 0.f);
            gw->healthPrefab = HealthPickupPrefab();
            gm->UseArena(gw);
        });
    }
    CarHealth& Car(const Vector3& at) {
        GameObject& go = hw.Create("Car " + std::to_string(cars.size()));
        go.transform().SetPosition(at);
        testing::BuildTestCar(go);
        cars.push_back(go.GetComponent<CarHealth>());
        return *cars.back();
    }
    // Puts a pickup where the routine would, as a child of a spawn point, without waiting for the
    // routine. Pickups() counts those children, so the parent matters as much as the position.
    Health* PlacePickup(int spawn) {
        GameObject* p = Instantiate(*HealthPickupPrefab(), kVec3Zero, kQuatIdentity,
                                    &gw->spawnItems[size_t(spawn)]->transform());
        p->transform().SetLocalPosition(kVec3Zero);
        return p->GetComponent<Health>();
    }
    int Pickups() const {
        int n = 0;
        for (SpawnItem* s : gw->spawnItems) n += s->transform().childCount();
        return n;
    }
};

TEST(Health, APickupHealsOnlyTheFirstOfTwoCarsInOneStep) {
    PickupFixture f;
    f.hw.StepFrame();
    Health* pickup = f.PlacePickup(0);
    // The size is read from the pickup, since it may be either 50 or 100; the mesh must agree with
    // it.
    const int count = pickup->count;
    EXPECT_TRUE(count == 50 || count == 100);
    EXPECT_EQ(pickup->meshFilter->sharedMesh, count == 100 ? pickup->healthBig : pickup->healthSmall);
    const Vector3 at = f.gw->spawnItems[0]->transform().position();
    CarHealth& first = f.Car(at);
    // Half a unit away, so both cars touch the pickup in the same step and only the first may gain
    // health.
    CarHealth& second = f.Car(at + Vector3(0.5f, 0.f, 0.f));
    Ref<Health> ref(pickup);
    f.hw.StepFrames(3);
    EXPECT_FLOAT_EQ(first.health, 100.f + float(count));
    EXPECT_FLOAT_EQ(second.health, 100.f);
    // A taken pickup stays for a moment, marked as used and with its mesh hidden, and is gone 0.6
    // s later. The Ref allows that last check after the object is destroyed.
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->isCollidered);
    EXPECT_FALSE(ref->meshFilter->GetComponent<MeshRenderer>()->enabled());
    f.hw.StepSeconds(0.6);
    EXPECT_FALSE(ref);
    EXPECT_EQ(f.Pickups(), 0);
}

// The crate has a body and a collider and stands right on the pickup, so contact alone must not
// count as taking it.
TEST(Health, OnlyCarHitCollidersTakeAPickup) {
    PickupFixture f;
    Health* pickup = f.PlacePickup(1);
    GameObject& other = f.hw.Create("Crate");
    other.transform().SetPosition(f.gw->spawnItems[1]->transform().position());
    other.AddComponent<Rigidbody>().SetKinematic(true);
    other.AddComponent<BoxCollider>();
    f.hw.StepFrames(3);
    EXPECT_FALSE(pickup->isCollidered);
}

TEST(Health, PickupSoundFallsOffWithDistanceFromThePlayer) {
    struct Case {
        float distance;  // < 0: no player car
        float volume;
    };
    for (Case c : {Case{60.f, 0.f}, Case{25.f, 0.5f}, Case{0.f, 1.f}, Case{-1.f, 0.f}}) {
        SCOPED_TRACE(c.distance);
        PickupFixture f;
        Health* pickup = f.PlacePickup(2);
        const Vector3 at = f.gw->spawnItems[2]->transform().position();
        if (c.distance >= 0.f) {
            GameObject& player = f.hw.Create("Player");
            // The player first stands more than 100 units away for a frame and is then moved to
            // the tested distance. A volume worked out too early would be 0 and fail the cases at
            // 25 and 0.
            player.transform().SetPosition(at + Vector3(0.f, 0.f, c.distance + 100.f));
            f.gm->match.mPlayer = &player.AddComponent<CarController>();
            f.hw.StepFrame();
            player.transform().SetPosition(at + Vector3(c.distance, 0.f, 0.f));
        }
        // The car that takes the pickup stands on it in every case, so the volume has to come from
        // the player's distance and not from the taker's.
        f.Car(at);
        AudioSource* sound = pickup->GetComponent<AudioSource>();
        f.hw.StepFrames(2);
        ASSERT_TRUE(pickup->isCollidered);
        EXPECT_NEAR(sound->volume, c.volume, 1e-4f);
        // The clip is set even when the volume is 0.
        EXPECT_NE(sound->clip, nullptr);
    }
    EXPECT_FLOAT_EQ(Health::VolumeAtDistance(25.f), 0.5f);
}

TEST(Health, RoutineChecksEveryTenSecondsOnlyWhileTheMatchRuns) {
    {
        PickupFixture f;
        f.gm->match.mGameState = E_GameState::RunGame;
        f.gw->StartSpawnHealth();
        f.hw.StepSeconds(9.9);
        EXPECT_EQ(f.Pickups(), 0);
        // Crosses the first check at 10 s.
        f.hw.StepSeconds(0.2);
        EXPECT_GT(f.Pickups(), 0);
        f.hw.StepSeconds(30.0);
        // Three more checks have passed by now, and a point that already holds a pickup must not
        // get a second.
        for (SpawnItem* s : f.gw->spawnItems) EXPECT_LE(s->transform().childCount(), 1);
        EXPECT_TRUE(f.gw->isSpawningHealth());
    }
    {
        // A match over before the first check: no pickup, and the routine ends at that check.
        PickupFixture f;
        f.gm->match.mGameState = E_GameState::RunGame;
        f.gw->StartSpawnHealth();
        f.hw.StepSeconds(5.0);
        f.gm->match.mGameState = E_GameState::OverGame;
        // Brings the total to 10.2 s, just past the first check, where the routine finds the match
        // over.
        f.hw.StepSeconds(5.2);
        EXPECT_EQ(f.Pickups(), 0);
        EXPECT_FALSE(f.gw->isSpawningHealth());
    }
}

TEST(Health, RestartingOrSwitchingAnArenaOffLeavesAtMostOneRoutine) {
    PickupFixture f;
    f.gm->match.mGameState = E_GameState::RunGame;
    // The world may have other routines running, so the test compares against this count: three
    // starts may add one, and switching the arena off must take it away again.
    const size_t before = f.hw.world().liveRoutineCount();
    f.gw->StartSpawnHealth();
    f.gw->StartSpawnHealth();
    f.gw->StartSpawnHealth();
    EXPECT_EQ(f.hw.world().liveRoutineCount(), before + 1);
    f.gw->gameObject().SetActive(false);
    EXPECT_FALSE(f.gw->isSpawningHealth());
    EXPECT_EQ(f.hw.world().liveRoutineCount(), before);
}

}  // namespace
}  // namespace td
