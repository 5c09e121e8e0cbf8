// How long the window loop lets a frame take: the frame-rate cap (the game's setting), lower caps
// while the window is hidden or unfocused, and a CPU budget once the player has left a screen
// that allows it (the menu) alone for a while, so an idle menu drawn by a software GL driver
// does not keep several cores busy.
#pragma once

namespace td {

struct FramePacing {
    // Frames per second at most; 0: no cap. With vsync on, the swap also waits for the display.
    int cap = 60;
    bool vsync = true;
    int unfocusedCap = 15;  // another window has the keys
    int hiddenCap = 4;      // minimised or hidden: nothing to see, events still handled
    // Share of one core (process time of every thread: a software GL driver draws on several)
    // the idle screen may use, and after how many seconds without input it counts as idle.
    double idleCores = 0.8;
    double idleAfter = 5.0;
};

// What the loop knows about the frame that has just been drawn.
struct FrameFacts {
    bool hidden = false;
    bool focused = true;
    bool idleAllowed = false;     // the game says this screen may idle (no match running)
    double secondsSinceInput = 0.0;
    double cpuSeconds = 0.0;      // process CPU time the frame took, all threads
    bool vsyncOn = false;         // the swap waits for the display, which then sets the pace
};

// The shortest wall time, from its start, the frame should take before the next begins.
double MinimumFrameSeconds(const FramePacing& pacing, const FrameFacts& frame);

}  // namespace td
