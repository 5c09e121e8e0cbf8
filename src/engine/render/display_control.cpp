/*
 * Holds the window control in use and one fullscreen callback as file-level state, and works out
 * where a requested window may open. FitToScreens picks a screen by overlap, cuts the size to it,
 * then moves the window; the position limits rely on the size already being cut.
 */
#include "engine/render/display_control.h"

#include <algorithm>

#include "engine/core/static_reset.h"

namespace td {

namespace {

DisplayControl* gCurrent = nullptr;
std::function<void(bool)> gFullscreenHandler;

TD_STATIC_RESET([] { gFullscreenHandler = nullptr; });

int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

}  // namespace

DisplayControl* DisplayControl::Current() { return gCurrent; }
void DisplayControl::SetCurrent(DisplayControl* control) { gCurrent = control; }
void DisplayControl::SetFullscreenHandler(std::function<void(bool)> handler) { gFullscreenHandler = std::move(handler); }

void DisplayControl::NotifyFullscreen(bool on) {
    // With no handler set, the notice is dropped.
    if (gFullscreenHandler) gFullscreenHandler(on);
}

WindowPlacement FitToScreens(WindowPlacement w, const std::vector<WindowPlacement>& screens) {
    if (screens.empty()) return w;
    // The screen it overlaps most, else the first.
    const WindowPlacement* best = &screens.front();
    long bestArea = 0;
    for (const WindowPlacement& s : screens) {
        const long area = long(Overlap(w.x, w.x + w.width, s.x, s.x + s.width)) *
                          long(Overlap(w.y, w.y + w.height, s.y, s.y + s.height));
        // Strictly greater, so a tie keeps the earlier screen, and no overlap at all leaves the
        // first screen with bestArea 0.
        if (area > bestArea) bestArea = area, best = &s;
    }
    const WindowPlacement& s = *best;
    // Noted before the cut below, which would hide that a side was too large.
    const bool wide = w.width > s.width, tall = w.height > s.height;
    w.width = std::clamp(w.width, 1, std::max(s.width, 1));
    w.height = std::clamp(w.height, 1, std::max(s.height, 1));
    if (bestArea == 0) {
        w.x = s.x + (s.width - w.width) / 2;
        w.y = s.y + (s.height - w.height) / 2;
        return w;
    }
    // An 800 wide window on a screen spanning 0 to 1920 may have x from -680 to 1800, leaving 120
    // pixels showing at either end.
    const int showX = std::min(kMinShown, w.width), showY = std::min(kMinShown, w.height);
    w.x = std::clamp(w.x, s.x + showX - w.width, s.x + s.width - showX);
    // The title bar stays reachable: the top edge never goes above the screen.
    w.y = std::clamp(w.y, s.y, s.y + s.height - showY);
    // A side cut to the screen's fills it.
    if (wide) w.x = s.x;
    if (tall) w.y = s.y;
    return w;
}

}  // namespace td
