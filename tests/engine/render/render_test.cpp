// Drawing for real under SDL's offscreen driver: a lit box on a ground plane, read back pixel by
// pixel. Skips only when this machine cannot make a GL context at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/render_quality.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// The window, the offscreen target and Screen all use this size, so a projected point can be used
// directly as a pixel position.
constexpr int kW = 320, kH = 240;

// Holds the channels as int so that failure messages print numbers; an unsigned char would be
// streamed as a character. Alpha is left out.
struct Pixel {
    int r, g, b;
};

// Owns a window with its GL context, a renderer drawing to an offscreen target, and a world that
// runs it. A test builds its scene with the Make helpers, calls Frame, and then looks up pixels
// with At or AtScreenPoint and counters in the renderer's stats.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the window opens, as SDL picks its video driver then. A driver already
        // named in the environment is respected.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window_ = Window::Open({"test", kW, kH, false, true}, &error);
        // No window means the machine lacks GL and the test is skipped. Once there is a context, a
        // renderer that cannot be made is a real failure, hence the asserts below.
        if (!window_) GTEST_SKIP() << "no GL context on this machine: " << error;
        auto r = Renderer::Create(&error);
        ASSERT_TRUE(r) << error;
        ASSERT_TRUE(r->UseOffscreenTarget(kW, kH));
        // The plain pointer is taken before ownership moves into the world at the end of SetUp;
        // tests use it only while the world holds the renderer.
        renderer_ = r.get();
        hw_ = std::make_unique<HeadlessWorld>();
        Screen::SetSize(kW, kH);
        hw_->world().AddSystem(std::move(r));
    }
    // GoogleTest runs this after a skipped or failed SetUp too, so the pointers may be null. The
    // renderer and the world go before the window, because GL resources can be released only while
    // their context exists.
    void TearDown() override {
        if (hw_ && renderer_) hw_->world().RemoveSystem(renderer_);
        hw_.reset();
        window_.reset();
    }

    // Renders one frame and keeps the pixels.
    void Frame() {
        hw_->StepFrame();
        int w = 0, h = 0;
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on with
        // whatever pixels_ holds.
        ASSERT_TRUE(renderer_->ReadPixels(pixels_, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }
    // x, y in screen convention: origin bottom-left.
    Pixel At(int x, int y) const {
        // Rows are stored from the top and each pixel takes four bytes, so y is turned over. At(5,
        // 235) reads row 4: (4 * 320 + 5) * 4 = byte 5140. There is no range check, so x and y
        // must lie within the picture.
        size_t i = (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // Cuts the projected position down to whole pixels. The point must be in view, or the index
    // falls outside the buffer.
    Pixel AtScreenPoint(const Vector3& s) const { return At(int(s.x), int(s.y)); }

    Camera& MakeCamera(const Vector3& pos, const Vector3& lookAt, Color clear) {
        GameObject& go = hw_->Create("Main Camera");
        go.SetTag("MainCamera");
        Camera& c = go.AddComponent<Camera>();
        c.backgroundColor = clear;
        go.transform().SetPosition(pos);
        go.transform().LookAt(lookAt);
        return c;
    }
    // Straight down, a touch slanted so shadows fall beside their casters, towards +x.
    void MakeSun() {
        GameObject& sun = hw_->Create("Sun");
        Light& light = sun.AddComponent<Light>();
        // Full strength leaves shaded ground with ambient light only, which gives the tests a wide
        // gap between shade and open ground.
        light.shadowStrength = 1.f;
        light.color = Color::White();
        // For every 1.2 of height a shadow runs 1 towards +x. A box 2 high with its side at x = 1
        // shades the ground to 1 + 2 / 1.2 = 2.67, so the tests find shade at x = 2 and open
        // ground at x = -3.
        sun.transform().SetRotation(Quat::LookRotation(Vec3::Normalized(Vector3(1.f, -1.2f, 0.f)), kVec3Forward));
        RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.f);
    }
    // Returns the renderer so that a test can go on to change its settings, such as castShadows.
    // The object itself belongs to the world.
    MeshRenderer& MakeModel(const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                            const Vector3& pos) {
        GameObject& go = hw_->Create(name);
        go.transform().SetPosition(pos);
        go.AddComponent<MeshFilter>(std::move(mesh));
        return go.AddComponent<MeshRenderer>(std::move(mat));
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<HeadlessWorld> hw_;
    Renderer* renderer_ = nullptr;
    std::vector<unsigned char> pixels_;
};

TEST_F(RenderFixture, BoxColourShadowAndClearColour) {
    Camera& cam = MakeCamera({0.f, 12.f, -12.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeSun();

    auto ground = Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f));
    // The slab is 0.2 thick and centred at -0.1, which puts its top at y = 0, where the shadow
    // points are sampled. It casts nothing, so the shadow counters see only the models on it.
    MakeModel("Ground", Primitives::Box({10, 0.2f, 10}), ground, {0, -0.1f, 0}).castShadows = false;
    // Unlit, so the box keeps its full red whatever the light does, and any green in a pixel comes
    // from something else.
    auto red = Material::Unlit(Color(1.f, 0.f, 0.f, 1.f));
    MakeModel("Box", Primitives::Box({2, 2, 2}), red, {0, 1, 0});
    Frame();

    Pixel box = AtScreenPoint(cam.WorldToScreenPoint({0, 1, 0}));
    EXPECT_GT(box.r, 240);
    EXPECT_LT(box.g, 15);
    EXPECT_LT(box.b, 15);
    Pixel sky = At(5, kH - 5);
    EXPECT_EQ(sky.r, 0);
    EXPECT_EQ(sky.g, 0);
    EXPECT_EQ(sky.b, 255);
    // The shadow lies on the far side of the box from the light, darker than open ground.
    Pixel shade = AtScreenPoint(cam.WorldToScreenPoint({2.0f, 0.f, 0.f}));
    Pixel open = AtScreenPoint(cam.WorldToScreenPoint({-3.f, 0.f, 0.f}));
    EXPECT_GT(open.g, shade.g + 60) << "open ground " << open.g << ", shadow " << shade.g;
    // Ground, light and ambient are all without tint, so red and green must match exactly in the
    // shade.
    EXPECT_EQ(shade.r, shade.g) << "a shadow darkens, it does not tint";
    EXPECT_EQ(renderer_->stats().cameras, 1);
    // drawCalls includes the shadow pass; taking that away leaves the ground and the box.
    EXPECT_EQ(renderer_->drawCalls() - renderer_->stats().shadowDrawCalls, 2);
    EXPECT_EQ(renderer_->stats().shadowDrawCalls, 1) << "only the box casts";

    // A renderer switched off is gone from the picture and from the count.
    hw_->world().Find("Box")->GetComponent<MeshRenderer>()->SetEnabled(false);
    Frame();
    Pixel after = AtScreenPoint(cam.WorldToScreenPoint({0, 1, 0}));
    EXPECT_LT(after.r - after.g, 10) << "ground shows where the box was";
    // The single call is the ground's. The box is gone from the shadow pass as well as from the
    // view.
    EXPECT_EQ(renderer_->drawCalls(), 1);
}

// Casters that share a mesh go into the shadow map in one instanced draw, each where it stands.
TEST_F(RenderFixture, CastersSharingAMeshShadowInOneDrawEachInItsPlace) {
    Camera& cam = MakeCamera({0.f, 14.f, -10.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeSun();

    auto ground = Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f));
    MakeModel("Ground", Primitives::Box({14, 0.2f, 14}), ground, {0, -0.1f, 0}).castShadows = false;
    auto red = Material::Unlit(Color(1.f, 0.f, 0.f, 1.f));
    // All three crates point to this one mesh, which is what lets them be drawn together. The
    // pillar has a mesh of its own and needs a second call.
    std::shared_ptr<Mesh> crate = Primitives::Box({1, 1, 1});
    const Vector3 spots[3] = {{-4.f, 0.5f, 3.f}, {-4.f, 0.5f, -3.f}, {2.f, 0.5f, 3.f}};
    for (const Vector3& p : spots) MakeModel("Crate", crate, red, p);
    MakeModel("Pillar", Primitives::Box({1, 3, 1}), red, {2.f, 1.5f, -3.f});
    Frame();

    EXPECT_EQ(renderer_->stats().shadowDrawCalls, 2) << "the three crates together, then the pillar";
    Pixel open = AtScreenPoint(cam.WorldToScreenPoint({-1.f, 0.f, 0.f}));
    for (const Vector3& p : spots) {
        // Each crate's shadow falls just beside it, away from the light.
        Pixel shade = AtScreenPoint(cam.WorldToScreenPoint({p.x + 0.9f, 0.f, p.z}));
        EXPECT_GT(open.g, shade.g + 60) << "crate at " << p.x << ", " << p.z;
    }
}

// The quality's shadow map size and filter reach the next frame; Low draws no shadow at all.
TEST_F(RenderFixture, QualityLevelsSizeAndFilterTheShadowMapLive) {
    Camera& cam = MakeCamera({0.f, 12.f, -12.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeSun();
    auto ground = Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f));
    MakeModel("Ground", Primitives::Box({10, 0.2f, 10}), ground, {0, -0.1f, 0}).castShadows = false;
    MakeModel("Box", Primitives::Box({2, 2, 2}), Material::Unlit(Color::Red()), {0, 1, 0});
    struct Case {
        QualityLevel level;
        int side, taps;
    };
    // The order goes from a map to none, then to a smaller one and back to the first, so the map
    // must be dropped and made again between frames of one running renderer.
    for (const Case& c : {Case{QualityLevel::High, 2048, 9}, Case{QualityLevel::Low, 0, 0},
                          Case{QualityLevel::Medium, 1024, 4}, Case{QualityLevel::High, 2048, 9}}) {
        SCOPED_TRACE(QualityLevelName(c.level));
        RenderQuality::SetCurrent(RenderQuality::For(c.level));
        Frame();
        EXPECT_EQ(renderer_->stats().shadowMapSize, c.side);
        EXPECT_EQ(renderer_->stats().shadowFilterTaps, c.taps);
        Pixel shade = AtScreenPoint(cam.WorldToScreenPoint({2.0f, 0.f, 0.f}));
        Pixel open = AtScreenPoint(cam.WorldToScreenPoint({-3.f, 0.f, 0.f}));
        if (c.side > 0) {
            EXPECT_GT(open.g, shade.g + 60) << "open ground " << open.g << ", shadow " << shade.g;
        } else {
            EXPECT_NEAR(open.g, shade.g, 3) << "no map, no shadow";
            EXPECT_EQ(renderer_->stats().shadowDrawCalls, 0);
        }
    }
    // A side the driver takes that no level uses still shadows.
    RenderQuality odd;
    // One tap and a side of 256 match none of the levels above, so the renderer has to follow the
    // numbers and not a fixed set of levels.
    odd.shadowMapSize = 256;
    odd.shadowFilterTaps = 1;
    RenderQuality::SetCurrent(odd);
    Frame();
    EXPECT_EQ(renderer_->stats().shadowMapSize, 256);
    Pixel shade = AtScreenPoint(cam.WorldToScreenPoint({2.0f, 0.f, 0.f}));
    Pixel open = AtScreenPoint(cam.WorldToScreenPoint({-3.f, 0.f, 0.f}));
    EXPECT_GT(open.g, shade.g + 60);
}

// A layer the main camera leaves out is neither drawn nor casts a shadow into its view.
TEST_F(RenderFixture, ALayerTheViewLeavesOutCastsNoShadowIntoIt) {
    Camera& cam = MakeCamera({0.f, 12.f, -12.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeSun();
    auto ground = Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f));
    MakeModel("Ground", Primitives::Box({10, 0.2f, 10}), ground, {0, -0.1f, 0}).castShadows = false;
    MeshRenderer& box = MakeModel("Box", Primitives::Box({2, 2, 2}), Material::Unlit(Color::Red()), {0, 1, 0});
    box.gameObject().SetLayer(9);
    // Clears only bit 9, the box's layer, so the ground is still drawn and can show that no shadow
    // falls on it.
    cam.cullingMask &= ~(1u << 9);
    Frame();
    EXPECT_EQ(renderer_->stats().shadowDrawCalls, 0);
    Pixel shade = AtScreenPoint(cam.WorldToScreenPoint({2.0f, 0.f, 0.f}));
    Pixel open = AtScreenPoint(cam.WorldToScreenPoint({-3.f, 0.f, 0.f}));
    EXPECT_NEAR(open.g, shade.g, 3);
    Pixel where = AtScreenPoint(cam.WorldToScreenPoint({0, 1, 0}));
    EXPECT_LT(where.r - where.g, 10) << "the box is not drawn either";
}

TEST_F(RenderFixture, CullingDynamicMeshesAndParticles) {
    Camera& cam = MakeCamera({0.f, 0.f, -10.f}, {0.f, 0.f, 0.f}, Color::Black());
    auto unlit = Material::Unlit(Color::Green());
    // The camera stands at z = -10 looking towards +z, so boxes at z = -30 are behind it. All five
    // must be counted as culled; the empty ribbon is not counted among them.
    for (int i = 0; i < 5; ++i) MakeModel("Behind", Primitives::Box({1, 1, 1}), unlit, {float(i), 0, -30});
    auto ribbon = std::make_shared<Mesh>("ribbon");
    auto vertexColoured = Material::Unlit();
    // Both sides are drawn, so the flat ribbon shows whichever way its triangles wind.
    vertexColoured->cullBackFaces = false;
    MakeModel("Ribbon", ribbon, vertexColoured, {0, 0, 0});
    Frame();
    EXPECT_EQ(renderer_->drawCalls(), 0) << "boxes behind the camera and an empty mesh draw nothing";
    EXPECT_EQ(renderer_->stats().culled, 5);

    // Filled in later (as a trail would be), it draws with its vertex colours.
    ribbon->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    Color y(1.f, 1.f, 0.f, 1.f);
    ribbon->SetColors({y, y, y, y});
    // Must follow SetVertices, since a mesh refuses indices past the vertices it has.
    ribbon->SetTriangles({0, 1, 2, 0, 2, 3});
    // The mesh was empty until now. Without new bounds culling would still judge it by the old
    // ones and could leave it out.
    ribbon->RecalculateBounds();
    Frame();
    Pixel p = AtScreenPoint(cam.WorldToScreenPoint({0, 0, 0}));
    EXPECT_GT(p.r, 240);
    EXPECT_GT(p.g, 240);
    EXPECT_LT(p.b, 15);
    EXPECT_EQ(renderer_->drawCalls(), 1);

    GameObject& fx = hw_->Create("Puff");
    fx.transform().SetPosition({3, 2, 0});
    ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
    ps.rateOverTime = 0.f;
    ps.bursts = {{0.f, 20}};
    // Without speed the 20 particles stay around the emitter, so the pixel sampled there is
    // covered.
    ps.startSpeed = 0.f;
    ps.startSize = 1.f;
    ps.startColor = Color(1, 1, 1, 1);
    Frame();
    EXPECT_EQ(ps.particleCount(), 20);
    Pixel puff = AtScreenPoint(cam.WorldToScreenPoint({3, 2, 0}));
    // Blue is the telling channel: the background is black and the ribbon yellow, so only white
    // particles can raise it.
    EXPECT_GT(puff.b, 200) << "particles draw white over the black background";
    EXPECT_EQ(renderer_->drawCalls(), 2) << "one call for the whole system";
}

TEST_F(RenderFixture, BlendingAndFog) {
    Camera& cam = MakeCamera({0.f, 0.f, -10.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    // Half red over full blue leaves 255 * 0.5, about 128, in both channels.
    MakeModel("Glass", Primitives::Box({2, 2, 0.1f}), Material::Transparent(Color(1.f, 0.f, 0.f, 0.5f)), {0, 0, 0});
    auto far = Material::Unlit(Color::White());
    MakeModel("Far", Primitives::Box({2, 2, 2}), far, {10, 0, 40});
    Frame();
    Pixel glass = AtScreenPoint(cam.WorldToScreenPoint({0, 0, 0}));
    EXPECT_NEAR(glass.r, 128, 3);
    EXPECT_NEAR(glass.b, 128, 3) << "half of the background shows through";
    Pixel before = AtScreenPoint(cam.WorldToScreenPoint({10, 0, 39}));
    EXPECT_EQ(before.g, 255);

    RenderSettings::fog = true;
    RenderSettings::fogColor = Color(0.f, 0.f, 0.f, 1.f);
    RenderSettings::fogStartDistance = 0.f;
    // The front of the far box is 49 ahead of the camera. A linear fade from 0 to 80 leaves (80 -
    // 49) / 80 = 0.39 of its white, about 99, well inside the limits of 40 and 150 below.
    RenderSettings::fogEndDistance = 80.f;
    Frame();
    Pixel fogged = AtScreenPoint(cam.WorldToScreenPoint({10, 0, 39}));
    EXPECT_LT(fogged.g, 150) << "far things fade into the fog colour";
    EXPECT_GT(fogged.g, 40);
}

TEST_F(RenderFixture, AFadedSolidShowsItsNearestSurfaceOverWhatStandsBehind) {
    Camera& cam = MakeCamera({0.f, 0.f, -10.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeModel("Behind", Primitives::Box({4, 4, 1}), Material::Unlit(Color(1.f, 0.f, 0.f, 1.f)), {0, 0, 6});
    // A white shell with a green core: faded, the core must stay hidden inside the shell.
    MeshBuilder b;
    b.Box({0, 0, 0}, {2, 2, 2}, Color::White());
    b.Box({0, 0, 0}, {1, 1, 1}, Color::Green());
    MeshRenderer& shell = MakeModel("Shell", b.Build("shell"), Material::Unlit(), {0, 0, 0});
    Frame();
    Pixel solid = AtScreenPoint(cam.WorldToScreenPoint({0, 0, 0}));
    EXPECT_GT(solid.g, 250);
    EXPECT_GT(solid.b, 250);

    // White at 0.3 over red gives red 255 and green and blue 0.3 * 255 = 76.5. If the green core
    // were blended in under the shell, green would come to about 130 and red would drop to about
    // 201.
    shell.opacity = 0.3f;
    Frame();
    Pixel faded = AtScreenPoint(cam.WorldToScreenPoint({0, 0, 0}));
    EXPECT_GT(faded.r, 250) << "white over red keeps the red";
    EXPECT_NEAR(faded.g, 77, 4) << "30 % of the shell over the red, and nothing of the core";
    EXPECT_NEAR(faded.b, 77, 4);
    // Seen from z = -10 the shell's near edge projects at 1 / 9 = 0.111, this point at 1.25 / 10 =
    // 0.125 and the red box's edge at 2 / 15.5 = 0.129. The sample thus just misses the shell but
    // still hits the red behind it.
    Pixel beside = AtScreenPoint(cam.WorldToScreenPoint({1.25f, 0, 0}));
    EXPECT_GT(beside.r, 250);
    EXPECT_LT(beside.g, 10) << "the fade reaches no further than the shell";

    shell.opacity = 1.f;
    Frame();
    EXPECT_GT(AtScreenPoint(cam.WorldToScreenPoint({0, 0, 0})).b, 250) << "back to solid";
}

TEST_F(RenderFixture, FadingAndShadowOnlyCastersLeaveTheShadowAlone) {
    Camera& cam = MakeCamera({0.f, 12.f, -12.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    GameObject& sun = hw_->Create("Sun");
    Light& light = sun.AddComponent<Light>();
    light.shadowStrength = 1.f;
    sun.transform().SetRotation(Quat::LookRotation(Vec3::Normalized(Vector3(1.f, -1.2f, 0.f)), kVec3Forward));
    RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f, 1.f);
    MakeModel("Ground", Primitives::Box({10, 0.2f, 10}), Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f)), {0, -0.1f, 0})
        .castShadows = false;
    MeshRenderer& box = MakeModel("Box", Primitives::Box({2, 2, 2}), Material::Unlit(Color(1.f, 0.f, 0.f, 1.f)), {0, 1, 0});
    // Both screen points are worked out once, as the camera stays still for all three frames.
    const Vector3 shadowAt = cam.WorldToScreenPoint({2.0f, 0.f, 0.f});
    const Vector3 boxAt = cam.WorldToScreenPoint({0, 1, 0});
    Frame();
    const Pixel shade = AtScreenPoint(shadowAt);

    box.opacity = 0.3f;
    Frame();
    EXPECT_EQ(AtScreenPoint(shadowAt).g, shade.g) << "a faded box throws the same shadow";
    EXPECT_TRUE(renderer_->stats().shadowMapKept) << "from the same map: its casters did not change";
    // The box is pure red with no green of its own, so this much green can come only from the
    // ground behind it.
    EXPECT_GT(AtScreenPoint(boxAt).g, 100) << "the ground shows through the faded box";

    box.opacity = 1.f;
    // Opacity goes back to 1 first, so that the box vanishes from the view because of shadowsOnly
    // and not through fading.
    box.shadowsOnly = true;
    Frame();
    EXPECT_EQ(AtScreenPoint(shadowAt).g, shade.g) << "a shadow-only caster throws the same shadow";
    Pixel where = AtScreenPoint(boxAt);
    EXPECT_LT(where.r - where.g, 10) << "and is not drawn";
    EXPECT_EQ(renderer_->drawCalls() - renderer_->stats().shadowDrawCalls, 1) << "only the ground draws";
}

// Closed casters go into the map with their faces turned from the light culled, and throw the
// shadows they threw with both sides drawn; mirrored and open ones keep both sides.
TEST_F(RenderFixture, ClosedCastersCastTheSameWithTheirFarSidesCulled) {
    Camera& cam = MakeCamera({0.f, 14.f, -10.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeSun();
    MakeModel("Ground", Primitives::Box({14, 0.2f, 14}), Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f)), {0, -0.1f, 0})
        .castShadows = false;
    auto red = Material::Unlit(Color(1.f, 0.f, 0.f, 1.f));
    std::shared_ptr<Mesh> crate = Primitives::Box({1, 1, 1});
    MakeModel("Crate", crate, red, {-4.f, 0.5f, 3.f});
    // A negative scale reverses the winding of every triangle, so culling by winding would remove
    // the wrong side. This crate therefore must not count as one-sided, although its mesh is
    // closed.
    MakeModel("Mirrored crate", crate, red, {2.f, 0.5f, 3.f}).transform().SetLocalScale({-1.f, 1.f, 1.f});
    // A lone upright quad whose front faces away from the light.
    MeshBuilder flap;
    // One quad is an open surface, and with its front turned from the light it would cast nothing
    // if faces pointing away were culled.
    flap.Quad({0, 0, -1}, {0, 0, 1}, {0, 1.5f, 1}, {0, 1.5f, -1}, {1, 0, 0}, Color::White());
    MakeModel("Flap", flap.Build("flap"), red, {-4.f, 0.f, -3.f});
    // An unseen box around a patch of ground: only its near side (its top) can shade the patch
    // inside it; its far sides lie beyond the patch.
    MakeModel("Enclosure", Primitives::Box({2, 2, 2}), red, {2.f, 0.f, -3.f}).shadowsOnly = true;
    struct Spot {
        const char* caster;
        Vector3 shade;
    } const spots[] = {{"crate", {-3.1f, 0.f, 3.f}},
                       {"mirrored crate", {2.9f, 0.f, 3.f}},
                       {"flap", {-3.3f, 0.f, -3.f}},
                       {"enclosure", {2.f, 0.f, -3.f}}};
    const Vector3 openAt = cam.WorldToScreenPoint({-1.f, 0.f, 0.f});

    Frame();
    // Three boxes of 12 triangles and the flap's 2 make 38. All casters are counted here, and the
    // next line counts only those drawn one-sided.
    EXPECT_EQ(renderer_->stats().shadowTriangles, 12 + 12 + 2 + 12);
    EXPECT_EQ(renderer_->stats().shadowOneSidedTriangles, 12 + 12) << "the crate and the enclosure";
    // A copy is needed because the next Frame overwrites pixels_.
    const std::vector<unsigned char> culled = pixels_;
    for (const Spot& s : spots)
        EXPECT_GT(AtScreenPoint(openAt).g, AtScreenPoint(cam.WorldToScreenPoint(s.shade)).g + 60) << s.caster;

    // Changing this switch alone, with no caster moved, must make the kept shadow map invalid.
    renderer_->oneSidedClosedCasters = false;
    Frame();
    EXPECT_FALSE(renderer_->stats().shadowMapKept) << "the map is drawn again";
    EXPECT_EQ(renderer_->stats().shadowOneSidedTriangles, 0);
    for (const Spot& s : spots)
        EXPECT_GT(AtScreenPoint(openAt).g, AtScreenPoint(cam.WorldToScreenPoint(s.shade)).g + 60) << s.caster;
    size_t differ = 0;
    // Steps over whole pixels and compares the three colour channels; each comparison adds 0 or 1,
    // so the sum is the number of differing pixels.
    for (size_t i = 0; i < pixels_.size(); i += 4)
        differ += pixels_[i] != culled[i] || pixels_[i + 1] != culled[i + 1] || pixels_[i + 2] != culled[i + 2];
    EXPECT_EQ(differ, 0u) << "the same picture both ways";
}

// A renderer's stand-in caster throws its shadow in the mesh's place; the mesh is still what shows.
TEST_F(RenderFixture, AStandInCastsInTheMeshsPlace) {
    Camera& cam = MakeCamera({0.f, 12.f, -12.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeSun();
    MakeModel("Ground", Primitives::Box({10, 0.2f, 10}), Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f)), {0, -0.1f, 0})
        .castShadows = false;
    MeshRenderer& small = MakeModel("Small", Primitives::Box({0.5f, 0.5f, 0.5f}), Material::Unlit(Color::Red()),
                                    {0.f, 0.25f, 0.f});
    small.shadowMesh = Primitives::Box({2, 4, 2});
    const Vector3 shadowAt = cam.WorldToScreenPoint({2.0f, 0.f, 0.f});
    const Vector3 open = cam.WorldToScreenPoint({-3.f, 0.f, 0.f});
    Frame();
    EXPECT_GT(AtScreenPoint(open).g, AtScreenPoint(shadowAt).g + 60) << "the tall stand-in's shadow";
    const Pixel beside = AtScreenPoint(cam.WorldToScreenPoint({-0.6f, 0.5f, 0.f}));
    EXPECT_LT(beside.r - beside.g, 10) << "where the stand-in stands, the ground shows: it is not drawn";
    EXPECT_GT(AtScreenPoint(cam.WorldToScreenPoint({0.f, 0.25f, 0.f})).r, 240) << "the mesh is";

    small.shadowMesh.reset();
    Frame();
    EXPECT_FALSE(renderer_->stats().kept);
    EXPECT_NEAR(AtScreenPoint(open).g, AtScreenPoint(shadowAt).g, 3) << "the small box's shadow stops short";
}

// A scene that stands still is drawn twice, then copied from its kept picture until anything
// that shows changes: a model moving, a material recoloured, the light or the camera turning.
TEST_F(RenderFixture, AStillSceneIsCopiedUntilSomethingThatShowsChanges) {
    Camera& cam = MakeCamera({0.f, 12.f, -12.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeSun();
    MakeModel("Ground", Primitives::Box({10, 0.2f, 10}), Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f)), {0, -0.1f, 0})
        .castShadows = false;
    auto red = Material::Lit(Color(1.f, 0.f, 0.f, 1.f));
    MeshRenderer& box = MakeModel("Box", Primitives::Box({2, 2, 2}), red, {0, 1, 0});
    Frame();
    // The first drawn picture is the reference for the copied ones that follow.
    const std::vector<unsigned char> first = pixels_;
    Frame();
    EXPECT_FALSE(renderer_->stats().kept) << "the second frame alike is drawn, and kept";
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_TRUE(renderer_->stats().kept);
        EXPECT_EQ(renderer_->drawCalls(), 0);
        EXPECT_TRUE(pixels_ == first) << "the kept picture is the drawn one, pixel for pixel";
    }

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    Light* light = Light::main();
    // The changes are applied one after another and none is undone. Switching the box off has to
    // come last, since changes to the box before it would not show otherwise.
    const Change changes[] = {
        {"a model moved", [&] { box.transform().SetPosition({1.f, 1.f, 0.f}); }},
        {"a material recoloured", [&] { red->color = Color(0.f, 1.f, 0.f, 1.f); }},
        {"the light dimmed", [&] { light->intensity = 0.5f; }},
        {"the camera turned", [&] { cam.transform().LookAt({0.5f, 0.f, 0.f}); }},
        {"a stand-in caster set", [&] { box.shadowMesh = Primitives::Box({3, 4, 3}); }},
        {"a model switched off", [&] { box.SetEnabled(false); }},
    };
    for (const Change& c : changes) {
        // Three unchanged frames let the scene settle after the previous change, so that a kept
        // picture is in use before the next change is made.
        Frame();
        Frame();
        Frame();
        ASSERT_TRUE(renderer_->stats().kept) << c.what;
        const std::vector<unsigned char> before = pixels_;
        c.make();
        Frame();
        EXPECT_FALSE(renderer_->stats().kept) << c.what;
        // A copied frame has no draw calls, so a count above zero confirms that the scene was
        // drawn again.
        EXPECT_GT(renderer_->drawCalls(), 0) << c.what;
        EXPECT_FALSE(pixels_ == before) << c.what << " shows at once";
    }
}

// The shadow map is drawn again only when a caster or the light's box moved; what casts no
// shadow may change freely over the kept map.
TEST_F(RenderFixture, TheShadowMapIsDrawnAgainOnlyWhenItsCastersMove) {
    Camera& cam = MakeCamera({0.f, 12.f, -12.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 1.f, 1.f));
    MakeSun();
    MakeModel("Ground", Primitives::Box({10, 0.2f, 10}), Material::Lit(Color(0.9f, 0.9f, 0.9f, 1.f)), {0, -0.1f, 0})
        .castShadows = false;
    MeshRenderer& caster = MakeModel("Box", Primitives::Box({2, 2, 2}), Material::Unlit(Color(1.f, 0.f, 0.f, 1.f)), {0, 1, 0});
    MeshRenderer& marker = MakeModel("Marker", Primitives::Box({0.5f, 0.5f, 0.5f}), Material::Unlit(Color::White()),
                                     {-3.f, 0.5f, -2.f});
    // With this off, moving the marker changes the view but not the set of casters. The test
    // relies on that difference.
    marker.castShadows = false;
    const Vector3 shadowAt = cam.WorldToScreenPoint({2.0f, 0.f, 0.f});
    Frame();
    const Pixel shade = AtScreenPoint(shadowAt);
    // The first frame has no earlier map it could keep.
    EXPECT_FALSE(renderer_->stats().shadowMapKept);

    marker.transform().SetPosition({-3.f, 0.5f, -1.f});
    Frame();
    // The finished picture and the shadow map are kept separately: here the picture has to be
    // drawn again while the map is reused.
    EXPECT_FALSE(renderer_->stats().kept);
    EXPECT_TRUE(renderer_->stats().shadowMapKept) << "only a model casting no shadow moved";
    EXPECT_EQ(renderer_->stats().shadowDrawCalls, 0);
    EXPECT_EQ(AtScreenPoint(shadowAt).g, shade.g) << "the kept map still throws the shadow";

    // The box now covers z from 2 to 4 and the light has no z part, so its shadow leaves the
    // sample at z = 0.
    caster.transform().SetPosition({0.f, 1.f, 3.f});
    Frame();
    EXPECT_FALSE(renderer_->stats().shadowMapKept);
    EXPECT_EQ(renderer_->stats().shadowDrawCalls, 1);
    EXPECT_GT(AtScreenPoint(shadowAt).g, shade.g + 60) << "the shadow went with its caster";
}

// The name is also the last part of the generated test's name, so it may hold only letters, digits
// and underscores, and each must be different.
struct NormalCase {
    const char* name;
    Matrix4x4 model;
};
// GoogleTest finds this by argument lookup and prints the name; without it a failure would list
// the struct's raw bytes.
void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.name; }

class NormalMatrixCases : public ::testing::TestWithParam<NormalCase> {};

// Whatever path it takes, normals come out pointing where the inverse transpose sends them.
TEST_P(NormalMatrixCases, AgreesWithTheInverseTranspose) {
    const Matrix4x4& model = GetParam().model;
    // The upper 3x3 part leaves out the translation, which must not affect a direction. The
    // inverse exists only while no scale is zero, as holds for every case below.
    const glm::mat3 want = glm::transpose(glm::inverse(glm::mat3(model)));
    const glm::mat3 got = NormalMatrix(model);
    for (Vector3 n : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vec3::Normalized(Vector3(1, -2, 3))}) {
        // Both results are normalised because only direction counts, not length. A dot product of
        // 1 also rules out a flipped normal, which would give -1; the mirrored case depends on
        // this.
        const Vector3 a = Vec3::Normalized(want * n), b = Vec3::Normalized(got * n);
        EXPECT_NEAR(glm::dot(a, b), 1.f, 1e-5f) << "normal " << n.x << "," << n.y << "," << n.z;
    }
}

// Applied to a point from right to left: scale first, then the turn, then the move. The stretch
// therefore lies along the model's own axes.
Matrix4x4 Trs(Vector3 t, Vector3 euler, Vector3 scale) {
    return glm::translate(Matrix4x4(1.f), t) * glm::mat4_cast(Quat::Euler(euler.x, euler.y, euler.z)) *
           glm::scale(Matrix4x4(1.f), scale);
}

// The stretched case separates the right matrix from the plain model matrix. Before its turn,
// scale (4, 0.2, 1) sends normal (1, -2, 3) to (0.25, -10, 3) by the inverse transpose, while the
// model matrix would give (4, -0.4, 3).
INSTANTIATE_TEST_SUITE_P(
    Render, NormalMatrixCases,
    ::testing::Values(NormalCase{"identity", Matrix4x4(1.f)},
                      NormalCase{"turned_and_moved", Trs({3, 1, -2}, {10, 70, -25}, {1, 1, 1})},
                      NormalCase{"uniform_scale", Trs({0, 0, 0}, {0, 45, 0}, {2.5f, 2.5f, 2.5f})},
                      NormalCase{"stretched_along_its_axes", Trs({1, 0, 0}, {30, 20, 10}, {4, 0.2f, 1})},
                      NormalCase{"mirrored", Trs({0, 0, 0}, {0, 90, 0}, {-1, 1, 1})},
                      // A stretched parent over a turned child: shear, so the full inverse.
                      NormalCase{"sheared", Trs({0, 0, 0}, {0, 0, 0}, {3, 1, 1}) * Trs({0, 0, 0}, {0, 0, 40}, {1, 1, 1})}),
    [](const ::testing::TestParamInfo<NormalCase>& info) { return std::string(info.param.name); });

// Runs the game itself as a separate process and judges it by its exit code and the file it leaves
// behind.
TEST(Screenshot, DemoScenarioWritesAPng) {
    auto file = std::filesystem::temp_directory_path() / "td_render_demo_test.png";
    // An earlier run's picture must go first, or the checks for the file could pass without this
    // run writing anything.
    std::filesystem::remove(file);
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ") + TD_GAME_EXE + " --screenshot " + file.string() +
                      " --scenario demo --frames 3 --size 320x180 2>/dev/null";
    int rc = std::system(cmd.c_str());
    // When the run fails and leaves no file, a small probe window tells a machine without GL from
    // a broken game. If the probe opens, the assert on the exit code below reports the failure.
    if (rc != 0 && !std::filesystem::exists(file)) {
        // Only acceptable when the machine has no GL at all.
        auto w = Window::Open({"probe", 16, 16, false, true});
        if (!w) GTEST_SKIP() << "no GL context on this machine";
    }
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    std::string bad = std::string("SDL_VIDEODRIVER=offscreen ") + TD_GAME_EXE + " --screenshot " + file.string() +
                      " --scenario no-such-thing 2>/dev/null";
    // The first run's picture still exists at this point, so only the exit code can show that the
    // unknown scenario was refused.
    EXPECT_NE(std::system(bad.c_str()), 0) << "an unknown scenario is an error, not an empty picture";
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace td
