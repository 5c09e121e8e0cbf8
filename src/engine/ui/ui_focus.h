// Keyboard and gamepad play of the UI: one focused button at a time in the top-most open panel.
//
// A panel or dialog that the focus walks is marked with a UIFocusScope; the scope drawn on top
// (the last in the UI's drawing order) is the one that listens. Arrows, WASD, the d-pad and the
// left stick move the focus to the nearest button in that direction; Enter, Space and pad A press
// it; Escape, Backspace and pad B are the scope's Back; Q/E and the shoulder buttons its
// Previous/Next page. The highlight shows from the first key or pad use and hides again when the
// mouse moves or a finger touches the screen.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/ui_types.h"

namespace td {

class GameObject;
class UISprite;
class UISystem;
struct UINode;

class UIFocusScope : public Behaviour {
public:
    // Back clicks the first of these that is showing and enabled; onBack runs when none is.
    std::vector<Ref<GameObject>> backButtons;
    std::function<void()> onBack;
    // Q/E and the shoulder buttons (a panel with pages, such as the menu's views).
    std::function<void()> onPrevious, onNext;
    // Where the focus starts; when it names nothing focusable, the button nearest the middle of
    // the screen is taken. Asked again every frame until the player moves the focus himself, so
    // the start follows a page that slides in.
    std::function<GameObject*()> defaultFocus;

    // Where the focus was when another scope came on top, to come back to it. Kept only while
    // the scope stays open under the other one: a scope that opens afresh starts on its default.
    Ref<GameObject> lastFocus;
    int lastFocusOpening = -1;

    // Counts the times the scope was shown.
    int openings() const { return openings_; }
    void OnEnable() override { ++openings_; }

private:
    int openings_ = 0;
};

enum class UINavDirection { None, Up, Down, Left, Right };

// One thing the keyboard or a pad asked of the UI: a move, a press, Back or a page.
struct UINavCommand {
    UINavDirection move = UINavDirection::None;
    bool submit = false, back = false, previous = false, next = false;
    // The move repeats a direction held since an earlier frame.
    bool repeat = false;
    // How many of the queued key events are used up once this command has run.
    size_t consumes = 0;

    bool any() const { return move != UINavDirection::None || submit || back || previous || next; }
};

class UIFocusNavigator {
public:
    // Holding a direction repeats the move after kRepeatDelay, then every kRepeatPeriod.
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatPeriod = 0.13f;
    static constexpr float kStickThreshold = 0.55f;
    // The highlight's canvas draws above every panel; a message canvas that must stay readable
    // (the toast) sorts above this.
    static constexpr int kHighlightSortingOrder = 1 << 20;

    UIFocusNavigator();
    ~UIFocusNavigator();
    UIFocusNavigator(const UIFocusNavigator&) = delete;
    UIFocusNavigator& operator=(const UIFocusNavigator&) = delete;

    // One frame: reads keys and pads, moves, presses, goes back; places the highlight. Runs after
    // the pointer (a click outranks a key) and before typed text is handed out.
    void Update(UISystem& ui);

    GameObject* focused() const { return focus_.get(); }
    bool highlightShown() const { return shown_; }
    UIFocusScope* scope() const { return scope_.get(); }
    // The scope on top now (after the last layout), or nullptr.
    UIFocusScope* TopScope(const std::vector<UINode>& nodes) const;
    // Puts the focus on `go` (it must be a button of the top scope to stay there).
    void SetFocused(GameObject* go);
    // The highlight's rectangle in screen pixels, as last placed.
    const UIRect& highlightRect() const { return highlight_; }

private:
    struct Candidate {
        GameObject* go = nullptr;
        UIRect rect;         // on the screen, pixels
        Vector2 centre{0.f};
    };
    // This frame's commands in order: one per queued press, then a held direction's repeat.
    void ReadCommands(bool typing);
    static UINavCommand Interpret(const KeyEvent& e, bool typing);
    UINavDirection HeldDirection(bool typing) const;
    UINavDirection StickDirection() const;
    void Collect(const std::vector<UINode>& nodes, UIFocusScope* scope);
    const Candidate* Find(const GameObject* go) const;
    const Candidate* DefaultFor(UIFocusScope& scope) const;
    const Candidate* Neighbour(const Candidate& from, UINavDirection dir) const;
    void Press(GameObject& go, UISystem& ui);
    void Back(UIFocusScope& scope);
    void ScrollIntoView(const Candidate& c, UISystem& ui);
    void PlaceHighlight(const Candidate* c);
    bool PointerActed();

    Ref<GameObject> focus_;
    Ref<UIFocusScope> scope_;
    int scopeOpening_ = -1;        // the scope's opening the focus belongs to
    Ref<GameObject> lastDefault_;  // the scope's default at the last frame the focus looked
    std::vector<Candidate> candidates_;  // kept between frames: no allocation once grown
    std::vector<size_t> takers_;         // nodes that take taps, drawn in order
    bool shown_ = false;
    bool focusIsDefault_ = true;
    UIRect highlight_;

    // Presses not yet played: a press that acts (opens a panel, goes back) leaves the ones after
    // it for the next frame, so they meet the screen it made.
    std::vector<KeyEvent> queue_;
    std::vector<UINavCommand> commands_;

    UINavDirection held_ = UINavDirection::None;
    UINavDirection stick_ = UINavDirection::None;
    bool heldSuppressed_ = false;  // a direction held while the scope changed waits for release
    double heldSince_ = 0.0, nextRepeat_ = 0.0, clock_ = 0.0;
    Vector2 lastMouse_{-1.f, -1.f};
    bool haveMouse_ = false;

    Ref<GameObject> highlightRoot_;
    Ref<UISprite> highlightSprite_;
};

}  // namespace td
