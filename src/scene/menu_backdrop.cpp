#include "scene/menu_backdrop.h"

#include "engine/physics/layer_mask.h"
#include "engine/render/camera.h"
#include "engine/render/render_quality.h"

namespace td {

uint32_t MenuBackdrop::MaskFor(uint32_t full, int detail) {
    uint32_t mask = full;
    auto drop = [&](const char* layer) {
        const int l = LayerMask::NameToLayer(layer);
        if (l >= 0 && l < 32) mask &= ~(1u << l);
    };
    // What a match leaves lying about (pickups stay on their spawn points across matches, a
    // blast may still be fading) is the match's, not the menu's.
    for (const char* layer : {"Pickup", "Effect", "Bullet"}) drop(layer);
    if (detail <= 1) drop("CrashItem");
    if (detail <= 0) drop("StaticObstacle");
    return mask;
}

void MenuBackdrop::Start() {
    if (Camera* c = camera.get()) full_ = c->cullingMask;
}

void MenuBackdrop::LateUpdate() {
    Camera* c = camera.get();
    if (!c) return;
    const uint32_t mask = inMenu ? MaskFor(full_, RenderQuality::Current().backdropDetail) : full_;
    if (c->cullingMask != mask) c->cullingMask = mask;
}

}  // namespace td
