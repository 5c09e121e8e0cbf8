// The match budgets, from one run: whole headless matches against real time and the share of
// their time spent inside Bullet and Detour; one match frame's cost and heap allocations once
// the pools have grown; the draw calls of a rendered menu frame and match frame.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>

#include "engine/core/library_time.h"
#include "engine/core/time.h"
#include "engine/render/render_quality.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"
#include "match/game_manager.h"
#include "scene/game_scene.h"
#include "scene/headless_match.h"
#include "support/allocation_counter.h"
#include "offscreen_rig.h"
#include "support/headless_world.h"
#include "ui/menu_panel.h"
#include "match/car_autopilot.h"

namespace {

using namespace td;

// Matches as `--headless --matches N --seed S` plays them. Run it pinned to one core for the
// budget figure: taskset -c 2 build/bench/match_bench --benchmark_filter=HeadlessMatch
void BM_HeadlessMatch(benchmark::State& state) {
    double simulated = 0.0, wall = 0.0, library = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        td::testing::HeadlessWorld hw;
        const GameSceneData data = GameSceneData::Load();
        hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
        MatchRunOptions options;
        options.matches = int(state.range(0));
        options.seed = 1;
        options.printLines = false;
        LibraryTime::Reset();
        LibraryTime::Enable(true);
        auto start = std::chrono::steady_clock::now();
        std::vector<MatchRecord> records = PlayHeadlessMatches(hw.world(), options);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        LibraryTime::Enable(false);
        library += LibraryTime::Seconds(LibraryTime::Bullet) + LibraryTime::Seconds(LibraryTime::Detour);
        for (const MatchRecord& r : records) {
            simulated += r.simulatedSeconds;
            frames += r.frames;
        }
    }
    state.counters["speed_ratio"] = wall > 0.0 ? simulated / wall : 0.0;            // budget: at least 300
    state.counters["bullet_detour_share"] = wall > 0.0 ? library / wall : 0.0;      // of the matches' time
    state.counters["frame_over_libraries"] = library > 0.0 ? wall / library : 0.0;  // budget: at most 2.5
    state.counters["frame_us"] = frames ? wall * 1e6 / double(frames) : 0.0;
}
BENCHMARK(BM_HeadlessMatch)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

// With `worstMs`, the slowest frame from the press of start on (the countdown, the first shots
// and crashes: anything met for the first time) is measured.
void StartMatch(td::testing::HeadlessWorld& hw, double* worstMs = nullptr) {
    hw.Create("Autopilot").AddComponent<CarAutopilot>();
    hw.StepSeconds(1.0);
    Random::InitState(5);
    GameManager::Instance->menuPanel->ButtonStartGame();
    // Countdown, then the pools grow in the first seconds of the fight.
    if (!worstMs) {
        hw.StepSeconds(8.0);
        return;
    }
    const double end = Time::time + 8.0 - 1e-6;
    while (Time::time < end) {
        auto start = std::chrono::steady_clock::now();
        hw.StepFrame();
        glFinish();
        *worstMs = std::max(*worstMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_MatchFrame(benchmark::State& state) {
    td::testing::HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    StartMatch(hw);
    size_t allocations = 0;
    int frames = 0, allocatingFrames = 0;
    for (auto _ : state) {
        td::testing::AllocationCounter counter;
        hw.StepFrame();
        allocations += counter.count();
        allocatingFrames += counter.count() > 0;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / frames : 0.0;  // budget: 0
    state.counters["allocating_frames"] = allocatingFrames;  // the arena's pickup drops, every 10 s
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);

// The menu's UI list brought up to date as a drawn frame does (layout walk and fill): kept
// (arg 0: only what changed is filled, here nothing) or filled from scratch every time (arg 1).
void BM_MenuUIList(benchmark::State& state) {
    td::testing::HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.StepFrames(30);
    UISystem* ui = UISystem::Find(hw.world());
    if (!ui) {
        state.SkipWithError("no UI");
        return;
    }
    ui->BuildDrawList();
    const bool scratch = state.range(0) != 0;
    int refilled = 0;
    for (auto _ : state) {
        if (scratch) ui->InvalidateDrawList();
        ui->BuildDrawList();
        refilled += ui->lastRefilledWidgets();
    }
    state.counters["widgets"] = double(ui->nodes().size());
    state.counters["refilled_per_build"] = double(refilled) / double(state.iterations());
}
BENCHMARK(BM_MenuUIList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The game scene drawn offscreen: the menu's first steady frame, then a frame of the fight, at
// the graphics quality of the argument (0 Low, 1 Medium, 2 High).
void BM_RenderedFrames(benchmark::State& state) {
    const QualityLevel level = QualityLevel(state.range(0));
    td::bench::OffscreenRig rig = td::bench::OpenOffscreen(state);
    if (!rig.renderer) return;
    auto renderer = std::move(rig.renderer);
    Renderer* r = renderer.get();
    {
        td::testing::HeadlessWorld hw;
        Screen::SetSize(1280, 720);
        hw.world().AddSystem(std::move(renderer));
        RenderQuality::SetCurrent(RenderQuality::For(level));
        const GameSceneData data = GameSceneData::Load();
        auto build = std::chrono::steady_clock::now();
        hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
        const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - build).count();
        auto first = std::chrono::steady_clock::now();
        hw.StepFrame();
        glFinish();
        const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
        hw.StepFrames(28);
        // A steady menu frame beside it: what the first frame would cost with nothing first-use.
        auto steady = std::chrono::steady_clock::now();
        hw.StepFrame();
        glFinish();
        const double steadyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - steady).count();
        UISystem* ui = UISystem::Find(hw.world());
        int menu3d = r->drawCalls(), menuUi = ui ? ui->lastDrawCalls() : 0;
        double startWorstMs = 0.0;
        StartMatch(hw, &startWorstMs);
        double worstMs = 0.0;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            hw.StepFrame();
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["scene_build_ms"] = buildMs;        // the loading screen's last step
        state.counters["menu_first_frame_ms"] = firstMs;  // budget: at most 50
        state.counters["menu_steady_frame_ms"] = steadyMs;
        state.counters["menu_3d_draws"] = menu3d;
        state.counters["menu_ui_draws"] = menuUi;  // budget: at most 40
        state.counters["match_3d_draws"] = r->drawCalls();
        state.counters["match_shadow_draws"] = r->stats().shadowDrawCalls;
        state.counters["match_ui_draws"] = ui ? ui->lastDrawCalls() : 0;
        state.counters["match_worst_frame_ms"] = worstMs;
        state.counters["match_start_worst_frame_ms"] = startWorstMs;  // budget: at most 50
    }
}
BENCHMARK(BM_RenderedFrames)->ArgName("quality")->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
