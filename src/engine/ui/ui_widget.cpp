/*
 * Works out how a widget fades, whether it can take the pointer and whether its quads are out of
 * date, and turns local rectangles into screen quads. Fading is computed on demand by walking up
 * the parents to the root. The change test compares live fields with the record RememberFill
 * stored, and both hand the subclass's own fields to its hooks. Rectangles go through the general
 * quad path, which projects the corners and drops what lies outside the clip.
 */
#include "engine/ui/ui_widget.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"

namespace td {

UIRoot* UIWidget::root() const { return GetComponentInParent<UIRoot>(); }

float UIWidget::finalAlpha() const {
    // The same rule as the layout: each ancestor's first active widget fades what lies below it.
    float a = color.a;
    // A widget on the root's own object inherits nothing, whatever the root itself is parented to.
    if (gameObject().GetComponent<UIRoot>()) return a;
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        for (auto& c : go.components()) {
            auto* w = dynamic_cast<const UIWidget*>(c.get());
            if (w && w->isActiveAndEnabled()) {
                a *= w->color.a;
                break;
            }
        }
        // Checked after the multiplication, so a widget on the root object still fades its
        // descendants, but nothing above the root does.
        if (go.GetComponent<UIRoot>()) break;
    }
    return a;
}

bool UIWidget::FillChanged() const {
    const FillRecord& f = fill_;
    return f.width != width || f.height != height || f.pivot != pivot || !(f.color == color) || FillInputsChanged();
}

void UIWidget::RememberFill() {
    fill_.width = width;
    fill_.height = height;
    fill_.pivot = pivot;
    fill_.color = color;
    RememberFillInputs();
}

bool UIWidget::IsHitTarget() const {
    if (raycastTarget) return true;
    for (auto& c : gameObject().components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        // A disabled handler does not make its widget a target, so switching the behaviour off
        // lets the pointer through unless raycastTarget is set.
        if (b && b->enabled() && dynamic_cast<UIEventReceiver*>(c.get())) return true;
    }
    return false;
}

void UIGeometry::AddQuad(const UITexturePage* page, const Vector2 local[4], const Vector2 uv[4], Color color,
                         UIChannel channel) {
    Vector2 p[4];
    // The box starts inside out, so the first corner sets all four sides.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 4; ++i) {
        p[i] = node_.ToScreen(local[i]);
        x0 = std::min(x0, p[i].x), y0 = std::min(y0, p[i].y), x1 = std::max(x1, p[i].x), y1 = std::max(y1, p[i].y);
    }
    if (node_.clipped) {
        const UIRect& c = node_.clip;
        // Tests the bounding box of the projected corners. A rotated quad may pass although it
        // misses the clip, so the clip rectangle still travels with it to the draw list.
        if (x1 < c.x || y1 < c.y || x0 > c.xMax() || y0 > c.yMax()) return;
    }
    list_.AddQuad(page, p, uv, color, channel, node_.clipped, node_.clip);
}

void UIGeometry::AddRect(const UITexturePage* page, float x0, float y0, float x1, float y1, float u0, float v0,
                         float u1, float v1, Color color, UIChannel channel) {
    if (x1 <= x0 || y1 <= y0) return;
    const Vector2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Local y grows upward while v0 is the top of the image, so the two bottom corners take v1.
    const Vector2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    AddQuad(page, local, uv, color, channel);
}

float UIGeometry::pixelsPerUnit() const { return node_.pixelsPerUnit; }

Color UIGeometry::Final(Color c) const {
    // Adds the ancestors' fade to the alpha. AddQuad passes colours on as given, so a widget has
    // to call this itself.
    return {c.r, c.g, c.b, c.a * node_.parentAlpha};
}

}  // namespace td
