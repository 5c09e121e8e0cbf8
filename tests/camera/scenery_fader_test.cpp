// Scenery between the match camera and the player's car fades out of the way and comes back.
#include <gtest/gtest.h>

#include "camera/scenery_fader.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "scene/arena_builder.h"
#include "scene/occluded_scenario.h"
#include "support/allocation_counter.h"
#include "support/headless_world.h"
#include "support/match_services.h"
#include "vehicles/car_controller.h"

namespace td {
namespace {

using testing::HeadlessWorld;

const Vector3 kChaseOffset{12.f, 35.f, -16.f};

// The grass arena, the match camera on the player's car, and the fader; drawn unless told not to,
// since fading only matters to a picture.
struct FadeFixture {
    HeadlessWorld hw;
    GameManager* gm = nullptr;
    Camera* camera = nullptr;
    GameObject* car = nullptr;
    GameObject* arena = nullptr;
    MeshRenderer* tree = nullptr;
    SceneryFader* fader = nullptr;

    explicit FadeFixture(bool drawn = true) {
        const ArenaData grass = ArenaData::LoadNamed("grass");
        hw.BuildScene([&](World& w) {
            arena = &BuildArena(w, grass, HealthPickupPrefab(), nullptr).world->gameObject();
            GameObject& camObject = w.CreateGameObject("Main Camera");
            camObject.SetTag("MainCamera");
            camera = &camObject.AddComponent<Camera>();
            fader = &w.CreateGameObject("Fader").AddComponent<SceneryFader>();
        });
        arena->SetActive(true);
        gm = &testing::AddMatchManager(hw.world());
        Transform* t = LargestTree(arena->transform());
        tree = t ? t->gameObject().GetComponent<MeshRenderer>() : nullptr;
        if (drawn) hw.PretendDrawing();
    }

    // A bare car at `at`, the camera at the chase offset looking at it.
    void PlaceCar(const Vector3& at) {
        if (!car) {
            car = &hw.Create("car");
            car->AddComponent<SphereCollider>();
            car->AddComponent<Rigidbody>().SetUseGravity(false);
            gm->match.mPlayer = &car->AddComponent<CarController>();
        }
        car->transform().SetPosition(at);
        LookAt(at);
    }
    void LookAt(const Vector3& at) {
        camera->transform().SetPositionAndRotation(at + kChaseOffset, Quat::LookRotation(-kChaseOffset));
    }
    // Just behind the tree as the camera sees it.
    Vector3 BehindTree() const {
        const Vector3 away = Vec3::Normalized(Vector3(-kChaseOffset.x, 0.f, -kChaseOffset.z));
        return tree->transform().position() + away * 3.4f + Vector3(0.f, 0.5f, 0.f);
    }
    std::vector<MeshRenderer*> Renderers() const { return arena->GetComponentsInChildren<MeshRenderer>(); }
};

TEST(SceneryFader, TheTreeCoveringTheCarFadesAndComesBack) {
    FadeFixture f;
    ASSERT_NE(f.tree, nullptr);
    f.PlaceCar(f.BehindTree());
    // An opponent and a pickup on the same line of sight never fade.
    const Vector3 towardsCamera = f.BehindTree() + Vec3::Normalized(kChaseOffset) * 3.f;
    GameObject& opponent = f.hw.Create("opponent");
    opponent.SetLayer(LayerMask::NameToLayer("Car"));
    opponent.transform().SetPosition(towardsCamera);
    opponent.AddComponent<MeshFilter>(Primitives::Box({2, 1.5f, 4}));
    MeshRenderer& opponentLook = opponent.AddComponent<MeshRenderer>();
    GameObject* pickup = Instantiate(*HealthPickupPrefab(), towardsCamera, kQuatIdentity);
    ASSERT_NE(pickup, nullptr);

    f.hw.StepFrame();
    EXPECT_LT(f.tree->opacity, 1.f) << "the fade starts at once";
    EXPECT_GT(f.tree->opacity, 0.5f) << "and takes its time";
    f.hw.StepSeconds(0.15);
    EXPECT_NEAR(f.tree->opacity, 0.3f, 1e-4f) << "faded within 0.15 s";
    for (MeshRenderer* r : f.Renderers()) {
        if (r == f.tree) continue;
        SCOPED_TRACE(r->gameObject().name());
        EXPECT_EQ(r->opacity, 1.f) << "only what covers the car fades";
    }
    EXPECT_EQ(opponentLook.opacity, 1.f);
    for (MeshRenderer* r : pickup->GetComponentsInChildren<MeshRenderer>()) EXPECT_EQ(r->opacity, 1.f);
    // The tree's shadow comes from the arena's one caster, which no fade touches.
    EXPECT_FALSE(f.tree->castShadows);
    {
        testing::AllocationCounter counter;
        for (int i = 0; i < 10; ++i) f.fader->LateUpdate();
        EXPECT_EQ(counter.count(), 0u) << "a frame's fading allocates nothing";
    }

    // Driven out into the open: the tree comes back, again over 0.15 s.
    f.PlaceCar({0.f, 0.5f, 0.f});
    f.hw.StepSeconds(0.07);
    EXPECT_GT(f.tree->opacity, 0.3f);
    EXPECT_LT(f.tree->opacity, 1.f);
    f.hw.StepSeconds(0.1);
    EXPECT_EQ(f.tree->opacity, 1.f);

    // Back behind it, then the car is gone (a wreck removed): nothing stays faded.
    f.PlaceCar(f.BehindTree());
    f.hw.StepSeconds(0.2);
    EXPECT_NEAR(f.tree->opacity, 0.3f, 1e-4f);
    DestroyImmediate(f.car);
    f.hw.StepSeconds(0.2);
    EXPECT_EQ(f.tree->opacity, 1.f);
}

TEST(SceneryFader, NothingFadesWhileNothingDrawsAndTheFirstDrawnFrameEasesIn) {
    FadeFixture f(/*drawn=*/false);
    ASSERT_NE(f.tree, nullptr);
    f.PlaceCar(f.BehindTree());
    f.hw.StepSeconds(0.3);
    EXPECT_EQ(f.tree->opacity, 1.f) << "no fade while nobody looks";

    f.hw.PretendDrawing();
    f.hw.StepFrame();
    EXPECT_LT(f.tree->opacity, 1.f) << "the fade starts with the first drawn frame";
    EXPECT_GT(f.tree->opacity, 0.5f) << "and eases in from there";
    f.hw.StepSeconds(0.15);
    EXPECT_NEAR(f.tree->opacity, 0.3f, 1e-4f);
}

TEST(SceneryFader, ObstaclesBesideTheLineOfSightKeepTheirLook) {
    FadeFixture f;
    ASSERT_NE(f.tree, nullptr);
    // In front of the tree as the camera sees it, and beside it: nothing stands in the way.
    const Vector3 away = Vec3::Normalized(Vector3(-kChaseOffset.x, 0.f, -kChaseOffset.z));
    const Vector3 side{away.z, 0.f, -away.x};
    const Vector3 base = f.tree->transform().position();
    for (const Vector3& at : {base - away * 7.f, base + side * 7.f, base - side * 7.f}) {
        f.PlaceCar(at + Vector3(0.f, 0.5f, 0.f));
        f.hw.StepSeconds(0.2);
        for (MeshRenderer* r : f.Renderers()) {
            SCOPED_TRACE(r->gameObject().name());
            EXPECT_EQ(r->opacity, 1.f);
        }
    }
}

TEST(SceneryFader, CoversTellsWhetherTheWidenedLinePassesThroughABox) {
    const Bounds box{{0.f, 2.f, 0.f}, {1.f, 2.f, 1.f}};  // x, z in [-1, 1], y in [0, 4]
    const Vector3 car{1.f, 0.5f, 2.f};
    struct Case {
        const char* what;
        Vector3 from, to, widen;
        bool covers;
    };
    const Case cases[] = {
        {"straight through", {0, 10, -10}, {0, 1, 5}, {0, 0, 0}, true},
        {"past the side", {1.8f, 10, -10}, {1.8f, 1, 5}, {0, 0, 0}, false},
        {"past the side, within the car's size", {1.8f, 10, -10}, {1.8f, 1, 5}, car, true},
        {"past the side, beyond the car's size", {2.2f, 10, -10}, {2.2f, 1, 5}, car, false},
        {"stops short of the box", {0, 10, -10}, {0, 8, -8}, car, false},
        {"starts beyond the box", {0, 10, 10}, {0, 8, 12}, {0, 0, 0}, false},
        {"straight down onto it", {0.5f, 20, 0.5f}, {0.5f, 3, 0.5f}, {0, 0, 0}, true},
        {"straight down beside it", {2.5f, 20, 0.5f}, {2.5f, 3, 0.5f}, car, false},
        {"above it all the way", {-10, 6, 0}, {10, 6, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SceneryFader::Covers(c.from, c.to, c.widen, box), c.covers);
    }
}

}  // namespace
}  // namespace td
