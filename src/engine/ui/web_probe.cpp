// What the page's browser test may ask the running game, in the browser build only: where a
// button is on screen (so a test taps it as a player would) and how the player steers (the
// profile's probes are in engine/app/web_profile_probe.cpp). Reads, never changes, anything.
#include <emscripten.h>

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

using namespace td;

namespace {
bool IsWithin(const Transform& t, const Transform& of) {
    for (const Transform* p = &t; p; p = p->parent())
        if (p == &of) return true;
    return false;
}
}  // namespace

// The active button called `name` that a tap at its centre would reach: its rectangle in canvas
// pixels from the top left, as the page counts them (x, y, width, height), into `out`. 0 when
// there is none or something covers it.
extern "C" EMSCRIPTEN_KEEPALIVE int td_probe_button(const char* name, float* out) {
    World* world = World::Current();
    UISystem* ui = world ? UISystem::Find(*world) : nullptr;
    if (!ui) return 0;
    ui->Layout();
    for (const UINode& n : ui->nodes()) {
        if (n.world || !n.widget || n.widget->gameObject().name() != name) continue;
        UIButton* button = n.widget->gameObject().GetComponent<UIButton>();
        if (!button || !button->isActiveAndEnabled() || n.alpha <= 0.01f) continue;
        const UIRect local = n.widget->localRect();
        const Vector2 a = n.ToScreen({local.x, local.y}), b = n.ToScreen({local.xMax(), local.yMax()});
        const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const float w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
        const Transform& own = n.widget->transform();
        UIWidget* hit = ui->HitTest({x0 + w / 2.f, y0 + h / 2.f});
        if (!hit || !IsWithin(hit->transform(), own)) continue;
        // The UI counts pixels upwards from the bottom edge.
        out[0] = x0, out[1] = UIScreen::Size().y - (y0 + h), out[2] = w, out[3] = h;
        return 1;
    }
    return 0;
}

// The steering the player gives now (keys, stick and the on-screen joystick), as a screen
// direction: x right, y up, length 0 … 1.
extern "C" EMSCRIPTEN_KEEPALIVE void td_probe_steer(float* out) {
    const Vector2 steer = Input::GetScreenSteer();
    out[0] = steer.x, out[1] = steer.y;
}
