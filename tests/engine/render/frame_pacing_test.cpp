// The window loop's pacing: the cap, the lower caps in the background, and the CPU budget of an
// idle screen that keeps a software-drawn menu within one core whatever a frame costs.
#include <gtest/gtest.h>

#include "engine/render/frame_pacing.h"

namespace td {
namespace {

TEST(FramePacing, CapsBackgroundAndTheIdleBudget) {
    FramePacing p;  // 60, unfocused 15, hidden 4, idle 0.8 core after 5 s
    FramePacing none = p;
    none.cap = 0;
    struct Case {
        const char* what;
        FramePacing pacing;
        FrameFacts frame;
        double seconds;
    };
    auto facts = [](bool hidden, bool focused, bool idleAllowed, double sinceInput, double cpu, bool vsync = false) {
        FrameFacts f;
        f.hidden = hidden;
        f.focused = focused;
        f.idleAllowed = idleAllowed;
        f.secondsSinceInput = sinceInput;
        f.cpuSeconds = cpu;
        f.vsyncOn = vsync;
        return f;
    };
    const Case cases[] = {
        {"playing: the cap", p, facts(false, true, false, 60.0, 0.2), 1.0 / 60.0},
        {"no cap", none, facts(false, true, false, 0.0, 0.01), 0.0},
        {"menu, just touched: the cap", p, facts(false, true, true, 1.0, 0.2), 1.0 / 60.0},
        {"idle menu, costly frame: spread to 0.8 core", p, facts(false, true, true, 6.0, 0.2), 0.25},
        {"idle menu, cheap frame: the cap", p, facts(false, true, true, 6.0, 0.005), 1.0 / 60.0},
        {"unfocused", p, facts(false, false, false, 0.0, 0.01), 1.0 / 15.0},
        {"unfocused, no cap set", none, facts(false, false, false, 0.0, 0.01), 1.0 / 15.0},
        {"unfocused, costly frame", p, facts(false, false, false, 0.0, 0.16), 0.2},
        {"hidden", p, facts(true, false, true, 0.0, 0.01), 0.25},
        {"vsync sets the beat", p, facts(false, true, false, 0.0, 0.01, true), 0.9 / 60.0},
        {"a stall never waits past a second", p, facts(false, true, true, 9.0, 3.0), 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(MinimumFrameSeconds(c.pacing, c.frame), c.seconds, 1e-9) << c.what;
}

}  // namespace
}  // namespace td
