// Interactive pieces: press/click listeners, buttons, sliders (bars), scroll views and grids.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/service_ref.h"
#include "engine/ui/ui_widget.h"

namespace td {

class GameObject;
class UISprite;

// Callbacks for the pointer events that reach an object (it needs a widget to be hit).
class UIEventListener : public Behaviour, public UIEventReceiver {
public:
    // The object's listener, added when missing.
    static UIEventListener& Get(GameObject& go);

    std::function<void(GameObject&, bool pressed)> onPress;
    std::function<void(GameObject&)> onClick;
    std::function<void(GameObject&, bool over)> onHover;
    std::function<void(GameObject&, Vector2 delta)> onDrag;

    bool isPressed() const { return pressed_; }

    void OnUIPress(bool pressed) override;
    void OnUIClick() override;
    void OnUIHover(bool over) override;
    void OnUIDrag(Vector2 delta) override;
    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

// A click target that tints (and squashes) its widget while hovered or pressed.
class UIButton : public Behaviour, public UIEventReceiver {
public:
    std::vector<std::function<void()>> onClick;
    // The widget that shows the state; the widget on this object when empty.
    Ref<UIWidget> tweenTarget;
    // When set, a UISprite target shows this sprite.
    std::string normalSprite;
    Color hoverTint{1.12f, 1.12f, 1.12f, 1.f};
    Color pressedTint{0.78f, 0.78f, 0.82f, 1.f};
    Color disabledColor{0.5f, 0.5f, 0.55f, 1.f};
    float pressedScale = 0.94f;
    // A disabled button ignores clicks and shows disabledColor.
    bool isEnabled = true;
    // False: the keys and pads pass over it (an empty slot); the pointer still presses it.
    bool focusable = true;

    // The button whose click callbacks are running, so a callback shared by several buttons can
    // tell which one was clicked; nullptr outside them (each world has its own).
    static inline ServiceRef<UIButton> clicking;
    // Runs before the callbacks of every click of an enabled button, however it was pressed: the
    // game sets it to play its click sound. Each world has its own.
    struct ClickSoundKey;
    static inline WorldValue<std::function<void()>, ClickSoundKey> clickSound;

    void SetNormalSprite(std::string name);
    void AddOnClick(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    bool isPressed() const { return pressed_; }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnUIPress(bool pressed) override;
    void OnUIClick() override;
    void OnUIHover(bool over) override;

private:
    UIWidget* Target();
    void Apply();
    bool pressed_ = false, hovered_ = false, haveDefault_ = false;
    Color default_ = Color::White(), written_ = Color::White();
};

// A bar: the foreground shows `value` clamped to 0 … 1 (above 1 reads full, below 0 empty).
class UISlider : public Behaviour {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<UIWidget> foregroundWidget;
    Ref<Transform> thumb;  // optional knob moved along the bar (the widget on this object)
    Direction direction = Direction::LeftToRight;
    std::vector<std::function<void()>> onChange;

    float value() const { return value_; }
    float displayedValue() const { return Mathf::Clamp01(value_); }
    void SetValue(float v);

    void Awake() override;
    void Start() override { Apply(); }

private:
    void Apply();
    float value_ = 1.f;
    float fullWidth_ = -1.f, fullHeight_ = -1.f;
};

// Drags its content inside its widget's rectangle, clips it there, and stops at the ends.
class UIScrollView : public Behaviour, public UIEventReceiver {
public:
    enum class Movement { Horizontal, Vertical, Unrestricted };

    Movement movement = Movement::Vertical;
    // What moves; the first child when empty.
    Ref<Transform> content;
    bool clipping = true;
    float momentumDamping = 5.f;  // per second

    // Rectangle of the view and of the content's widgets, in this object's local units.
    UIRect viewport() const;
    UIRect contentBounds() const;
    // Moves the content by a local delta (restricted to the movement axes), then keeps it in bounds.
    void Drag(Vector2 delta);
    // Puts the content back inside: never past its start or its end.
    void RestrictWithinBounds();
    // Back to the start (top for vertical, left for horizontal).
    void ResetPosition();
    bool isDragging() const { return dragging_; }

    bool WantsDrag() const override { return true; }
    void OnUIDragStart() override;
    void OnUIDrag(Vector2 delta) override;
    void OnUIDragEnd() override;
    // Wheel up shows what lies above (or to the left); a vertical wheel also moves a
    // horizontal view.
    void OnUIScroll(Vector2 notches) override;
    // Local units one notch moves the content.
    float scrollStep = 80.f;

    void Awake() override;
    void Start() override { RestrictWithinBounds(); }
    void Update() override;

private:
    Transform* Content() const;
    bool dragging_ = false;
    Vector2 velocity_{0.f};
};

// Lays its active children out in rows of `maxPerLine` (or columns with Vertical arrangement),
// starting at its origin, going right and down.
class UIGrid : public Behaviour {
public:
    enum class Arrangement { Horizontal, Vertical };

    Arrangement arrangement = Arrangement::Horizontal;
    int maxPerLine = 0;  // 0: a single line
    float cellWidth = 200.f, cellHeight = 200.f;
    bool hideInactive = true;
    bool repositionNow = false;  // set to lay out on the next frame
    std::function<void()> onReposition;

    void Reposition();
    void Start() override { Reposition(); }
    void LateUpdate() override;
};

}  // namespace td
