// The match budgets: a whole headless match against real time, and one match frame's cost and
// heap allocations once the pools have grown.
#include <benchmark/benchmark.h>

#include <chrono>

#include "match/game_manager.h"
#include "scene/game_scene.h"
#include "scene/headless_match.h"
#include "support/allocation_counter.h"
#include "support/headless_world.h"
#include "ui/menu_panel.h"
#include "vehicles/car_autopilot.h"

namespace {

using namespace td;

void BM_HeadlessMatch(benchmark::State& state) {
    double simulated = 0.0, wall = 0.0;
    for (auto _ : state) {
        td::testing::HeadlessWorld hw;
        const GameSceneData data = GameSceneData::Load();
        hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
        MatchRunOptions options;
        options.seed = 11;
        options.printLines = false;
        auto start = std::chrono::steady_clock::now();
        std::vector<MatchRecord> records = PlayHeadlessMatches(hw.world(), options);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const MatchRecord& r : records) simulated += r.simulatedSeconds;
    }
    state.counters["speed_ratio"] = wall > 0.0 ? simulated / wall : 0.0;  // budget: at least 100
}
BENCHMARK(BM_HeadlessMatch)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MatchFrame(benchmark::State& state) {
    td::testing::HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.Create("Autopilot").AddComponent<CarAutopilot>();
    hw.StepSeconds(1.0);
    Random::InitState(5);
    GameManager::Instance->menuPanel->ButtonStartGame();
    hw.StepSeconds(8.0);  // countdown, then the pools grow in the first seconds of the fight
    size_t allocations = 0;
    int frames = 0;
    for (auto _ : state) {
        td::testing::AllocationCounter counter;
        hw.StepFrame();
        allocations += counter.count();
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / frames : 0.0;  // budget: 0
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();
