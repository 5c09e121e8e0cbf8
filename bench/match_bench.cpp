// The match budgets, from one run: whole headless matches against real time and the share of
// their time spent inside Bullet and Detour; one match frame's cost and heap allocations once
// the pools have grown; the draw calls of a rendered menu frame and match frame.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/frame_cpu.h"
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
#include "ui/menu_battle_view.h"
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

// One drawn frame, finished (glFinish before and after, so no queued work of another frame
// counts), split into our code on the main thread and the driver's work on every thread.
struct FrameCost {
    double wallMs = 0, oursMs = 0, updateMs = 0, uiMs = 0, walkMs = 0, glMs = 0, driverMs = 0;
    void Add(const FrameCost& o) {
        wallMs += o.wallMs, oursMs += o.oursMs, updateMs += o.updateMs, uiMs += o.uiMs, walkMs += o.walkMs;
        glMs += o.glMs, driverMs += o.driverMs;
    }
    FrameCost Over(int n) const {
        FrameCost c = *this;
        const double k = n > 0 ? 1.0 / n : 0.0;
        c.wallMs *= k, c.oursMs *= k, c.updateMs *= k, c.uiMs *= k, c.walkMs *= k, c.glMs *= k, c.driverMs *= k;
        return c;
    }
};

FrameCost DrawnFrame(td::testing::HeadlessWorld& hw) {
    glFinish();
    FrameCpu::Reset();
    FrameCpu::Enable(true);
    const auto wall = std::chrono::steady_clock::now();
    const uint64_t process = FrameCpu::ProcessNanos(), thread = FrameCpu::ThreadNanos();
    hw.StepFrame();
    const uint64_t threadEnd = FrameCpu::ThreadNanos();
    glFinish();
    const uint64_t processEnd = FrameCpu::ProcessNanos();
    FrameCost c;
    c.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    FrameCpu::Enable(false);
    c.oursMs = double(threadEnd - thread) * 1e-6;
    c.uiMs = FrameCpu::Seconds(FrameCpu::UiLayout) * 1e3;
    c.walkMs = FrameCpu::Seconds(FrameCpu::SceneWalk) * 1e3;
    c.glMs = (FrameCpu::Seconds(FrameCpu::SceneGl) + FrameCpu::Seconds(FrameCpu::UiGl)) * 1e3;
    c.updateMs = std::max(0.0, c.oursMs - c.uiMs - c.walkMs - c.glMs);
    c.driverMs = std::max(0.0, double(processEnd - process) * 1e-6 - c.oursMs);
    return c;
}

void Report(benchmark::State& state, const char* prefix, const FrameCost& c) {
    const std::string p(prefix);
    state.counters[p + "_wall_ms"] = c.wallMs;
    state.counters[p + "_ours_ms"] = c.oursMs;
    state.counters[p + "_update_ms"] = c.updateMs;
    state.counters[p + "_ui_ms"] = c.uiMs;
    state.counters[p + "_walk_ms"] = c.walkMs;
    state.counters[p + "_gl_ms"] = c.glMs;
    state.counters[p + "_driver_ms"] = c.driverMs;
}

// With `worst`, every frame from the press of start on (the countdown, the first shots and
// crashes: anything met for the first time) is drawn finished and the slowest kept.
void StartMatch(td::testing::HeadlessWorld& hw, FrameCost* worst = nullptr, FrameCost* sum = nullptr,
                int* frames = nullptr, int seed = 5) {
    hw.Create("Autopilot").AddComponent<CarAutopilot>();
    hw.StepSeconds(1.0);
    Random::InitState(seed);
    hw.world().GetService<GameManager>()->menuPanel->battle->ButtonStartGame();
    // Countdown, then the pools grow in the first seconds of the fight.
    if (!worst) {
        hw.StepSeconds(8.0);
        return;
    }
    const double end = Time::time + 8.0 - 1e-6;
    while (Time::time < end) {
        const FrameCost c = DrawnFrame(hw);
        if (c.oursMs > worst->oursMs) *worst = c;
        sum->Add(c);
        ++*frames;
    }
}

void BM_MatchFrame(benchmark::State& state) {
    td::testing::HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    // The allocation test's fight: cars die and leave wrecks in these frames while the player
    // drives on (on seed 5 the player's own death ends the match, and the result screen that
    // follows is no match frame).
    StartMatch(hw, nullptr, nullptr, nullptr, 13);
    size_t allocations = 0;
    int frames = 0, allocatingFrames = 0;
    for (auto _ : state) {
        // The bench's sound backend lists every sound it is asked to play; only the game counts.
        if (RecordingAudioBackend* sounds = AudioEngine::recording()) sounds->ClearPlayed();
        td::testing::AllocationCounter counter;
        hw.StepFrame();
        allocations += counter.count();
        allocatingFrames += counter.count() > 0;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / frames : 0.0;  // budget: 0
    state.counters["allocating_frames"] = allocatingFrames;  // budget: 0 (pickup drops and wrecks included)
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

// The game scene drawn offscreen at 1280x720, every frame finished before the next: the menu's
// first frame and steady ones, the frames from the press of start into the fight, and a steady
// match frame, each split into our code (update, UI, scene walk, GL calls issued) and the driver, at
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
        // Chosen in the profile, as a player would: the game applies it when the profile wakes.
        hw.prefs().SetString("GraphicsQuality", std::string(QualityLevelName(level)));
        RenderQuality::SetCurrent(RenderQuality::For(level));
        const GameSceneData data = GameSceneData::Load();
        auto build = std::chrono::steady_clock::now();
        hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
        glFinish();
        const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - build).count();
        const FrameCost first = DrawnFrame(hw);
        // What drawing the menu takes (later still frames are copies of it).
        int menu3d = r->drawCalls();
        UISystem* ui = UISystem::Find(hw.world());
        int menuUi = ui ? ui->lastDrawCalls() : 0;
        hw.StepFrames(28);
        FrameCost menu;
        const int menuFrames = 30;
        int keptFrames = 0, wholeFrames = 0, partFrames = 0;
        const int walksBefore = ui ? ui->layoutWalks() : 0, partsBefore = ui ? ui->partLayouts() : 0;
        for (int i = 0; i < menuFrames; ++i) {
            menu.Add(DrawnFrame(hw));
            keptFrames += r->stats().kept;
            wholeFrames += r->stats().overlayKept;
            partFrames += r->stats().overlayPartial;
        }
        const int menuWalks = ui ? ui->layoutWalks() - walksBefore : 0;
        const int menuParts = ui ? ui->partLayouts() - partsBefore : 0;
        FrameCost startWorst, startSum;
        int startFrames = 0;
        StartMatch(hw, &startWorst, &startSum, &startFrames);
        FrameCost match;
        int matchFrames = 0;
        double matchWorstMs = 0.0;
        for (auto _ : state) {
            const FrameCost c = DrawnFrame(hw);
            matchWorstMs = std::max(matchWorstMs, c.wallMs);
            match.Add(c);
            ++matchFrames;
        }
        state.counters["scene_build_ms"] = buildMs;  // the loading screen's last step
        state.counters["menu_first_frame_ms"] = first.wallMs;
        state.counters["menu_first_ours_ms"] = first.oursMs;  // budget: at most 50
        Report(state, "menu", menu.Over(menuFrames));  // ours: budget at most 2
        state.counters["menu_kept_frames"] = keptFrames;  // the scene copied from its kept picture
        state.counters["menu_whole_kept_frames"] = wholeFrames;  // and the UI over it too
        state.counters["menu_part_kept_frames"] = partFrames;  // the UI drawn where it changed
        state.counters["menu_layout_walks"] = menuWalks;  // the whole UI laid out anew: budget 0
        state.counters["menu_part_layouts"] = menuParts;  // only the part that changed (the pulsing frame)
        state.counters["menu_3d_draws"] = menu3d;
        state.counters["menu_ui_draws"] = menuUi;  // budget: at most 40
        Report(state, "match", match.Over(matchFrames));  // ours: budget at most 4
        state.counters["match_3d_draws"] = r->drawCalls();
        state.counters["match_shadow_draws"] = r->stats().shadowDrawCalls;
        state.counters["match_triangles"] = r->stats().triangles;
        state.counters["match_shadow_triangles"] = r->stats().shadowTriangles;
        // Of those, the closed casters', drawn with their faces turned from the light culled.
        state.counters["match_shadow_one_sided_triangles"] = r->stats().shadowOneSidedTriangles;
        state.counters["match_ui_draws"] = ui ? ui->lastDrawCalls() : 0;
        state.counters["match_worst_frame_ms"] = matchWorstMs;
        Report(state, "start", startSum.Over(startFrames));
        state.counters["start_worst_wall_ms"] = startWorst.wallMs;
        state.counters["start_worst_ours_ms"] = startWorst.oursMs;  // budget: at most 50
        state.counters["start_worst_driver_ms"] = startWorst.driverMs;
    }
}
BENCHMARK(BM_RenderedFrames)->ArgName("quality")->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
