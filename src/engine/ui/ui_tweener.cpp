/*
 * Moves an object's position, scale, rotation, alpha or colour from one value to another over
 * time. Update advances a progress factor between 0 and 1, Shaped bends it by the easing method
 * and optional curve, and the subclass's OnUpdate blends from and to with the result. The sign of
 * amountPerDelta_ carries the direction between frames. A static Begin goes through Prepare, which
 * takes the current value as the start, then sets the end, and Launch enables the tween or jumps
 * straight to that end.
 */
#include "engine/ui/ui_tweener.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_widget.h"

namespace td {

namespace {
// Four parabolas that meet at 1, since 2.75 squared is 7.5625. The dips between the bounces reach
// 0.75, 0.9375 and 0.984375.
float BounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

// Expects f within 0 to 1, which Sample ensures; the result is not clamped.
float UITweener::Shaped(float f) const {
    float v = f;
    switch (method) {
        case Method::Linear: break;
        case Method::EaseIn: v = 1.f - std::sin(0.5f * Mathf::PI * (1.f - f)); break;
        case Method::EaseOut: v = std::sin(0.5f * Mathf::PI * f); break;
        case Method::EaseInOut: v = f - std::sin(f * 2.f * Mathf::PI) / (2.f * Mathf::PI); break;
        case Method::BounceIn: v = 1.f - BounceOut(1.f - f); break;
        case Method::BounceOut: v = BounceOut(f); break;
        // Runs past the end and settles back: f = 0.5 gives about 1.088, while 0 and 1 still map
        // to 0 and 1.
        case Method::BackOut: {
            const float s = 1.70158f;
            float t = f - 1.f;
            v = t * t * ((s + 1.f) * t + s) + 1.f;
            break;
        }
    }
    return animationCurve ? animationCurve(v) : v;
}

void UITweener::SetOnFinished(std::function<void()> fn) {
    onFinished_.clear();
    if (fn) onFinished_.push_back(std::move(fn));
}

void UITweener::AddOnFinished(std::function<void()> fn) {
    // An empty function is dropped here because calling one at the finish would throw.
    if (fn) onFinished_.push_back(std::move(fn));
}

// The beginning depends on the direction: a reverse play rewinds to factor 1, so set the direction
// first. Clearing started_ makes the next Update restart the delay as well.
void UITweener::ResetToBeginning() {
    started_ = false;
    factor_ = amountPerDelta_ < 0.f ? 1.f : 0.f;
    Sample(factor_, false);
}

// Changes only the direction and enables the tween. Factor and elapsed time stay, so a tween
// turned round halfway goes back from where it is.
void UITweener::Play(bool forward) {
    float apd = std::fabs(amountPerDelta_);
    amountPerDelta_ = forward ? apd : -apd;
    SetEnabled(true);
}

void UITweener::Sample(float factor, bool isFinished) {
    OnUpdate(Shaped(Mathf::Clamp01(factor)), isFinished);
}

void UITweener::Update() {
    if (!isActiveAndEnabled()) return;
    // Recomputed on each update so a changed duration takes effect mid-play; the sign is kept
    // because it is the direction.
    float speed = duration > 0.f ? 1.f / duration : 1000.f;
    amountPerDelta_ = amountPerDelta_ < 0.f ? -speed : speed;
    double delta = ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime;
    if (!started_) {
        // The frame a play begins shows the start; time runs from the next frame.
        delta = 0.0;
        started_ = true;
        elapsed_ = 0.0;
    } else {
        elapsed_ += delta;
    }
    double active = elapsed_ - delay;
    // During the delay the target is left untouched. The small tolerance keeps rounding in the sum
    // from costing an extra frame.
    if (active < -1e-5) return;
    // Only the part of the frame past the delay counts: with delay 0.1, delta 0.05 and elapsed
    // 0.12, the step is 0.02.
    double step = std::min(delta, std::max(0.0, active));

    factor_ += duration <= 0.f ? (amountPerDelta_ < 0.f ? -1.f : 1.f) : float(amountPerDelta_ * step);
    // Frame times summed in floats fall a hair short of the end; that still is the end.
    if (style == Style::Once) {
        if (amountPerDelta_ > 0.f && factor_ > 1.f - 1e-4f) factor_ = 1.f;
        if (amountPerDelta_ < 0.f && factor_ < 1e-4f) factor_ = 0.f;
    }
    // Wraps at either end: 1.25 becomes 0.25, and -0.25 becomes 0.75.
    if (style == Style::Loop) {
        if (factor_ > 1.f) factor_ -= std::floor(factor_);
        if (factor_ < 0.f) factor_ -= std::floor(factor_);
    } else if (style == Style::PingPong) {
        // Reflects the overshoot and turns round: 1.2 becomes 0.8 going down, and -0.2 becomes 0.2
        // going up.
        if (factor_ > 1.f) {
            factor_ = 1.f - (factor_ - std::floor(factor_));
            amountPerDelta_ = -amountPerDelta_;
        } else if (factor_ < 0.f) {
            factor_ = -factor_;
            factor_ -= std::floor(factor_);
            amountPerDelta_ = -amountPerDelta_;
        }
    }

    // The end must lie in the direction of travel; otherwise a forward play would finish on its
    // first frame, at factor 0.
    bool finished = style == Style::Once && (duration <= 0.f || factor_ >= 1.f || factor_ <= 0.f) &&
                    (factor_ >= 1.f ? amountPerDelta_ > 0.f : amountPerDelta_ < 0.f);
    if (!finished) {
        Sample(factor_, false);
        return;
    }
    factor_ = Mathf::Clamp01(factor_);
    Sample(factor_, true);
    // Switched off before the callbacks run, so one that plays this tween again leaves it enabled.
    SetEnabled(false);
    UITweener* previous = finishing;
    finishing = this;
    // A callback may replace them or replay the tween, so each runs from a copy. One callback
    // (the usual case) is copied alone: a small callable copies in place, where a copied list
    // would go to the heap at every finish.
    if (onFinished_.size() == 1) {
        const std::function<void()> fn = onFinished_.front();
        fn();
    } else if (!onFinished_.empty()) {
        const auto callbacks = onFinished_;
        for (auto& fn : callbacks) fn();
    }
    // Put back rather than cleared, in case this finish ran inside another tween's callback.
    finishing = previous;
}

// Resets timing, style and direction, but a reused component keeps its method, curve,
// ignoreTimeScale and finish callbacks.
template <typename T>
T& UITweener::Prepare(GameObject& go, float duration) {
    T* t = go.GetComponent<T>();
    if (!t) {
        t = &go.AddComponent<T>();
        t->SetEnabled(false);
    }
    t->duration = duration;
    t->delay = 0.f;
    t->style = Style::Once;
    t->amountPerDelta_ = 1.f;
    t->started_ = false;
    t->factor_ = 0.f;
    t->SetStartToCurrentValue();
    return *t;
}

namespace {
// With no duration the end value is applied at once; finish callbacks run only from Update, so
// this path calls none.
template <typename T>
T& Launch(T& t, float duration) {
    if (duration <= 0.f) {
        t.Sample(1.f, true);
        t.SetEnabled(false);
    } else {
        t.SetEnabled(true);
    }
    return t;
}
}  // namespace

// ---- position

Vector3 TweenPosition::value() const { return worldSpace ? transform().position() : transform().localPosition(); }
void TweenPosition::SetValue(const Vector3& v) {
    if (worldSpace)
        transform().SetPosition(v);
    else
        transform().SetLocalPosition(v);
}
void TweenPosition::OnUpdate(float f, bool) { SetValue(from + (to - from) * f); }
TweenPosition& TweenPosition::Begin(GameObject& go, float duration, const Vector3& pos, bool worldSpace) {
    TweenPosition* existing = go.GetComponent<TweenPosition>();
    // Set before Prepare, which reads the start value in whichever space this flag selects.
    if (existing) existing->worldSpace = worldSpace;
    TweenPosition& t = Prepare<TweenPosition>(go, duration);
    t.worldSpace = worldSpace;
    // Read again because a newly added component had the default local space when Prepare took its
    // start.
    t.from = t.value();
    t.to = pos;
    return Launch(t, duration);
}

// ---- scale

Vector3 TweenScale::value() const { return transform().localScale(); }
void TweenScale::SetValue(const Vector3& v) { transform().SetLocalScale(v); }
void TweenScale::OnUpdate(float f, bool) { SetValue(from + (to - from) * f); }
TweenScale& TweenScale::Begin(GameObject& go, float duration, const Vector3& scale) {
    TweenScale& t = Prepare<TweenScale>(go, duration);
    t.to = scale;
    return Launch(t, duration);
}

// ---- rotation

void TweenRotation::SetStartToCurrentValue() { from = transform().localEulerAngles(); }
void TweenRotation::SetEndToCurrentValue() { to = transform().localEulerAngles(); }
// Blends each angle as a plain number: 350 to 10 passes through 180, not 0.
void TweenRotation::OnUpdate(float f, bool) { transform().SetLocalEulerAngles(from + (to - from) * f); }
TweenRotation& TweenRotation::Begin(GameObject& go, float duration, const Vector3& euler) {
    TweenRotation& t = Prepare<TweenRotation>(go, duration);
    t.to = euler;
    return Launch(t, duration);
}

// ---- alpha

float TweenAlpha::value() const {
    UIWidget* w = GetComponent<UIWidget>();
    return w ? w->color.a : 1.f;
}
void TweenAlpha::SetValue(float a) {
    // Without a widget nothing is written, and value() reports 1.
    if (UIWidget* w = GetComponent<UIWidget>()) w->color.a = a;
}
void TweenAlpha::OnUpdate(float f, bool) { SetValue(from + (to - from) * f); }
TweenAlpha& TweenAlpha::Begin(GameObject& go, float duration, float alpha) {
    TweenAlpha& t = Prepare<TweenAlpha>(go, duration);
    t.to = alpha;
    return Launch(t, duration);
}

// ---- colour

Color TweenColor::value() const {
    UIWidget* w = GetComponent<UIWidget>();
    return w ? w->color : Color::White();
}
void TweenColor::SetValue(const Color& c) {
    if (UIWidget* w = GetComponent<UIWidget>()) w->color = c;
}
// Alpha is written too, so a TweenAlpha running on the same object competes with this one and the
// later write stands.
void TweenColor::OnUpdate(float f, bool) {
    SetValue({from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f,
              from.a + (to.a - from.a) * f});
}
TweenColor& TweenColor::Begin(GameObject& go, float duration, const Color& color) {
    TweenColor& t = Prepare<TweenColor>(go, duration);
    t.to = color;
    return Launch(t, duration);
}

}  // namespace td
