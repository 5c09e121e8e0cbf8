// The settings screens' option rows beyond the switches: volume sliders (drag or press the bar,
// or its − and + buttons), steppers (‹ value ›) and the tabs that page between groups of rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_widget.h"

namespace td {

class GameObject;
class UILabel;
class UISlider;
class UISprite;
class UIButton;

// On the bar's trough. While the pointer holds it the value follows (applied, not stored); on
// release it is stored once and the sample plays. Values are percents in steps of 5.
class OptionSlider : public Behaviour, public UIEventReceiver {
public:
    Ref<UISlider> bar;
    Ref<UILabel> valueLabel;
    float trackWidth = 200.f;  // local units, centred on this object
    std::function<int()> read;
    std::function<void(int)> preview;
    std::function<void(int)> commit;
    std::function<void()> sample;

    // Shows what `read` gives (unless the pointer is holding the bar).
    void Refresh();
    // The − and + buttons: one step, stored and sampled at once.
    void Step(int direction);
    bool held() const { return held_; }

    bool WantsDrag() const override { return true; }
    void OnUIPress(bool pressed) override;
    void OnUIDrag(Vector2 delta) override;

private:
    void Show(int percent);
    bool held_ = false;
    float dragPercent_ = 0.f;
    int shown_ = -1, previewed_ = -1;
};

// Tabs over pages of rows, and the refresh of every row from the options each frame (a key
// such as F11 may change one while the screen is open).
class OptionPages : public Behaviour {
public:
    struct Tab {
        Ref<UIButton> button;
        Ref<GameObject> page;
    };
    std::vector<Tab> tabs;
    std::vector<Ref<OptionSlider>> sliders;
    // Rows that show a value: a label and what it should read.
    struct Text {
        Ref<UILabel> label;
        std::function<std::string()> value;
    };
    std::vector<Text> texts;
    // Switch indicators: shown while the option is on.
    struct Flag {
        Ref<GameObject> on;
        std::function<bool()> value;
    };
    std::vector<Flag> flags;

    void Select(size_t index);
    size_t selected() const { return selected_; }
    void Refresh();
    void Start() override;
    void Update() override { Refresh(); }

private:
    size_t selected_ = 0;
};

// The sample each slider plays on release: an effect for the effects slider, an interface
// click for the other two.
void PlayEffectsSample(GameObject& from);
void PlayInterfaceSample(GameObject& from);

}  // namespace td
