/*
 * Places an object at a fraction of a rectangle found by walking up its ancestors. TargetRect
 * expresses that rectangle in the parent's units, and Apply turns it into a local position, a
 * stretched widget size if asked, and the onApplied call. Enabling registers the anchor with its
 * world's UISystem, and disabling takes it out.
 */
#include "engine/ui/ui_anchor.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_widget.h"

namespace td {

namespace {
// Offsets through plain objects are summed by position only: the panels that anchor are laid
// out unscaled, and a pop-in tween's scale at the moment of a resize must not bake in.
Vector2 LocalXY(const Transform& t) { return {t.localPosition().x, t.localPosition().y}; }
}  // namespace

UIRect UIAnchor::TargetRect() const {
    const Transform* parent = transform().parent();
    if (!parent) return {};
    Vector2 through{0.f};  // the parent's origin in the target's units
    for (const Transform* t = parent; t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        const UIRoot* root = go.GetComponent<UIRoot>();
        const UIWidget* widget = go.GetComponent<UIWidget>();
        if (root || (relativeTo == Relative::Parent && widget)) {
            UIRect r;
            if (root) {
                const Vector2 s = root->size();
                r = root->mode == UIRoot::Mode::ScreenPixels ? UIRect{0.f, 0.f, s.x, s.y}
                                                             : UIRect{-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
            } else {
                r = widget->localRect();
            }
            // The rectangle is in the found ancestor's units, so the offsets of the objects in
            // between are taken off. A centred canvas 1280 wide starts at x = -640; under a plain
            // parent at x = 100 that edge becomes -740.
            r.x -= through.x;
            r.y -= through.y;
            return r;
        }
        through += LocalXY(*t);
    }
    return {};
}

void UIAnchor::Apply() {
    const UIRect r = TargetRect();
    // Empty on both axes means no usable target: the object stays where it is and onApplied is not
    // called.
    if (r.width <= 0.f && r.height <= 0.f) return;
    const Vector2 at{r.x + r.width * point.x + offset.x, r.y + r.height * point.y + offset.y};
    Transform& t = transform();
    t.SetLocalPosition({at.x, at.y, t.localPosition().z});
    if (stretchWidth || stretchHeight)
        if (UIWidget* w = GetComponent<UIWidget>()) {
            // A width of 1000 less an inset of 40 gives 960, or 800 under a maxSize of 800.
            auto fit = [](float room, float limit) { return limit > 0.f ? std::min(room, limit) : room; };
            if (stretchWidth) w->width = fit(std::max(0.f, r.width - inset.x), maxSize.x);
            if (stretchHeight) w->height = fit(std::max(0.f, r.height - inset.y), maxSize.y);
        }
    if (onApplied) onApplied({r.width, r.height});
}

void UIAnchor::OnEnable() { UISystem::Get(gameObject().world()).AddAnchor(*this); }

void UIAnchor::OnDisable() {
    if (UISystem* s = UISystem::Find(gameObject().world())) s->RemoveAnchor(*this);
}

}  // namespace td
