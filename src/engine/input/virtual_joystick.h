// The on-screen stick for touch steering. It floats: a press on the left part of the screen puts
// the base under the finger, dragging moves the knob up to `radius` away. The UI draws it from
// this state; Input owns and feeds it.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace td {

struct VirtualJoystick {
    // Off while the HUD hides the stick (menus, countdown): presses pass through to the game.
    bool enabled = true;
    // Presses with x below this fraction of the screen width grab the stick.
    float zoneWidthFraction = 0.5f;
    // Knob travel as a fraction of the design's height on screen (the window's height unless it
    // is narrower than 16:9), so pixels follow the window size.
    float radiusFraction = 0.11f;

    // Live state, in screen pixels (origin bottom-left, y up).
    bool active = false;
    int64_t pointerId = 0;          // the touch finger (or the mouse) holding the stick
    Vector2 centre{0.f, 0.f};       // where the base is drawn; the rest spot while idle
    Vector2 knobOffset{0.f, 0.f};   // from the centre, at most `radius` long
    float radius = 80.f;

    // Knob offset over radius: a screen direction, length 0 … 1.
    Vector2 value() const;

    // Where the idle stick rests, for a screen of w × h pixels.
    static Vector2 RestCentre(int w, int h);

    // Screen size changed: radius and the idle spot follow.
    void Resize(int w, int h);
    // A press at `p` by `id`; returns true when it took the stick.
    bool Press(int64_t id, Vector2 p, int screenWidth);
    void Drag(int64_t id, Vector2 p);
    // A release (or a cancel) by `id`; the stick recentres.
    void Release(int64_t id);
    void Cancel();

private:
    int screenW_ = 0, screenH_ = 0;
};

}  // namespace td
