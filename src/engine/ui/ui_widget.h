// The base of everything the UI draws or hits: a rectangle of `width` × `height` around the
// object's origin at `pivot`, with a depth among its siblings and a colour whose alpha multiplies
// into everything below it in the hierarchy. A bare UIWidget draws nothing: it groups, fades and,
// with raycastTarget, blocks the pointer.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_types.h"

namespace td {

class UIRoot;
struct UISpriteData;
struct UINode;

// Pointer events. Any behaviour on a widget's object may implement these; the hit widget's
// object receives them.
class UIEventReceiver {
public:
    virtual ~UIEventReceiver() = default;
    virtual void OnUIPress(bool /*pressed*/) {}
    virtual void OnUIClick() {}
    virtual void OnUIHover(bool /*over*/) {}
    virtual void OnUIDragStart() {}
    // Movement since the last call, in the receiver's own local units.
    virtual void OnUIDrag(Vector2 /*delta*/) {}
    virtual void OnUIDragEnd() {}
    // The wheel (or a two-finger touchpad swipe) over the receiver, in notches: y > 0 up.
    virtual void OnUIScroll(Vector2 /*notches*/) {}
    // Scroll views say yes: a drag that starts on anything inside them becomes theirs.
    virtual bool WantsDrag() const { return false; }
};

// Where a widget puts its quads; local units in, screen pixels out.
class UIGeometry {
public:
    UIGeometry(const UINode& node, UIDrawList& list) : node_(node), list_(list) {}
    // Axis-aligned local rectangle [x0,x1]×[y0,y1]; uv v0 is the top of the image.
    void AddRect(const UITexturePage* page, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                 float v1, Color color, UIChannel channel = UIChannel::Rgba);
    void AddQuad(const UITexturePage* page, const Vector2 local[4], const Vector2 uv[4], Color color,
                 UIChannel channel = UIChannel::Rgba);
    // Screen pixels per local unit, for crisp text.
    float pixelsPerUnit() const;
    // The widget colour with the inherited alpha applied.
    Color Final(Color c) const;

private:
    const UINode& node_;
    UIDrawList& list_;
};

class UIWidget : public Behaviour {
public:
    float width = 100.f, height = 100.f;
    Vector2 pivot{0.5f, 0.5f};  // (0,0) bottom-left … (1,1) top-right
    int depth = 0;
    Color color = Color::White();
    // Takes the pointer even without a handler (modal backgrounds, blockers).
    bool raycastTarget = false;
    // Extra scale for drawing and hits only (buttons squash when pressed); children follow.
    float visualScale = 1.f;
    // Children are cut to this widget's rectangle (scroll views).
    bool clipChildren = false;
    // A shade over the whole screen: while it shows, world-space UI (bars over cars) is hidden.
    bool hidesWorldSpace = false;

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    void SetDimensions(float w, float h) {
        width = w;
        height = h;
    }
    // The rectangle in the object's local units.
    UIRect localRect() const { return {-pivot.x * width, -pivot.y * height, width, height}; }

    // Alpha times every ancestor widget's alpha up to the root (worked out when asked: the
    // layout only runs when something draws or hits the UI).
    float finalAlpha() const;
    // The root this widget belongs to (nearest ancestor with a UIRoot), or nullptr.
    UIRoot* root() const;
    // Whether the pointer may hit this widget (raycastTarget, or a handler on the object).
    bool IsHitTarget() const;

    virtual void OnFill(UIGeometry& /*geometry*/) {}
    // Hook for widgets whose size follows their content (labels), run before layout.
    virtual void UpdateLayout(float /*pixelsPerUnit*/) {}

protected:
    // The UI keeps a widget's quads from one frame to the next while nothing OnFill reads has
    // changed. A widget that draws says whether its own drawn fields differ from those it last
    // filled with, and remembers them after a fill (the base covers size, pivot and colour).
    virtual bool FillInputsChanged() const { return false; }
    virtual void RememberFillInputs() {}
    // Whether UpdateLayout would work anything out anew (a label's text or box changed).
    virtual bool LayoutInputsChanged() const { return false; }

private:
    friend class UISystem;
    // What the UI system knows of this widget's last fill.
    struct FillRecord {
        bool valid = false;
        uint64_t listSerial = 0;  // the draw list its quads are in
        uint64_t viewSerial = 0;  // world-space: the camera they were projected with
        uint32_t firstQuad = 0, quadCount = 0;
        // Where it was drawn (the node's mapping, alphas and clip)...
        Matrix4x4 toScreen{1.f}, inAnchor{1.f};
        Vector3 anchor{0.f}, right{0.f}, up{0.f};
        float parentAlpha = 0.f, alpha = 0.f, pixelsPerUnit = 0.f;
        bool world = false, clipped = false;
        UIRect clip;
        // ...and what of the widget itself.
        float width = 0.f, height = 0.f;
        Vector2 pivot{0.f};
        Color color;
    };
    FillRecord fill_;
    bool FillChanged() const;
    void RememberFill();
};

}  // namespace td
