// What a match frame asks of the renderer: a hundred-odd models with shadows and a few particle
// systems, drawn offscreen (reports draw calls), plus the CPU-only parts that also run headless.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>


#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "offscreen_rig.h"
#include "support/headless_world.h"

namespace {

using namespace td;

// Shared scene for both benchmarks. Either count may be 0, which leaves just the camera, light and
// ground plus whatever the other count adds.
void BuildArena(td::testing::HeadlessWorld& hw, int models, int effects) {
    GameObject& cam = hw.Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.transform().SetPosition({12, 35, -16});
    cam.transform().LookAt({0, 0, 0});
    GameObject& sun = hw.Create("Sun");
    sun.AddComponent<Light>();
    sun.transform().SetEulerAngles({50, 150, 0});
    auto mat = Material::Lit();
    MeshBuilder car;
    car.Box({0, 0.5f, 0}, {2, 0.6f, 3.6f}, Color::Red()).Box({0, 1.1f, 0}, {1.6f, 0.5f, 1.7f}, Color::White());
    // The nested loops place four wheels at x = -1 and 1, z = -1.2 and 1.2, all baked into the
    // same mesh as the body.
    for (float x : {-1.f, 1.f})
        for (float z : {-1.2f, 1.2f}) car.Cylinder({x, 0.4f, z}, 0.4f, 0.3f, Color::Black(), 10, Quat::Euler(0, 0, 90));
    // Every model shares this mesh and material, so a higher model count adds objects but no new
    // assets.
    auto mesh = car.Build("car");
    GameObject& ground = hw.Create("Ground");
    ground.AddComponent<MeshFilter>(Primitives::Box({120, 1, 120}, Color::Green()));
    ground.AddComponent<MeshRenderer>(mat).castShadows = false;
    for (int i = 0; i < models; ++i) {
        GameObject& go = hw.Create("Model");
        // Rows of 12, spaced 6 m apart. With 120 models, x runs from -33 to 33 and z from -30 to
        // 24.
        go.transform().SetPosition({float(i % 12) * 6.f - 33.f, 0.f, float(i / 12) * 6.f - 30.f});
        go.AddComponent<MeshFilter>(mesh);
        go.AddComponent<MeshRenderer>(mat);
    }
    for (int i = 0; i < effects; ++i) {
        GameObject& go = hw.Create("Dust");
        go.transform().SetPosition({float(i) * 3.f, 0.5f, 0.f});
        auto& ps = go.AddComponent<ParticleSystem>();
        // Looping keeps the emitters running, so the load does not die away during a long
        // measurement.
        ps.loop = true;
        ps.rateOverTime = 80.f;
        ps.simulationSpace = ParticleSystemSimulationSpace::World;
    }
}

void BM_ParticlesSimulate(benchmark::State& state) {
    td::testing::HeadlessWorld hw;
    BuildArena(hw, 0, int(state.range(0)));
    // Lets the particle systems fill before timing starts.
    hw.StepFrames(120);
    for (auto _ : state) hw.StepFrame();
    // Worked out from the effect count and rateOverTime (10 * 80 = 800), not read from the
    // systems. Change the 80 together with the rate in BuildArena.
    state.counters["particles"] = double(state.range(0) * 80);
}
BENCHMARK(BM_ParticlesSimulate)->Arg(10);

void BM_CullAndDraw(benchmark::State& state) {
    td::bench::OffscreenRig rig = td::bench::OpenOffscreen(state);
    if (!rig.renderer) return;
    auto renderer = std::move(rig.renderer);
    // Ownership moves into the world below, so this plain pointer is kept for reading the
    // counters.
    Renderer* r = renderer.get();
    {
        // The inner scope destroys the world before rig, so the window outlives everything that
        // draws into it.
        td::testing::HeadlessWorld hw;
        Screen::SetSize(1280, 720);
        hw.world().AddSystem(std::move(renderer));
        BuildArena(hw, int(state.range(0)), 6);
        hw.StepFrames(10);
        for (auto _ : state) {
            hw.StepFrame();
            // GL calls may return before the GPU is done. Waiting here charges each frame's
            // drawing to its own iteration.
            glFinish();
        }
        state.counters["drawCalls"] = r->drawCalls();
        state.counters["shadowDrawCalls"] = r->stats().shadowDrawCalls;
        // The counters are read first, while the world still holds the renderer.
        hw.world().RemoveSystem(r);
    }
}
BENCHMARK(BM_CullAndDraw)->Arg(120)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
