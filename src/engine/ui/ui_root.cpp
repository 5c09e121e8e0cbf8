#include "engine/ui/ui_root.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/static_reset.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"

namespace td {

namespace {
// Each world's enabled roots and the view its world-space UI faces; they go with the world.
struct WorldRoots {
    std::vector<UIRoot*> roots;
    std::function<bool(UIWorldView&)> worldView;
};
const WorldRoots* CurrentRoots() {
    World* w = World::Current();
    return w ? w->FindLocal<WorldRoots>() : nullptr;
}

uint64_t gEnableCounter = 0;
bool gScreenOverride = false;
Vector2 gScreen{1280.f, 720.f};
TD_STATIC_RESET([] {
    gEnableCounter = 0;
    gScreenOverride = false;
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

const std::vector<UIRoot*>& UIRoot::list() {
    static const std::vector<UIRoot*> none;
    const WorldRoots* r = CurrentRoots();
    return r ? r->roots : none;
}

void UIRoot::SetWorldViewProvider(std::function<bool(UIWorldView&)> provider) {
    if (World* w = World::Current()) w->Local<WorldRoots>().worldView = std::move(provider);
}

bool UIRoot::GetWorldView(UIWorldView& out) {
    if (const WorldRoots* r = CurrentRoots(); r && r->worldView) return r->worldView(out) && out.worldToScreen;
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
    auto& roots = gameObject().world().Local<WorldRoots>().roots;
    if (std::find(roots.begin(), roots.end(), this) == roots.end()) roots.push_back(this);
}

void UIRoot::OnDisable() {
    auto& roots = gameObject().world().Local<WorldRoots>().roots;
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
}

void UIRoot::LateUpdate() {
    if (mode == Mode::WorldSpace)
        if (Transform* t = followTarget.get()) transform().SetPosition(t->position() + followOffset);
}

}  // namespace td
