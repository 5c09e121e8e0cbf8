// Memory across many headless matches in one game scene: resident memory and live heap after
// 10 matches and after 200. Budget: under 2 MiB of growth from match 10 to match 200, so nothing
// (pools, logs, event lists, caches, routines) grows with the number of matches played.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "scene/game_scene.h"
#include "scene/headless_match.h"
#include "support/headless_world.h"

namespace {

using namespace td;

double RssMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

double HeapMiB() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

void BM_MemorySoak(benchmark::State& state) {
    const int total = int(state.range(0));
    double rss10 = 0, rssEnd = 0, heap10 = 0, heapEnd = 0;
    for (auto _ : state) {
        td::testing::HeadlessWorld hw;
        const GameSceneData data = GameSceneData::Load();
        hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
        MatchRunOptions options;
        options.printLines = false;
        options.matches = 10;
        options.seed = 1;
        PlayHeadlessMatches(hw.world(), options);
        malloc_trim(0);
        rss10 = RssMiB();
        heap10 = HeapMiB();
        options.matches = total - 10;
        options.seed = 11;
        PlayHeadlessMatches(hw.world(), options);
        malloc_trim(0);
        rssEnd = RssMiB();
        heapEnd = HeapMiB();
    }
    state.counters["rss_after_10_mib"] = rss10;
    state.counters["rss_after_all_mib"] = rssEnd;
    state.counters["rss_growth_kib"] = (rssEnd - rss10) * 1024.0;    // budget: under 2048
    state.counters["heap_growth_kib"] = (heapEnd - heap10) * 1024.0;  // budget: under 2048
}
BENCHMARK(BM_MemorySoak)->Arg(200)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
