#include "engine/input/virtual_joystick.h"

namespace td {

Vector2 VirtualJoystick::value() const {
    if (!active || radius <= 0.f) return {0.f, 0.f};
    Vector2 v = knobOffset / radius;
    float m = glm::length(v);
    return m > 1.f ? v / m : v;
}

Vector2 VirtualJoystick::RestCentre(int w, int h) {
    // Lower left, a thumb's reach in from the edges.
    float r = 0.11f * float(h);
    return {std::max(r * 1.6f, 0.16f * float(w)), r * 1.8f};
}

void VirtualJoystick::Resize(int w, int h) {
    screenW_ = w;
    screenH_ = h;
    radius = std::max(8.f, radiusFraction * float(h));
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
