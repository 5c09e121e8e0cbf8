// What the game may change of the window it draws in: fullscreen, and where the window sits
// (vsync and the frame-rate cap go through the loop's pacing, read every frame). The window installs itself as the current one while it is open; tests install a fake.
// Headless runs and pictures have none, and settings then only remember what was chosen.
#pragma once

#include <functional>
#include <vector>

namespace td {

struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

class DisplayControl {
public:
    virtual ~DisplayControl() = default;
    virtual bool fullscreen() const = 0;
    // Borderless over the whole desktop, or back to the window it was.
    virtual void SetFullscreen(bool on) = 0;
    // The window's place and size as last seen while it was a window (not fullscreen).
    virtual WindowPlacement placement() const = 0;

    static DisplayControl* Current();
    static void SetCurrent(DisplayControl* control);
    // Told whenever fullscreen flips, from a key (F11, Alt+Enter) as from the game.
    static void SetFullscreenHandler(std::function<void(bool)> handler);
    static void NotifyFullscreen(bool on);
};

// Where a window asked for at `wanted` opens among `screens` (their usable areas): at least
// kMinShown pixels across and down stay on one screen, and no side is larger than that screen.
// A place on no screen at all is centred on the first.
WindowPlacement FitToScreens(WindowPlacement wanted, const std::vector<WindowPlacement>& screens);
constexpr int kMinShown = 120;

}  // namespace td
