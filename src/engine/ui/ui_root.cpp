#include "engine/ui/ui_root.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/static_reset.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"

namespace td {

namespace {
std::vector<UIRoot*> gRoots;
uint64_t gEnableCounter = 0;
bool gScreenOverride = false;
Vector2 gScreen{1280.f, 720.f};
std::function<bool(UIWorldView&)> gWorldView;
TD_STATIC_RESET([] {
    gRoots.clear();
    gEnableCounter = 0;
    gScreenOverride = false;
    gWorldView = nullptr;
});
}  // namespace

Vector2 UIScreen::Size() {
    if (gScreenOverride) return gScreen;
    return {float(std::max(1, Screen::width)), float(std::max(1, Screen::height))};
}

void UIScreen::SetSize(int width, int height) {
    gScreenOverride = true;
    gScreen = {float(std::max(1, width)), float(std::max(1, height))};
}

const std::vector<UIRoot*>& UIRoot::list() { return gRoots; }

void UIRoot::SetWorldViewProvider(std::function<bool(UIWorldView&)> provider) { gWorldView = std::move(provider); }

bool UIRoot::GetWorldView(UIWorldView& out) {
    if (gWorldView) return gWorldView(out) && out.worldToScreen;
    // By default world-space UI faces the main camera.
    Camera* cam = Camera::main();
    if (!cam) return false;
    // The view is rebuilt every layout and used within that frame, while the camera lives; a bare
    // pointer keeps the callback in std::function's own storage (no allocation per frame).
    out.worldToScreen = [cam](const Vector3& w) { return cam->WorldToScreenPoint(w); };
    out.right = cam->transform().right();
    out.up = cam->transform().up();
    return true;
}

Vector2 UIRoot::size() const {
    Vector2 s = UIScreen::Size();
    if (mode == Mode::Canvas) return s / pixelsPerUnit();
    return s;
}

float UIRoot::pixelsPerUnit() const {
    if (mode != Mode::Canvas) return 1.f;
    // The scale at which the whole design fits: height-bound on wide windows, width-bound on narrow.
    const Vector2 s = UIScreen::Size();
    return std::min(s.y / std::max(1.f, virtualHeight), s.x / std::max(1.f, designWidth));
}

Vector2 UIRoot::ScreenToRoot(Vector2 pixel) const {
    if (mode != Mode::Canvas) return pixel;
    return (pixel - UIScreen::Size() * 0.5f) / pixelsPerUnit();
}

Vector2 UIRoot::RootToScreen(Vector2 point) const {
    if (mode != Mode::Canvas) return point;
    return point * pixelsPerUnit() + UIScreen::Size() * 0.5f;
}

void UIRoot::Awake() { UISystem::Get(gameObject().world()); }

void UIRoot::OnEnable() {
    enableOrder_ = ++gEnableCounter;
    if (std::find(gRoots.begin(), gRoots.end(), this) == gRoots.end()) gRoots.push_back(this);
}

void UIRoot::OnDisable() { gRoots.erase(std::remove(gRoots.begin(), gRoots.end(), this), gRoots.end()); }

void UIRoot::LateUpdate() {
    if (mode == Mode::WorldSpace)
        if (Transform* t = followTarget.get()) transform().SetPosition(t->position() + followOffset);
}

}  // namespace td
