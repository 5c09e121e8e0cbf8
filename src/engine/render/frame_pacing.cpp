#include "engine/render/frame_pacing.h"

#include <algorithm>

namespace td {

double MinimumFrameSeconds(const FramePacing& p, const FrameFacts& f) {
    int cap = std::max(p.cap, 0);
    auto lower = [&cap](int other) {
        if (other > 0) cap = cap > 0 ? std::min(cap, other) : other;
    };
    if (f.hidden)
        lower(p.hiddenCap);
    else if (!f.focused)
        lower(p.unfocusedCap);
    double seconds = cap > 0 ? 1.0 / double(cap) : 0.0;
    // Under vsync the limiter stays a little short of the cap, so it never makes a frame miss
    // the display's beat; in the background it holds its full value.
    if (f.vsyncOn && f.focused && !f.hidden) seconds *= 0.9;
    // Idle or in the background: the frame's CPU time spread so the process stays within the
    // budget, whatever the window's size makes a frame cost.
    const bool idle = f.idleAllowed && f.secondsSinceInput >= p.idleAfter;
    if ((idle || !f.focused || f.hidden) && p.idleCores > 0.0)
        seconds = std::max(seconds, f.cpuSeconds / p.idleCores);
    return std::min(seconds, 1.0);  // events are still looked at every second
}

}  // namespace td
