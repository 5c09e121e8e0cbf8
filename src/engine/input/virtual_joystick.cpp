#include "engine/input/virtual_joystick.h"

#include <algorithm>

namespace td {

Vector2 VirtualJoystick::value() const {
    if (!active || radius <= 0.f) return {0.f, 0.f};
    Vector2 v = knobOffset / radius;
    float m = glm::length(v);
    return m > 1.f ? v / m : v;
}

namespace {
// The height the 1280x720 design takes on this screen: the whole height on windows at least
// 16:9, less on narrower ones (a portrait window would otherwise get a stick half its width).
float DesignHeight(int w, int h) { return std::min(float(h), float(w) * 9.f / 16.f); }
}  // namespace

Vector2 VirtualJoystick::RestCentre(int w, int h) {
    // Lower left, a thumb's reach in from the edges.
    float r = 0.11f * DesignHeight(w, h);
    return {std::max(r * 1.6f, 0.16f * float(w)), r * 1.8f};
}

void VirtualJoystick::Resize(int w, int h) {
    screenW_ = w;
    screenH_ = h;
    radius = std::max(8.f, radiusFraction * DesignHeight(w, h));
    if (!active) centre = RestCentre(w, h);
}

bool VirtualJoystick::Press(int64_t id, Vector2 p, int screenWidth) {
    if (!enabled || active) return false;
    if (p.x >= zoneWidthFraction * float(screenWidth)) return false;
    active = true;
    pointerId = id;
    centre = p;
    knobOffset = {0.f, 0.f};
    return true;
}

void VirtualJoystick::Drag(int64_t id, Vector2 p) {
    if (!active || id != pointerId) return;
    Vector2 d = p - centre;
    float m = glm::length(d);
    knobOffset = (m > radius && m > 0.f) ? d * (radius / m) : d;
}

void VirtualJoystick::Release(int64_t id) {
    if (active && id == pointerId) Cancel();
}

void VirtualJoystick::Cancel() {
    active = false;
    knobOffset = {0.f, 0.f};
    centre = RestCentre(screenW_, screenH_);
}

}  // namespace td
