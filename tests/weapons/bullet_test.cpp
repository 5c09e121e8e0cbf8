// Bullets: flight, the life timer against reuse, own-car passes, walls and cars, friendly bullets,
// shooters that are gone; and the effects manager's pooled and fresh copies.
#include <gtest/gtest.h>

#include "weapons/effects_manager.h"
#include "weapons_fixture.h"

namespace td {
namespace {

using testing::HeadlessWorld;
using testing::WeaponsFixture;

TEST(Bullet, FromInsideItsOwnCarFliesOnAndHitsTheNextCar) {
    WeaponsFixture f;
    auto own = f.MakeCar("001", {0.f, 0.f, 0.f});
    auto other = f.MakeCar("002", {0.f, 0.f, 8.f});
    const int hitsBefore = f.HitEnables();
    Bullet* b = f.Shoot({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 20.f, own.controller, 7.f);
    ASSERT_NE(b, nullptr);

    f.hw.StepFrames(6);  // 0.1 s: still inside or just out of its own car
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(own.health->health, 100.f);
    EXPECT_EQ(f.HitEnables(), hitsBefore);

    ASSERT_TRUE(f.hw.StepUntil([&] { return !b->gameObject().activeSelf(); }, 60));
    EXPECT_FLOAT_EQ(other.health->health, 93.f);
    EXPECT_FLOAT_EQ(own.health->health, 100.f);
    EXPECT_EQ(f.HitEnables(), hitsBefore + 1);
    // Back in the pool, parked under the pooler.
    EXPECT_EQ(b->transform().parent(), &f.pooler->transform());
}

TEST(Bullet, HittingNothingReturnsAtItsLifeTime) {
    WeaponsFixture f;
    Bullet* b = f.Shoot({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 5.f, nullptr);
    const double firedAt = Time::time;
    ASSERT_TRUE(f.hw.StepUntil([&] { return !b->gameObject().activeSelf(); }, 120));
    EXPECT_NEAR(Time::time - firedAt, b->lifeTime, 1e-6);
}

TEST(Bullet, AReusedBulletIsNotReturnedByItsEarlierTimer) {
    WeaponsFixture f;
    f.Wall({0.f, 0.f, 1.5f}, {4.f, 2.f, 1.f});
    Bullet* b = f.Shoot({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 10.f, nullptr);
    ASSERT_TRUE(f.hw.StepUntil([&] { return !b->gameObject().activeSelf(); }, 30));
    const double firstFlightEnds = Time::time + 0.5;  // the first flight started before this
    f.hw.StepSeconds(0.1);

    // The same object comes out again, away from the wall.
    Bullet* again = f.Shoot({20.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 1.f, nullptr);
    ASSERT_EQ(again, b);
    const double reusedAt = Time::time;
    f.hw.StepUntil([&] { return Time::time > firstFlightEnds; });
    EXPECT_TRUE(b->gameObject().activeSelf());
    ASSERT_TRUE(f.hw.StepUntil([&] { return !b->gameObject().activeSelf(); }, 60));
    EXPECT_NEAR(Time::time - reusedAt, b->lifeTime, 1e-6);
}

TEST(Bullet, ACarHitShowsOneEffectAndHurtsOnce) {
    WeaponsFixture f;
    auto shooter = f.MakeCar("003", {-30.f, 0.f, 0.f});
    auto target = f.MakeCar("004", {0.f, 0.f, 0.f});
    const int before = f.HitEnables();
    // Fired from right beside the target, so it enters on the first step.
    Bullet* b = f.Shoot({-1.4f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 10.f, shooter.controller, 12.5f);
    f.hw.StepFrames(2);
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(target.health->health, 87.5f);
    EXPECT_EQ(f.HitEnables(), before + 1);
    f.hw.StepFrames(30);  // stays back in its pool: no second hit
    EXPECT_FLOAT_EQ(target.health->health, 87.5f);
    EXPECT_EQ(f.HitEnables(), before + 1);
}

TEST(Bullet, OneTooFastToStopInsideACarStillHitsItAndNotTheWallBehind) {
    WeaponsFixture f;
    auto shooter = f.MakeCar("008", {-30.f, 0.f, 0.f});
    auto target = f.MakeCar("009", {0.f, 0.f, 8.f});  // its trigger spans z 6.5 to 9.5
    f.Wall({0.f, 0.f, 10.f}, {6.f, 3.f, 1.f});        // right behind it, z 9.5 to 10.5
    const int before = f.HitEnables();
    // Held at the muzzle until a physics step has seen it there, then 12 m a frame: from one
    // frame to the next it passes the whole car and ends in the wall.
    Bullet* b = f.Shoot({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 0.f, shooter.controller, 9.f);
    f.hw.StepFrames(2);
    b->flySpeed = 720.f;
    ASSERT_TRUE(f.hw.StepUntil([&] { return !b->gameObject().activeSelf(); }, 10));
    EXPECT_FLOAT_EQ(target.health->health, 91.f);
    EXPECT_EQ(f.HitEnables(), before + 1);
}

TEST(Bullet, AShooterThatIsGoneIsStillCredited) {
    WeaponsFixture f;
    auto shooter = f.MakeCar("005", {-30.f, 0.f, 0.f});
    auto target = f.MakeCar("006", {0.f, 0.f, 0.f});
    f.gm->match.carsInGame = {GameCarData{"005", "Shooter", 0, {}}, GameCarData{"006", "Target", 0, {}}};
    target.health->health = 5.f;
    Bullet* b = f.Shoot({-3.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 10.f, shooter.controller, 10.f);
    DestroyImmediate(shooter.root);
    EXPECT_EQ(b->carGameId(), "005");
    ASSERT_TRUE(f.hw.StepUntil([&] { return !b->gameObject().activeSelf(); }, 60));
    EXPECT_LE(target.health->health, 0.f);
    EXPECT_EQ(f.gm->match.GetGameCarDataByID("005")->killNum, 1);
}

TEST(Bullet, FriendlyBulletsPassCarsAndStopAtWalls) {
    WeaponsFixture f(/*friendly=*/true);
    auto car = f.MakeCar("007", {0.f, 0.f, 4.f});
    // On the obstacle layer but not tagged as a wall: only the ray can stop the bullet.
    f.Wall({0.f, 0.f, 12.f}, {6.f, 3.f, 1.f})->SetTag("Untagged");
    const int before = f.HitEnables();
    Bullet* b = f.Shoot({0.f, 0.25f, 0.f}, {0.f, 0.f, 1.f}, 30.f, nullptr);
    f.hw.StepSeconds(0.25);  // through the car
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(car.health->health, 100.f);
    ASSERT_TRUE(f.hw.StepUntil([&] { return !b->gameObject().activeSelf(); }, 60));
    EXPECT_TRUE(b->hitResult);
    EXPECT_LT(b->transform().position().z, 1e-3f);  // parked at the origin again
    EXPECT_FLOAT_EQ(car.health->health, 100.f);
    // Stopped by its ray: no effect, no damage.
    EXPECT_EQ(f.HitEnables(), before);
}

TEST(EffectsManager, PooledCopiesComeFromTheirPoolAndFreshOnesNever) {
    WeaponsFixture f;
    const size_t poolSize = f.pooler->dictionaryPool.at("TestHit").listGameObjects.size();
    struct Case {
        bool autoDestroy;
        bool fromPool;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        GameObject* fx = EffectsManager::Create(f.hw.world(), f.hit, {3.f, 1.f, 2.f}, c.autoDestroy);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->transform().parent(), &f.effects->transform());
        EXPECT_EQ(fx->transform().position(), Vector3(3.f, 1.f, 2.f));
        bool inPool = false;
        for (auto& r : f.pooler->dictionaryPool.at("TestHit").listGameObjects) inPool |= r.get() == fx;
        EXPECT_EQ(inPool, c.fromPool) << "autoDestroy " << c.autoDestroy;
    }
    EXPECT_EQ(f.pooler->dictionaryPool.at("TestHit").listGameObjects.size(), poolSize);
}

TEST(EffectsManager, NoPoolMeansNoEffectAndNoShotIsLost) {
    WeaponsFixture f;
    Prefab orphan;
    orphan.name = "NoSuchPool";
    orphan.build = [](GameObject&) {};
    const Prefab* p = Prefabs::Register(std::move(orphan));
    Debug::Capture log;
    EXPECT_EQ(EffectsManager::Create(f.hw.world(), p, kVec3Zero, false), nullptr);
    EXPECT_EQ(EffectsManager::Create(f.hw.world(), nullptr, kVec3Zero, true), nullptr);
}

}  // namespace
}  // namespace td
