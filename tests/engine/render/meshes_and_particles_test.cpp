// Procedural shapes, merging and particles: all CPU work, no window needed.
#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/render_quality.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Each row gives a solid with its expected triangle count and half sizes, and the loop then checks
// every face for direction. Count and bounds alone would pass a shape with a face turned inside
// out, so the normal and the winding are tested separately.
TEST(Primitives, FacesPointOutwardAndBoundsFit) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        // A cylinder of 8 segments has two side triangles and one in each cap per segment, 8 * 4 =
        // 32. A sphere with 4 rings has single triangles in its first and last ring, 16, and pairs
        // in the two between, 32, so 48 in all.
        int triangles;
        Vector3 extents;
        // The facing check needs a point strictly behind every face. The wedge's slope runs
        // through the centre of its bounds, where the dot product would be zero, so its point is
        // moved down and back; the cone's is moved down into its wider half.
        Vector3 inside;  // a point well inside the solid
    } cases[] = {
        {"box", Primitives::Box({2, 4, 6}), 12, {1, 2, 3}, {0, 0, 0}},
        {"cylinder", Primitives::Cylinder(1.f, 2.f, Color::White(), 8), 8 * 4, {1, 1, 1}, {0, 0, 0}},
        {"cone", Primitives::Cone(1.f, 2.f, Color::White(), 8), 8 * 2, {1, 1, 1}, {0, -0.5f, 0}},
        {"sphere", Primitives::Sphere(1.f, Color::White(), 8, 4), 8 * 2 + 8 * 2 * 2, {1, 1, 1}, {0, 0, 0}},
        {"wedge", Primitives::Wedge({2, 2, 2}), 2 + 2 + 2 + 2, {1, 1, 1}, {0, -0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        EXPECT_EQ(m.triangleCount(), c.triangles) << c.name;
        EXPECT_EQ(m.vertexCount(), c.triangles * 3) << c.name << ": flat shading gives every face its own corners";
        EXPECT_NEAR(m.bounds().extents.x, c.extents.x, 1e-4f) << c.name;
        EXPECT_NEAR(m.bounds().extents.y, c.extents.y, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(m.bounds().center), 0.f, 1e-4f) << c.name;
        // Each face's normal points away from the shape's inside, and the winding agrees with it
        // (clockwise seen from outside), so back-face culling keeps the outside.
        const auto& v = m.vertices();
        const auto& t = m.triangles();
        // Indices come in threes, one step per face, so i / 3 in the messages is the face number.
        for (size_t i = 0; i < t.size(); i += 3) {
            Vector3 a = v[t[i]], b = v[t[i + 1]], cc = v[t[i + 2]];
            // One corner's normal stands for the whole face, because no corner is shared between
            // faces.
            Vector3 n = m.normals()[t[i]];
            Vector3 mid = (a + b + cc) / 3.f;
            // Comparing with a single inside point is enough only because these solids are convex;
            // a shape with a hollow could fail here with correct normals.
            EXPECT_GT(glm::dot(n, mid - c.inside), 0.f) << c.name << " face " << i / 3;
            // For corners (0,0,0), (0,1,0), (1,0,0) the cross product is (0,0,-1): seen from -z
            // with x to the right they run clockwise, and the product points at the viewer. A
            // swapped pair of corners would turn its sign.
            EXPECT_GT(glm::dot(glm::cross(b - a, cc - a), n), 0.f) << c.name << " face " << i / 3;
        }
    }
}

// Two boxes go into one builder, and the result must keep them in the order they were added: the
// first and last vertex colours are read as those of the first and second box.
TEST(Primitives, BuilderCarriesColoursAndTurns) {
    MeshBuilder b;
    b.Box({0, 0, 0}, {1, 1, 1}, Color::Red()).Box({5, 0, 0}, {1, 1, 1}, Color::Blue(), Quat::Euler(0, 45, 0));
    auto m = b.Build("two");
    ASSERT_EQ(m->triangleCount(), 24);
    EXPECT_EQ(m->colors().front(), Color::Red());
    EXPECT_EQ(m->colors().back(), Color::Blue());
    // The turned box reaches √½ out along x.
    EXPECT_NEAR(m->bounds().max().x, 5.f + std::sqrt(0.5f), 1e-4f);
}

// Three vertices allow indices 0 to 2, so index 3 is refused, and so is a list of two, which makes
// no whole triangle. A refusal leaves the mesh usable: the valid list after it is taken.
TEST(Mesh, RefusesIndicesPastItsVertices) {
    Mesh m("bad");
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    // Read after SetVertices, so the later comparison sees only what the SetTriangles calls did to
    // the version.
    uint64_t before = m.version();
    m.SetTriangles({0, 1, 3});
    EXPECT_EQ(m.triangleCount(), 0);
    m.SetTriangles({0, 1});
    EXPECT_EQ(m.triangleCount(), 0);
    m.SetTriangles({0, 2, 1});
    EXPECT_EQ(m.triangleCount(), 1);
    EXPECT_GT(m.version(), before) << "changes are seen by the renderer";
}

// Body, roof and bumper have two different lit materials, yet end up in one mesh because their
// colours move into the vertices. The transparent glass cannot join them and gets a mesh of its
// own.
TEST(MeshMerger, OneDrawPerKindOfMaterial) {
    HeadlessWorld hw;
    GameObject& car = hw.Create("Car");
    // The car stands away from the origin so that the bounds check at the end can tell local
    // vertices from world ones.
    car.transform().SetPosition({10, 0, 0});
    auto lit = Material::Lit(Color::Red());
    auto shiny = Material::Lit(Color::Blue());
    auto glass = Material::Transparent(Color(1, 1, 1, 0.5f));
    struct Part {
        const char* name;
        std::shared_ptr<Material> mat;
        Vector3 pos;
    } parts[] = {{"Body", lit, {0, 0.5f, 0}}, {"Roof", shiny, {0, 1.2f, 0}}, {"Glass", glass, {0, 1.2f, 0.6f}},
                 {"Bumper", lit, {0, 0.3f, 2}}};
    for (const Part& p : parts) {
        GameObject& go = hw.Create(p.name, &car.transform());
        go.transform().SetLocalPosition(p.pos);
        go.AddComponent<MeshFilter>(Primitives::Box({1, 1, 1}));
        go.AddComponent<MeshRenderer>(p.mat);
    }
    // The wheel uses the same material as the body, so only the filter passed to Merge keeps it
    // out.
    GameObject& wheel = hw.Create("Wheel", &car.transform());
    wheel.AddComponent<MeshFilter>(Primitives::Cylinder(0.4f, 0.3f));
    wheel.AddComponent<MeshRenderer>(lit);

    // The filter returns true for the renderers to merge. Those it accepts are replaced, which is
    // why three remain under the car: two merged and the wheel.
    auto merged = MeshMerger::Merge(car, [](const MeshRenderer& r) { return r.gameObject().name() != "Wheel"; });
    ASSERT_EQ(merged.size(), 2u) << "opaque lit parts share one mesh, the glass another";
    EXPECT_EQ(car.GetComponentsInChildren<MeshRenderer>().size(), 3u) << "the wheel stays on its own";
    int tris = 0;
    bool sawRed = false, sawBlue = false;
    for (MeshRenderer* r : merged) {
        tris += r->mesh()->triangleCount();
        for (const Color& c : r->mesh()->colors()) {
            sawRed |= c == Color::Red();
            sawBlue |= c == Color::Blue();
        }
    }
    // Four boxes of 12 triangles make 48, summed over both merged meshes: 36 opaque and 12 glass.
    // A lost or doubled part would show here.
    EXPECT_EQ(tris, 4 * 12);
    EXPECT_TRUE(sawRed && sawBlue) << "each part keeps its material's colour";
    // Vertices are in the car's own space, so the merged model moves with the car.
    Bounds wb;
    // Local vertices centred on x = 0 plus the car's 10 give 10. Vertices stored in world space
    // would be moved a second time and give about 20.
    merged[0]->GetWorldBounds(wb);
    EXPECT_NEAR(wb.center.x, 10.f, 0.01f);
}

// Sets up one burst of 25 at time 0 in a cycle of 0.5 s, with no steady rate, so a count comes
// from the burst alone. Particles live 1 s, longer than the cycle, which leaves a stretch where
// emission has ended but particles remain.
struct ParticleFixture : ::testing::Test {
    HeadlessWorld hw;
    ParticleSystem* ps = nullptr;
    void SetUp() override {
        GameObject& go = hw.Create("Boom");
        ps = &go.AddComponent<ParticleSystem>();
        ps->duration = 0.5f;
        ps->rateOverTime = 0.f;
        ps->bursts = {{0.f, 25}};
        ps->startLifetime = 1.f;
    }
};

// The checks fall at the first frame, shortly after 0.6 s (past the 0.5 s cycle, within the 1 s
// life) and after 1.1 s, when the whole burst has aged out.
TEST_F(ParticleFixture, BurstRisesThenFallsToNothing) {
    hw.StepFrame();
    EXPECT_EQ(ps->particleCount(), 25);
    EXPECT_TRUE(ps->IsAlive());
    hw.StepSeconds(0.6);
    EXPECT_FALSE(ps->isEmitting()) << "a cycle that does not loop ends";
    EXPECT_EQ(ps->particleCount(), 25);
    EXPECT_TRUE(ps->IsAlive()) << "alive while particles remain";
    hw.StepSeconds(0.5);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleFixture, RateLoopAndControls) {
    // Looping is needed because the fixture's cycle ends after 0.5 s, and the 10 s lifetime keeps
    // any particle from dying during the test, so the count is simply what was emitted.
    ps->loop = true;
    ps->bursts.clear();
    ps->rateOverTime = 30.f;
    ps->startLifetime = 10.f;
    hw.StepSeconds(1.0);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    // Another second at 30 per second would bring the count to about 60, so the limit of 40 is
    // really reached.
    ps->maxParticles = 40;
    hw.StepSeconds(1.0);
    EXPECT_EQ(ps->particleCount(), 40) << "never more than maxParticles";
    ps->Stop();
    hw.StepSeconds(0.5);
    EXPECT_EQ(ps->particleCount(), 40) << "stopping leaves live particles to play out";
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    // After Stop and Clear, Play must start emission afresh: half a second at 30 per second gives
    // about 15.
    ps->Play();
    hw.StepSeconds(0.5);
    EXPECT_GT(ps->particleCount(), 10);
}

// Lower quality emits a share of each burst and of the steady rate, from the next emission on.
TEST_F(ParticleFixture, QualityEmitsAShareOfBurstsAndRate) {
    struct Case {
        float share;
        int burst;       // of 25
        int perSecond;   // of 30
    };
    // The expected numbers are plain products: a share of 0.4 gives 25 * 0.4 = 10 for the burst
    // and 30 * 0.4 = 12 for a second of the rate. A share of 0 emits nothing.
    for (const Case& c : {Case{1.f, 25, 30}, Case{0.4f, 10, 12}, Case{0.f, 0, 0}}) {
        SCOPED_TRACE(c.share);
        RenderQuality q;
        q.particleScale = c.share;
        RenderQuality::SetCurrent(q);
        // Clear drops the particles left from the previous step, while Stop and Play begin a new
        // cycle, so the burst at time 0 fires again.
        ps->Clear();
        ps->Stop();
        ps->Play();
        hw.StepFrame();
        EXPECT_EQ(ps->particleCount(), c.burst);
        ps->Clear();
        ps->Stop();
        ps->bursts.clear();
        ps->loop = true;
        ps->rateOverTime = 30.f;
        ps->startLifetime = 10.f;
        ps->Play();
        hw.StepSeconds(1.0);
        EXPECT_NEAR(ps->particleCount(), c.perSecond, 1);
        // Puts the fixture's settings back, since the next share begins with the burst check and
        // would otherwise find no burst and a running rate.
        ps->loop = false;
        ps->rateOverTime = 0.f;
        ps->startLifetime = 1.f;
        ps->bursts = {{0.f, 25}};
    }
}

// Checks three things: the order of the levels, how SetCurrent corrects values out of range, and
// that level names survive a round trip through the parser.
TEST(RenderQualityLevels, EachLevelCostsLessThanTheOneAboveAndNonsenseIsMended) {
    const RenderQuality low = RenderQuality::For(QualityLevel::Low);
    const RenderQuality mid = RenderQuality::For(QualityLevel::Medium);
    const RenderQuality high = RenderQuality::For(QualityLevel::High);
    EXPECT_EQ(high, RenderQuality{}) << "High is what the game drew before levels existed";
    EXPECT_EQ(low.shadowMapSize, 0) << "Low draws no shadows";
    EXPECT_LT(low.shadowMapSize, mid.shadowMapSize);
    EXPECT_LT(mid.shadowMapSize, high.shadowMapSize);
    EXPECT_LT(low.shadowFilterTaps, mid.shadowFilterTaps);
    EXPECT_LT(mid.shadowFilterTaps, high.shadowFilterTaps);
    EXPECT_LT(low.particleScale, mid.particleScale);
    EXPECT_LT(low.skidLengthScale, mid.skidLengthScale);
    EXPECT_LT(low.backdropDetail, mid.backdropDetail);
    EXPECT_LT(mid.backdropDetail, high.backdropDetail);

    HeadlessWorld hw;
    const uint32_t before = RenderQuality::Version();
    RenderQuality odd;
    // 1500 lies nearer to 1024 than to 2048, so the expected 2048 shows that sizes round up. The
    // scales are held to 0 to 1, turning 3 into 1 and -1 into 0, and a detail of 9 comes down to
    // 2.
    odd.shadowMapSize = 1500;
    odd.shadowFilterTaps = 7;
    odd.particleScale = 3.f;
    odd.skidLengthScale = -1.f;
    odd.backdropDetail = 9;
    RenderQuality::SetCurrent(odd);
    const RenderQuality& got = RenderQuality::Current();
    EXPECT_EQ(got.shadowMapSize, 2048) << "sides are powers of two";
    EXPECT_EQ(got.shadowFilterTaps, 9);
    EXPECT_EQ(got.particleScale, 1.f);
    EXPECT_EQ(got.skidLengthScale, 0.f);
    EXPECT_EQ(got.backdropDetail, 2);
    EXPECT_NE(RenderQuality::Version(), before);
    const uint32_t after = RenderQuality::Version();
    // The settings passed here are already corrected, so the version must stay as it is; whoever
    // compares versions then sees no change.
    RenderQuality::SetCurrent(got);
    EXPECT_EQ(RenderQuality::Version(), after) << "the same numbers again change nothing";

    for (QualityLevel l : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        QualityLevel back = QualityLevel::High;
        ASSERT_TRUE(ParseQualityLevel(QualityLevelName(l), back));
        EXPECT_EQ(back, l);
    }
    // A failed parse must leave the caller's value alone, so the variable starts with a known
    // level and is checked afterwards.
    QualityLevel untouched = QualityLevel::Medium;
    EXPECT_FALSE(ParseQualityLevel("ultra", untouched));
    EXPECT_EQ(untouched, QualityLevel::Medium);
}

// After 2 s both the 0.5 s cycle and the 1 s lives are over. Switching the object off and on must
// start the cycle again with its full burst, without a call to Play.
TEST_F(ParticleFixture, SwitchingOnFromAPoolPlaysAgain) {
    hw.StepSeconds(2.0);
    ASSERT_FALSE(ps->IsAlive());
    ps->gameObject().SetActive(false);
    ps->gameObject().SetActive(true);
    hw.StepFrame();
    EXPECT_EQ(ps->particleCount(), 25);
}

TEST_F(ParticleFixture, WorldSpaceStaysLocalSpaceFollows) {
    hw.PretendDrawing();  // particles have places only where something draws them
    // With no speed and no radius a particle is born exactly at the emitter and stays there, so
    // any later offset comes from the simulation space alone.
    ps->startSpeed = 0.f;
    ps->shapeRadius = 0.f;
    ps->bursts = {{0.f, 1}};
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    GameObject& other = hw.Create("Local");
    ParticleSystem& local = other.AddComponent<ParticleSystem>();
    local.rateOverTime = 0.f;
    local.bursts = {{0.f, 1}};
    local.startSpeed = 0.f;
    local.shapeRadius = 0.f;
    // Both particles must be born at the origin before the emitters move to x = 5. No frame runs
    // after the move, so WorldPosition itself must apply the emitter's new place to the local one.
    hw.StepFrame();
    ps->transform().SetPosition({5, 0, 0});
    other.transform().SetPosition({5, 0, 0});
    ASSERT_EQ(ps->particleCount(), 1);
    ASSERT_EQ(local.particleCount(), 1);
    EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 0.f, 1e-4f);
    EXPECT_NEAR(local.WorldPosition(local.particles()[0]).x, 5.f, 1e-4f);
}

TEST_F(ParticleFixture, GravityAndColourOverLife) {
    hw.PretendDrawing();
    ps->startSpeed = 0.f;
    // Half a second of normal gravity, about 9.81 * 0.5, gives a fall of some 4.9 per second, past
    // the limit of 4.
    ps->gravityModifier = 1.f;
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->startColor = Color::White();
    // Between the two keys alpha and green both fall from 1 to 0, so at half the lifetime each is
    // 0.5. The white start colour leaves these values unscaled.
    ps->colorOverLifetime = {{0.f, Color(1, 1, 1, 1)}, {1.f, Color(1, 0, 0, 0)}};
    hw.StepSeconds(0.5);
    const Particle& p = ps->particles()[0];
    EXPECT_LT(p.velocity.y, -4.f);
    Color c = ps->ColorOf(p);
    EXPECT_NEAR(c.a, 1.f - p.age / p.lifetime, 1e-4f);
    EXPECT_NEAR(c.g, 1.f - p.age / p.lifetime, 1e-4f);
}

// While nothing draws particles keep only their age, yet they live and die exactly as drawn ones
// do (an effect's end is read by gameplay); once something draws they start at the emitter.
TEST(ParticleHeadless, LiveAndDieAsDrawnOnesAndStartAtTheEmitterOnceDrawn) {
    struct Run {
        std::vector<int> counts;
        std::vector<float> lifetimes;
    };
    // Plays one scene in a world of its own, with or without drawing, and records the counts of
    // both systems each frame and the lifetimes left at the end.
    auto run = [](bool drawing) {
        HeadlessWorld hw;
        if (drawing) hw.PretendDrawing();
        GameObject& go = hw.Create("Smoke");
        go.transform().SetPosition({3, 1, 0});
        std::vector<ParticleSystem*> systems;
        for (ParticleSystemShape shape : {ParticleSystemShape::Cone, ParticleSystemShape::Sphere}) {
            ParticleSystem& ps = go.AddComponent<ParticleSystem>();
            ps.shape = shape;
            ps.loop = true;
            ps.duration = 0.7f;
            ps.rateOverTime = 35.f;
            ps.bursts = {{0.f, 12}};
            // Lifetimes are picked from a range, and both runs must pick the same ones exactly.
            // Leaving out the work on places must therefore not shift the picks that decide how
            // long a particle lives.
            ps.startLifetime = {0.2f, 0.9f};
            ps.startSpeed = {1.f, 4.f};
            ps.startSize = {0.1f, 0.4f};
            ps.startRotation = {0.f, 360.f};
            ps.simulationSpace = ParticleSystemSimulationSpace::World;
            systems.push_back(&ps);
        }
        Run r;
        for (int frame = 0; frame < 150; ++frame) {
            hw.StepFrame();
            for (ParticleSystem* ps : systems) r.counts.push_back(ps->particleCount());
        }
        for (ParticleSystem* ps : systems)
            for (const Particle& p : ps->particles()) r.lifetimes.push_back(p.lifetime);
        return r;
    };
    const Run drawn = run(true), headless = run(false);
    EXPECT_EQ(headless.counts, drawn.counts);
    EXPECT_EQ(headless.lifetimes, drawn.lifetimes);

    HeadlessWorld hw;
    GameObject& go = hw.Create("Smoke");
    go.transform().SetPosition({3, 1, 0});
    ParticleSystem& ps = go.AddComponent<ParticleSystem>();
    ps.rateOverTime = 30.f;
    ps.loop = true;
    ps.startLifetime = 2.f;
    ps.simulationSpace = ParticleSystemSimulationSpace::World;
    hw.StepSeconds(0.5);
    ASSERT_GT(ps.particleCount(), 5);
    // The emitter moves while nothing draws, so particles placed where they were born would lie
    // near (3, 1, 0), far from the point tested below.
    go.transform().SetPosition({-4, 2, 6});
    hw.PretendDrawing();
    hw.StepFrame();
    for (const Particle& p : ps.particles()) {
        // Only one frame has run since drawing began, so particles older than 0.1 s were born
        // undrawn. They must sit at the emitter, give or take one frame's travel.
        if (p.age > 0.1f) {
            EXPECT_LT(glm::distance(p.position, Vector3(-4, 2, 6)), 0.1f) << "age " << p.age;
        }
    }
}

}  // namespace
}  // namespace td
