/*
 * Turns pointer events and values into changes on widgets: colours and scale for buttons, fill or
 * size for bars, positions for scrolled content and grid cells. Buttons derive their look from a
 * remembered resting colour and pointer flags, refreshed on events and again in LateUpdate.
 * Scrolling funnels through Drag, which moves the content and then pulls it back inside the
 * viewport; momentum left from a drag is spent in Update. A grid finishes its layout by asking an
 * enclosing scroll view to check its bounds, since the content's extent may have changed.
 */
#include "engine/ui/ui_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_sprite.h"

namespace td {


// ---- listener

UIEventListener& UIEventListener::Get(GameObject& go) {
    if (auto* l = go.GetComponent<UIEventListener>()) return *l;
    return go.AddComponent<UIEventListener>();
}

void UIEventListener::OnUIPress(bool pressed) {
    // Stored before the callback runs, so a handler that asks isPressed() sees the new state.
    pressed_ = pressed;
    if (onPress) onPress(gameObject(), pressed);
}
void UIEventListener::OnUIClick() {
    if (onClick) onClick(gameObject());
}
void UIEventListener::OnUIHover(bool over) {
    if (onHover) onHover(gameObject(), over);
}
void UIEventListener::OnUIDrag(Vector2 delta) {
    if (onDrag) onDrag(gameObject(), delta);
}

// ---- button

UIWidget* UIButton::Target() {
    if (UIWidget* w = tweenTarget.get()) return w;
    return GetComponent<UIWidget>();
}

void UIButton::Awake() {
    if (UIWidget* w = Target()) {
        // Both start equal, so the first Apply does not mistake the widget's own colour for an
        // outside change.
        default_ = written_ = w->color;
        haveDefault_ = true;
    }
    if (!normalSprite.empty()) SetNormalSprite(normalSprite);
}

void UIButton::SetNormalSprite(std::string name) {
    normalSprite = std::move(name);
    if (auto* s = dynamic_cast<UISprite*>(Target())) s->spriteName = normalSprite;
}

void UIButton::Apply() {
    UIWidget* w = Target();
    if (!w) return;
    // Someone else set the colour while we were not looking: that is the new resting colour.
    if (!haveDefault_ || !(w->color == written_)) {
        default_ = w->color;
        haveDefault_ = true;
    }
    Color c = default_;
    float scale = 1.f;
    // Disabled wins over pressed, and pressed over hovered.
    if (!isEnabled) {
        c = default_ * disabledColor;
    } else if (pressed_) {
        c = default_ * pressedTint;
        scale = pressedScale;
    } else if (hovered_) {
        // The hover tint brightens, so channels are capped: 0.95 * 1.12 = 1.064 becomes 1.
        c = {std::min(1.f, default_.r * hoverTint.r), std::min(1.f, default_.g * hoverTint.g),
             std::min(1.f, default_.b * hoverTint.b), default_.a};
        // Hover grows by half of what a press shrinks: a pressedScale of 0.94 gives 1.03.
        scale = 1.f + (1.f - pressedScale) * 0.5f;
    }
    // The tints' own alpha is dropped; only the resting alpha shows.
    c.a = default_.a;
    w->color = c;
    written_ = c;
    w->visualScale = scale;
}

void UIButton::LateUpdate() { Apply(); }

void UIButton::OnDisable() {
    pressed_ = hovered_ = false;
    if (UIWidget* w = Target()) {
        if (haveDefault_ && w->color == written_) w->color = default_;
        written_ = w->color;
        w->visualScale = 1.f;
    }
}

void UIButton::OnUIPress(bool pressed) {
    // A press on a disabled button is not recorded, while hover is, so the hover look appears as
    // soon as the button is enabled.
    pressed_ = pressed && isEnabled;
    Apply();
}

void UIButton::OnUIHover(bool over) {
    hovered_ = over;
    Apply();
}

void UIButton::OnUIClick() {
    if (!isEnabled) return;
    if (clickSound) clickSound();
    // Saved and put back at the end, so a click sent from inside a callback leaves `clicking`
    // right for the outer one.
    UIButton* previous = clicking;
    clicking = this;
    // A callback may destroy this button; the loop then stops, and what follows touches no member.
    Ref<Behaviour> self(this);
    auto callbacks = onClick;  // a callback may change the list
    for (auto& fn : callbacks) {
        if (fn) fn();
        if (!self) break;
    }
    clicking = previous;
}

// ---- slider

void UISlider::Awake() {
    if (UIWidget* fg = foregroundWidget.get()) {
        fullWidth_ = fg->width;
        fullHeight_ = fg->height;
    }
}

void UISlider::SetValue(float v) {
    // NaN differs even from itself, so storing it would make every later call count as a change.
    if (std::isnan(v)) v = 0.f;
    bool changed = v != value_;
    // Kept unclamped: going from 1.2 to 1.5 still runs onChange although the bar stays full.
    value_ = v;
    Apply();
    if (changed) {
        auto callbacks = onChange;
        for (auto& fn : callbacks)
            if (fn) fn();
    }
}

void UISlider::Apply() {
    float v = displayedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    if (UIWidget* fg = foregroundWidget.get()) {
        if (auto* s = dynamic_cast<UISprite*>(fg)) {
            s->fillAmount = v;
            s->fillDirection = vertical ? UISprite::FillDirection::Vertical : UISprite::FillDirection::Horizontal;
            s->invert = reverse;
        } else {
            // Negative means no full size is recorded yet. It must be read before scaling, as each
            // value is a share of it: 200 wide at 0.25 gives 50.
            if (fullWidth_ < 0.f) fullWidth_ = fg->width, fullHeight_ = fg->height;
            if (vertical)
                fg->height = fullHeight_ * v;
            else
                fg->width = fullWidth_ * v;
        }
    }
    if (Transform* t = thumb.get()) {
        if (UIWidget* bg = GetComponent<UIWidget>()) {
            UIRect r = bg->localRect();
            // Reversed bars measure from the far end: RightToLeft at 0.25 puts the thumb at 0.75
            // of the width.
            float f = reverse ? 1.f - v : v;
            Vector3 p = t->localPosition();
            if (vertical)
                p.y = r.y + r.height * f;
            else
                p.x = r.x + r.width * f;
            t->SetLocalPosition(p);
        }
    }
}

// ---- scroll view

Transform* UIScrollView::Content() const {
    if (Transform* t = content.get()) return t;
    return transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
}

void UIScrollView::Awake() {
    if (UIWidget* w = GetComponent<UIWidget>())
        w->clipChildren = clipping;
    else
        Debug::LogWarning("UI: scroll view '" + gameObject().name() + "' has no widget for its viewport");
}

UIRect UIScrollView::viewport() const {
    if (UIWidget* w = GetComponent<UIWidget>()) return w->localRect();
    return {};
}

UIRect UIScrollView::contentBounds() const {
    Transform* c = Content();
    if (!c) return {};
    Matrix4x4 toLocal = transform().worldToLocalMatrix();
    std::vector<UIWidget*> widgets = c->gameObject().GetComponentsInChildren<UIWidget>();
    // Inside-out extents: the first corner replaces them, and x0 > x1 afterwards means no enabled
    // widget was found.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (UIWidget* w : widgets) {
        if (!w->enabled()) continue;
        Matrix4x4 m = toLocal * w->transform().localToWorldMatrix();
        UIRect r = w->localRect();
        // All four corners are needed, because a rotated widget can have its extremes at any of
        // them.
        for (Vector2 p : {Vector2{r.x, r.y}, Vector2{r.xMax(), r.yMax()}, Vector2{r.x, r.yMax()}, Vector2{r.xMax(), r.y}}) {
            Vector4 q = m * Vector4(p.x, p.y, 0.f, 1.f);
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
    }
    if (x0 > x1) {
        Vector3 p = c->localPosition();
        return {p.x, p.y, 0.f, 0.f};
    }
    return UIRect::MinMax(x0, y0, x1, y1);
}

void UIScrollView::Drag(Vector2 delta) {
    Transform* c = Content();
    if (!c) return;
    if (movement == Movement::Horizontal) delta.y = 0.f;
    if (movement == Movement::Vertical) delta.x = 0.f;
    c->SetLocalPosition(c->localPosition() + Vector3(delta, 0.f));
    RestrictWithinBounds();
}

void UIScrollView::RestrictWithinBounds() {
    Transform* c = Content();
    if (!c) return;
    UIRect v = viewport(), b = contentBounds();
    auto shiftFor = [](float cmin, float cmax, float vmin, float vmax, bool startAtMin) {
        // Content that fits is pinned to its start, left or top. Larger content moves only to
        // close a gap: in a view 0 to 100, content at 20 to 220 shifts by -20, and at -150 to 50
        // by +50.
        if (cmax - cmin <= vmax - vmin) return startAtMin ? vmin - cmin : vmax - cmax;
        if (cmin > vmin) return vmin - cmin;
        if (cmax < vmax) return vmax - cmax;
        return 0.f;
    };
    Vector2 shift{0.f};
    if (movement != Movement::Vertical) shift.x = shiftFor(b.x, b.xMax(), v.x, v.xMax(), true);
    if (movement != Movement::Horizontal) shift.y = shiftFor(b.y, b.yMax(), v.y, v.yMax(), false);
    // An axis that was pushed back loses its momentum, so it does not keep pressing against the
    // end.
    if (shift.x != 0.f) velocity_.x = 0.f;
    if (shift.y != 0.f) velocity_.y = 0.f;
    if (shift != Vector2{0.f}) c->SetLocalPosition(c->localPosition() + Vector3(shift, 0.f));
}

void UIScrollView::ResetPosition() {
    Transform* c = Content();
    if (!c) return;
    velocity_ = {0.f, 0.f};
    UIRect v = viewport(), b = contentBounds();
    Vector2 shift{0.f};
    if (movement != Movement::Vertical) shift.x = v.x - b.x;
    // Y points up, so the start of a vertical list is its yMax.
    if (movement != Movement::Horizontal) shift.y = v.yMax() - b.yMax();
    c->SetLocalPosition(c->localPosition() + Vector3(shift, 0.f));
    RestrictWithinBounds();
}

void UIScrollView::OnUIDragStart() {
    dragging_ = true;
    velocity_ = {0.f, 0.f};
}

void UIScrollView::OnUIDrag(Vector2 delta) {
    Drag(delta);
    // The floor keeps a zero or tiny frame time from giving an infinite or huge velocity.
    float dt = std::max(Time::unscaledDeltaTime, 1.f / 240.f);
    // Averages the old velocity with this frame's to smooth jitter: 10 units in 0.02 s from rest
    // gives 250, not 500.
    velocity_ = Vec3::Lerp(Vector3(velocity_, 0.f), Vector3(delta / dt, 0.f), 0.5f);
}

// velocity_ is kept, and Update carries on with it from here.
void UIScrollView::OnUIDragEnd() { dragging_ = false; }

void UIScrollView::OnUIScroll(Vector2 notches) {
    // Wheel down (y < 0) brings up what lies below: the content moves up.
    Vector2 delta{-notches.x * scrollStep, -notches.y * scrollStep};
    if (movement == Movement::Horizontal && notches.x == 0.f) delta.x = notches.y * scrollStep;
    velocity_ = {0.f, 0.f};
    Drag(delta);
}

void UIScrollView::Update() {
    if (dragging_ || (velocity_.x == 0.f && velocity_.y == 0.f)) return;
    float dt = Time::unscaledDeltaTime;
    Drag(velocity_ * dt);
    // Exponential decay slows at the same rate at any frame rate. It never reaches zero by itself,
    // hence the cut-off below.
    velocity_ *= std::exp(-momentumDamping * dt);
    if (glm::length(velocity_) < 5.f) velocity_ = {0.f, 0.f};
}

// ---- grid

void UIGrid::Reposition() {
    // Cleared first, so onReposition can ask for another layout on a later frame.
    repositionNow = false;
    int i = 0;
    for (Transform* c : transform().children()) {
        // Skipped children do not advance i, so they leave no hole.
        if (hideInactive && !c->gameObject().activeSelf()) continue;
        int line = maxPerLine > 0 ? i / maxPerLine : 0;
        int pos = maxPerLine > 0 ? i % maxPerLine : i;
        Vector3 p = c->localPosition();
        if (arrangement == Arrangement::Horizontal)
            p.x = pos * cellWidth, p.y = -line * cellHeight;
        else
            p.x = line * cellWidth, p.y = -pos * cellHeight;
        c->SetLocalPosition(p);
        ++i;
    }
    if (auto* sv = GetComponentInParent<UIScrollView>()) sv->RestrictWithinBounds();
    if (onReposition) onReposition();
}

void UIGrid::LateUpdate() {
    if (repositionNow) Reposition();
}

}  // namespace td
