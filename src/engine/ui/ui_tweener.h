// Tweens are components: enabling one plays it, ResetToBeginning rewinds it (and puts the target
// at its start at once), and a once-style tween switches itself off at the end and calls its
// finish callbacks, once per play.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/service_ref.h"

namespace td {

class GameObject;
class UIWidget;

class UITweener : public Behaviour {
public:
    enum class Style { Once, Loop, PingPong };
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut, BackOut };

    Style style = Style::Once;
    Method method = Method::Linear;
    // Optional shape on top of the method: maps 0 … 1 to a factor (may overshoot).
    std::function<float(float)> animationCurve;
    float delay = 0.f;
    float duration = 1.f;
    // Plays on while game time is frozen (panels shown over a paused match).
    bool ignoreTimeScale = false;
    int tweenGroup = 0;

    // The tween whose finish callbacks are running, so a callback shared by several tweens can
    // tell which one finished; nullptr outside them (each world has its own).
    static inline ServiceRef<UITweener> finishing;

    float tweenFactor() const { return factor_; }
    // +1 playing forward, -1 in reverse.
    float direction() const { return amountPerDelta_ < 0.f ? -1.f : 1.f; }

    void SetOnFinished(std::function<void()> fn);
    void AddOnFinished(std::function<void()> fn);
    void ClearOnFinished() { onFinished_.clear(); }

    void ResetToBeginning();
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    void Toggle() { Play(direction() < 0.f); }
    // Puts the target at `factor` (0 … 1 of the way) without playing.
    void Sample(float factor, bool isFinished);

    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}

    void Update() override;

protected:
    virtual void OnUpdate(float factor, bool isFinished) = 0;
    // Adds or reuses a tween of type T on `go`, ready to play from its current value.
    template <typename T>
    static T& Prepare(GameObject& go, float duration);

private:
    float Shaped(float f) const;
    float factor_ = 0.f;
    float amountPerDelta_ = 1.f;
    bool started_ = false;
    double elapsed_ = 0.0;
    std::vector<std::function<void()>> onFinished_;
};

class TweenPosition : public UITweener {
public:
    Vector3 from{0.f}, to{0.f};
    bool worldSpace = false;
    Vector3 value() const;
    void SetValue(const Vector3& v);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    static TweenPosition& Begin(GameObject& go, float duration, const Vector3& pos, bool worldSpace = false);

protected:
    void OnUpdate(float f, bool) override;
};

class TweenScale : public UITweener {
public:
    Vector3 from{1.f}, to{1.f};
    // While it runs, labels below keep the text laid out at their settled size and are drawn
    // scaled: a pop-in then lays out and rasterises nothing new at each step.
    bool scalesLaidOutText = false;
    Vector3 value() const;
    void SetValue(const Vector3& v);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    static TweenScale& Begin(GameObject& go, float duration, const Vector3& scale);

protected:
    void OnUpdate(float f, bool) override;
};

class TweenRotation : public UITweener {
public:
    Vector3 from{0.f}, to{0.f};  // local euler angles, degrees (interpolated as angles, not shortest path)
    void SetStartToCurrentValue() override;
    void SetEndToCurrentValue() override;
    static TweenRotation& Begin(GameObject& go, float duration, const Vector3& euler);

protected:
    void OnUpdate(float f, bool) override;
};

// Alpha of the widget on the same object (and so of everything under it).
class TweenAlpha : public UITweener {
public:
    float from = 1.f, to = 1.f;
    float value() const;
    void SetValue(float a);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    static TweenAlpha& Begin(GameObject& go, float duration, float alpha);

protected:
    void OnUpdate(float f, bool) override;
};

// Colour (with alpha) of the widget on the same object.
class TweenColor : public UITweener {
public:
    Color from = Color::White(), to = Color::White();
    Color value() const;
    void SetValue(const Color& c);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    static TweenColor& Begin(GameObject& go, float duration, const Color& color);

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace td
