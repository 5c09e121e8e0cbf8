// Crash props and the self-removing effects: one blast per prop, the screen-edge rule, blast and
// wreck volumes by distance, pooled returns after the latest switch-on, fresh effects that go.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen.h"
#include "scene/gun_templates.h"
#include "weapons/crash_boom.h"
#include "weapons/crash_item.h"
#include "weapons/destroy_after.h"
#include "weapons/destroy_on_particles_done.h"
#include "weapons_fixture.h"

namespace td {
namespace {

using testing::WeaponsFixture;

// Adds a one-copy "CrashBoom" pool to the weapons fixture. A test places a prop, steps a frame so
// that it exists alone, puts cars on it, steps again and reads the result from the prop's intact
// flag and the number of blasts that are switched on.
struct CrashFixture : WeaponsFixture {
    const Prefab* boom = nullptr;
    CrashFixture() {
        // Registration comes first because Find looks the prefab up by name, and the pool is then
        // filled from what it finds.
        RegisterWeaponTemplates();
        boom = Prefabs::Find("CrashBoom");
        pooler->InitPoolTemplate("CrashBoom", boom, 1);
    }
    CrashItem* Prop(const Vector3& at) {
        GameObject& p = hw.Create("Prop");
        p.transform().SetPosition(at);
        p.AddComponent<MeshRenderer>();
        auto& c = p.AddComponent<BoxCollider>();
        c.SetTrigger(true);
        c.SetSize({1.f, 1.f, 1.f});
        return &p.AddComponent<CrashItem>();
    }
    int BoomsOut() {
        int n = 0;
        // An empty reference in the pool list counts as zero, so it is never dereferenced.
        for (auto& r : pooler->dictionaryPool.at("CrashBoom").listGameObjects) n += r && r->activeSelf();
        return n;
    }
    // Where on the ground the camera sees the given pixel.
    Vector3 GroundAt(float x, float y) {
        Ray r = camera->ScreenPointToRay({x, y, 0.f});
        // Solves origin.y + t * direction.y = 0 for the ground plane y = 0. From a height of 10
        // with direction.y at -0.5, t is 20. The ray must point downwards: a level one divides by
        // zero, and a rising one gives a point behind the camera.
        const float t = -r.origin.y / r.direction.y;
        return r.GetPoint(t);
    }
};

TEST(CrashItem, TwoCarsInOneFrameMakeOneBlast) {
    CrashFixture f;
    CrashItem* prop = f.Prop({0.f, 0.f, 0.f});
    f.hw.StepFrame();
    // Both cars appear between the same two frames, so the prop first meets them in one step.
    // Adding a frame between them would no longer test the double hit.
    f.MakeCar("001", {0.f, 0.f, -0.5f});
    f.MakeCar("002", {0.5f, 0.f, 0.f});
    f.hw.StepFrame();
    EXPECT_FALSE(prop->intact());
    EXPECT_EQ(f.BoomsOut(), 1);
    GameObject* blast = nullptr;
    for (auto& r : f.pooler->dictionaryPool.at("CrashBoom").listGameObjects)
        if (r->activeSelf()) blast = r.get();
    ASSERT_NE(blast, nullptr);
    EXPECT_NEAR(Vec3::Distance(blast->transform().position(), prop->transform().position()), 0.f, 1e-5f);
    // Its emitter points up.
    EXPECT_GT(blast->transform().forward().y, 0.999f);
}

// The ground point under the screen edge: along the line from `inside` to `outside` (pixels), the
// last point that still projects within the edge, found by halving.
Vector3 EdgePoint(CrashFixture& f, Vector2 inside, Vector2 outside, bool horizontal) {
    const float edge = horizontal ? float(Screen::width) : float(Screen::height);
    float lo = 0.f, hi = 1.f;
    Vector3 best = f.GroundAt(inside.x, inside.y);
    // Sixty halvings take the step far below float precision; twenty already cut the ten-pixel
    // span to about a hundred-thousandth of a pixel. The starting point is kept if no midpoint
    // passes, so `inside` must itself project within the edge.
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        const Vector2 px = inside + (outside - inside) * mid;
        const Vector3 at = f.GroundAt(px.x, px.y);
        const Vector3 sp = f.camera->WorldToScreenPoint(at);
        // Tests the ground point's own projection, not the pixel it came from, because the round
        // trip can land a hair beyond the edge. The returned point has therefore been measured as
        // within it.
        if ((horizontal ? sp.x : sp.y) <= edge) {
            lo = mid;
            best = at;
        } else {
            hi = mid;
        }
    }
    return best;
}

TEST(CrashItem, OnlyCarsOnScreenSetItOff) {
    const float w = float(Screen::width), h = float(Screen::height);
    struct Case {
        const char* what;
        Vector2 inside, outside;
        bool horizontal;
        bool onEdge;  // else well outside
    };
    // The edge cases expect a blast, so a point exactly on the width or height counts as on
    // screen. The other two cases use just their `inside` pixel, and their `horizontal` value is
    // not read.
    for (Case c : {Case{"right edge", {w - 5.f, h * 0.5f}, {w + 5.f, h * 0.5f}, true, true},
                   Case{"top edge", {w * 0.5f, h - 5.f}, {w * 0.5f, h + 5.f}, false, true},
                   Case{"left of the screen", {-40.f, h * 0.5f}, {-40.f, h * 0.5f}, true, false},
                   Case{"above the screen", {w * 0.5f, h + 40.f}, {w * 0.5f, h + 40.f}, false, false}}) {
        CrashFixture f;
        const Vector3 at = c.onEdge ? EdgePoint(f, c.inside, c.outside, c.horizontal) : f.GroundAt(c.inside.x, c.inside.y);
        CrashItem* prop = f.Prop(at);
        const Vector3 sp = f.camera->WorldToScreenPoint(at);
        if (c.onEdge) {
            // Checks the search itself: a point well inside the screen would also set off the
            // blast and prove nothing about the edge.
            EXPECT_NEAR(c.horizontal ? sp.x : sp.y, c.horizontal ? w : h, 0.01f) << c.what;
        }
        f.hw.StepFrame();
        f.MakeCar("001", at);
        f.hw.StepFrame();
        EXPECT_EQ(!prop->intact(), c.onEdge) << c.what << " at " << sp.x << ", " << sp.y;
        EXPECT_EQ(f.BoomsOut(), c.onEdge ? 1 : 0) << c.what;
        // Holds for the off-screen cases too, so the prop must record its projection even when it
        // refuses to blow up.
        EXPECT_FLOAT_EQ(prop->screenPoint.x, sp.x);
    }
}

TEST(CrashItem, OnlyCarBodiesCount) {
    CrashFixture f;
    CrashItem* prop = f.Prop({0.f, 0.f, 0.f});
    f.hw.StepFrame();
    // The rock has a body and a collider that reach the prop but no car components, so overlap
    // alone must not set it off.
    GameObject& rock = f.hw.Create("Rock");
    rock.AddComponent<Rigidbody>().SetKinematic(true);
    rock.AddComponent<SphereCollider>().SetRadius(1.f);
    f.hw.StepFrames(2);
    EXPECT_TRUE(prop->intact());
}

TEST(CrashBoom, BlastVolumeByDistanceAndBackToThePool) {
    struct Case {
        float distance;
        float volume;
    };
    // The volumes follow 1 - distance / 50, floored at zero: 10 gives 0.8, and 70 would give -0.4
    // but is held at 0. A volume of zero still counts as one played sound.
    for (Case c : {Case{10.f, 0.8f}, Case{50.f, 0.f}, Case{70.f, 0.f}}) {
        CrashFixture f;
        f.gm->match.mPlayer = f.MakeCar("000", {c.distance, 0.f, 0.f}, false).controller;
        GameObject* blast = f.pooler->GetPooledGameObject("CrashBoom");
        blast->transform().SetPosition(kVec3Zero);
        f.audio->ClearPlayed();
        // The three waits bracket the timing: silent at 0.05 s, sounded once by 0.15 s, and back
        // in the pool by 0.85 s.
        f.hw.StepSeconds(0.05);
        EXPECT_EQ(f.audio->CountPlayed("crash_boom"), 0);
        f.hw.StepSeconds(0.1);
        ASSERT_EQ(f.audio->CountPlayed("crash_boom"), 1);
        EXPECT_NEAR(f.audio->played().back().volume, c.volume, 1e-4f);
        f.hw.StepSeconds(0.7);
        EXPECT_FALSE(blast->activeSelf());
    }
}

// The shipped hit effects, placed where a bullet struck: light guns tick, heavy ones thump, both
// fading with the distance from the player's car like the shots. A pool making its copies is
// silent.
TEST(ImpactSound, HitsSoundOncePerImpactByDistance) {
    struct Case {
        const char* effect;
        const char* clip;
        float distance;
        float volume;  // < 0: not played
    };
    // Same falloff over 50 units, so 40 leaves 0.2. Unlike the crash blast, a hit beyond that
    // range is not played at all, rather than played at zero volume.
    const Case cases[] = {{"HitEffect001", "bullet_hit", 0.f, 1.f},  {"HitEffect002", "bullet_hit", 25.f, 0.5f},
                          {"HitEffect003", "heavy_hit", 10.f, 0.8f}, {"HitEffect004", "heavy_hit", 40.f, 0.2f},
                          {"HitEffect001", "bullet_hit", 60.f, -1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " at " + std::to_string(c.distance));
        CrashFixture f;
        f.gm->match.mPlayer = f.MakeCar("000", {c.distance, 0.f, 0.f}, false).controller;
        f.pooler->InitPoolTemplate(c.effect, Prefabs::Find(c.effect), 2);
        f.hw.StepFrame();
        EXPECT_EQ(f.audio->CountPlayed(c.clip), 0) << "filling the pool";
        EffectsManager::Create(f.hw.world(), Prefabs::Find(c.effect), kVec3Zero, false);
        f.hw.StepFrame();
        // Leaves before the volume check, which needs a played entry for this clip.
        if (c.volume < 0.f) {
            EXPECT_EQ(f.audio->CountPlayed(c.clip), 0);
            continue;
        }
        ASSERT_EQ(f.audio->CountPlayed(c.clip), 1);
        EXPECT_NEAR(f.audio->played().back().volume, c.volume, 1e-4f);
        f.hw.StepSeconds(0.3);
        EXPECT_EQ(f.audio->CountPlayed(c.clip), 1) << "once per impact";
    }
}

TEST(BoomItem, ReturnsAfterItsLatestSwitchOn) {
    WeaponsFixture f;
    GameObject* fx = f.pooler->GetPooledGameObject("TestHit");
    f.hw.StepSeconds(0.3);
    f.pooler->DestroyGameObject(fx);  // returned early by another path
    // The same object must come out again, or the first timer would belong to another copy.
    ASSERT_EQ(f.pooler->GetPooledGameObject("TestHit"), fx);
    const double again = Time::time;
    // This moment is 0.6 s after the second switch-on and about 0.9 s after the first. The check
    // tells the two timers apart just while kReturnDelay lies between those values.
    f.hw.StepUntil([&] { return Time::time >= again + 0.6; });
    EXPECT_TRUE(fx->activeSelf());  // the first timer would have fired by now
    ASSERT_TRUE(f.hw.StepUntil([&] { return !fx->activeSelf(); }, 60));
    EXPECT_NEAR(Time::time - again, BoomItem::kReturnDelay, 1e-6);
}

TEST(DestroyOnParticlesDone, WreckVolumeAndRemovalOnceParticlesAreSpent) {
    struct Case {
        float distance;  // < 0: no player's car
        float volume;
    };
    // The volume is 0.9 * (1 - distance / 50), floored at zero: 10 gives 0.72. Without a player's
    // car the full 0.9 is used.
    for (Case c : {Case{10.f, 0.72f}, Case{55.f, 0.f}, Case{-1.f, 0.9f}}) {
        CrashFixture f;
        if (c.distance >= 0.f) f.gm->match.mPlayer = f.MakeCar("000", {0.f, 0.f, c.distance}, false).controller;
        GameObject* wreck = EffectsManager::Create(f.hw.world(), CarExplosionPrefab(), kVec3Zero, true);
        ASSERT_NE(wreck, nullptr);
        // The reference turns false once the object is destroyed, so it can be tested after the
        // raw pointers have gone stale.
        Ref<GameObject> alive = wreck;
        auto* done = wreck->GetComponent<DestroyOnParticlesDone>();
        EXPECT_EQ(done->particles.size(), 3u);
        f.audio->ClearPlayed();
        f.hw.StepSeconds(0.1);
        ASSERT_EQ(f.audio->played().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(f.audio->played()[0].clip.rfind("explosion_", 0), 0u);
        EXPECT_NEAR(f.audio->played()[0].volume, c.volume, 1e-4f);
        ASSERT_TRUE(f.hw.StepUntil([&] { return done->removalScheduled(); }, 600));
        for (ParticleSystem* ps : done->particles) EXPECT_EQ(ps->particleCount(), 0);
        // Removal is delayed after it is scheduled: the wreck is still there at 0.15 s and gone by
        // 0.25 s.
        f.hw.StepSeconds(0.15);
        EXPECT_TRUE(alive);
        f.hw.StepSeconds(0.1);
        EXPECT_FALSE(alive);
    }
}

TEST(DestroyOnParticlesDone, WithoutSoundsItIsSilentAndStillGoes) {
    WeaponsFixture f;
    GameObject& fx = f.hw.Create("Fx");
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.duration = 0.1f;
    // One burst of five at the start and no steady rate, so the last particle is spent after about
    // 0.2 s. The one-second wait leaves room for the delayed removal.
    ps.bursts = {{0.f, 5}};
    ps.rateOverTime = 0.f;
    ps.startLifetime = 0.2f;
    fx.AddComponent<AudioSource>();
    fx.AddComponent<DestroyOnParticlesDone>();
    Ref<GameObject> alive = &fx;
    f.audio->ClearPlayed();
    f.hw.StepSeconds(1.0);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(f.audio->played().empty());
}

TEST(DestroyAfter, RemovesItsObjectAfterItsLifeTime) {
    WeaponsFixture f;
    GameObject& fx = f.hw.Create("Fx");
    fx.AddComponent<DestroyAfter>().lifeTime = 0.5f;
    Ref<GameObject> alive = &fx;
    f.hw.StepSeconds(0.45);
    EXPECT_TRUE(alive);
    f.hw.StepSeconds(0.1);
    EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace td
