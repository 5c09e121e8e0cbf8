// Baseline: one frame of the engine loop over 1,000 behaviours with Update, FixedUpdate and a
// running routine each.
#include <benchmark/benchmark.h>

#include "support/headless_world.h"

namespace {

using namespace td;

struct Spinner : Behaviour {
    float angle = 0.f;
    int ticks = 0;
    void Update() override {
        // Repeat wraps the angle at 360, so it stays small however many frames the benchmark runs.
        angle = Mathf::Repeat(angle + 90.f * Time::deltaTime, 360.f);
        transform().SetLocalRotation(Quat::Euler(0.f, angle, 0.f));
    }
    void FixedUpdate() override { ++ticks; }
    Routine Blink() {
        // Never returns, so every spinner still has a live routine in each measured frame.
        for (;;) co_await WaitForSeconds(0.25f);
    }
};

void BM_FrameLoop1000Components(benchmark::State& state) {
    td::testing::HeadlessWorld hw;
    for (int i = 0; i < 1000; ++i) {
        GameObject& go = hw.Create("spinner");
        auto& s = go.AddComponent<Spinner>();
        s.StartCoroutine(s.Blink());
    }
    // Ten frames outside the timed loop keep start-up work out of the result.
    hw.StepFrames(10);
    for (auto _ : state) hw.StepFrame();
    // The 1000 must match the spawn count above for the rate to read as behaviours per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameLoop1000Components)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
