/*
 * Steers one focused button or text field with keys and pads, a frame at a time, from
 * UIFocusNavigator::Update. Each pass turns raw input into a UINavCommand, finds the scope drawn
 * on top, rebuilds the candidates from the laid-out nodes and then acts on one part of the
 * command. Candidate pointers passed between the methods point into candidates_, so they last only
 * until the next Collect. The focus itself is kept as a Ref and looked up again in the new list,
 * so a button that has vanished is replaced by the scope's default.
 */
#include "engine/ui/ui_focus.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_widget.h"

namespace td {

namespace {

// Counts the frame a key went down as well as the time it is held, so a tap too short to read as
// held still gives a direction.
bool Key(SDL_Scancode k) { return Input::GetKey(k) || Input::GetKeyDown(k); }
bool Pad(SDL_GameControllerButton b) { return Input::GetGamepadButton(b) || Input::GetGamepadButtonDown(b); }

Vector2 DirectionVector(UINavDirection d) {
    switch (d) {
        case UINavDirection::Up: return {0.f, 1.f};
        case UINavDirection::Down: return {0.f, -1.f};
        case UINavDirection::Left: return {-1.f, 0.f};
        case UINavDirection::Right: return {1.f, 0.f};
        default: return {0.f, 0.f};
    }
}

// Climbs from the object to its nearest active scope. The scope test comes before the UIRoot test,
// so a scope on the root object itself counts, while nothing above the root is looked at.
UIFocusScope* ScopeOf(GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent()) {
        if (auto* s = t->gameObject().GetComponent<UIFocusScope>(); s && s->isActiveAndEnabled()) return s;
        if (t->gameObject().GetComponent<UIRoot>()) break;
    }
    return nullptr;
}

// What the focus can press: a button, or a text field (pressing it starts typing).
bool Focusable(GameObject& go) {
    // Only the component's own state matters here: a button with isEnabled off can still take the
    // focus.
    if (auto* b = go.GetComponent<UIButton>(); b && b->isActiveAndEnabled()) return true;
    if (auto* i = go.GetComponent<UIInput>(); i && i->isActiveAndEnabled()) return true;
    return false;
}

bool Overlaps(const UIRect& a, const UIRect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

}  // namespace

UIFocusNavigator::UIFocusNavigator() { candidates_.reserve(64); }
UIFocusNavigator::~UIFocusNavigator() = default;

// Passing nullptr hands the choice back to the scope's default on a later Update. If that Update
// also finds a different scope on top, the focus set here goes to the old scope's lastFocus and
// the new scope's own is used.
void UIFocusNavigator::SetFocused(GameObject* go) {
    focus_ = Ref<GameObject>(go);
    focusIsDefault_ = go == nullptr;
}

UINavDirection UIFocusNavigator::HeldDirection(bool typing) const {
    // While a field has the keys, WASD are letters; the arrows and the pads still steer the focus.
    auto dir = [&](SDL_Scancode letter, SDL_Scancode arrow, SDL_GameControllerButton dpad) {
        return (!typing && Key(letter)) || Key(arrow) || Pad(dpad);
    };
    if (dir(SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_CONTROLLER_BUTTON_DPAD_UP)) return UINavDirection::Up;
    if (dir(SDL_SCANCODE_S, SDL_SCANCODE_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) return UINavDirection::Down;
    if (dir(SDL_SCANCODE_A, SDL_SCANCODE_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) return UINavDirection::Left;
    if (dir(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) return UINavDirection::Right;
    Vector2 stick{0.f, 0.f};
    // Sticks of several pads add up, so two pushed in opposite directions cancel out.
    for (int i = 0; i < Input::gamepadCount(); ++i) stick += Input::GetGamepadStick(i);
    // The longer axis alone must reach the threshold: (0.5, 0.5) gives nothing although its length
    // is about 0.71, while (0.6, 0.5) gives Right. Equal axes count as vertical.
    if (std::max(std::fabs(stick.x), std::fabs(stick.y)) < kStickThreshold) return UINavDirection::None;
    if (std::fabs(stick.x) > std::fabs(stick.y)) return stick.x > 0.f ? UINavDirection::Right : UINavDirection::Left;
    return stick.y > 0.f ? UINavDirection::Up : UINavDirection::Down;
}

UINavCommand UIFocusNavigator::ReadCommand(bool typing) {
    UINavCommand c;
    const bool alt = Input::GetKey(SDL_SCANCODE_LALT) || Input::GetKey(SDL_SCANCODE_RALT);
    auto down = [](SDL_Scancode k) { return Input::GetKeyDown(k); };
    auto pad = [](SDL_GameControllerButton b) { return Input::GetGamepadButtonDown(b); };

    // Enter or Space pressed with Alt held is not a submit.
    const bool keySubmit = !typing && !alt && (down(SDL_SCANCODE_RETURN) || down(SDL_SCANCODE_KP_ENTER) ||
                                               down(SDL_SCANCODE_SPACE));
    const bool keyBack = down(SDL_SCANCODE_ESCAPE) || (!typing && down(SDL_SCANCODE_BACKSPACE));
    const bool keyPrev = !typing && down(SDL_SCANCODE_Q), keyNext = !typing && down(SDL_SCANCODE_E);
    c.submit = keySubmit || pad(SDL_CONTROLLER_BUTTON_A);
    c.back = keyBack || pad(SDL_CONTROLLER_BUTTON_B);
    c.previous = keyPrev || pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    c.next = keyNext || pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    c.fromKeyboard = keySubmit || keyBack || keyPrev || keyNext;

    // A fresh press always moves; a held direction repeats after a pause.
    const UINavDirection dir = HeldDirection(typing);
    const bool fresh = (!typing && (down(SDL_SCANCODE_W) || down(SDL_SCANCODE_A) || down(SDL_SCANCODE_S) ||
                                    down(SDL_SCANCODE_D))) ||
                       down(SDL_SCANCODE_UP) || down(SDL_SCANCODE_DOWN) || down(SDL_SCANCODE_LEFT) ||
                       down(SDL_SCANCODE_RIGHT) || pad(SDL_CONTROLLER_BUTTON_DPAD_UP) ||
                       pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ||
                       pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // The second test catches a new press that leaves the direction unchanged, such as tapping Up
    // while W is held; without it that tap would wait for the repeat. A release also lands here,
    // as a change to None, and ends the suppression.
    if (dir != held_ || (fresh && dir != UINavDirection::None)) {
        held_ = dir;
        heldSuppressed_ = false;
        if (dir != UINavDirection::None) {
            c.move = dir;
            // Pressed at clock 10.0, a direction repeats on the first frame at or after 10.4; if
            // that frame comes at 10.41, the next repeat is due at 10.54.
            nextRepeat_ = clock_ + kRepeatDelay;
        }
    } else if (dir != UINavDirection::None && clock_ >= nextRepeat_) {
        c.move = dir;
        c.repeat = true;
        nextRepeat_ = clock_ + kRepeatPeriod;
    }
    // Cleared last, so a suppressed direction keeps its repeat timing but moves nothing until the
    // direction changes or is pressed anew.
    if (heldSuppressed_) c.move = UINavDirection::None;
    if (c.move != UINavDirection::None && (Key(SDL_SCANCODE_W) || Key(SDL_SCANCODE_A) || Key(SDL_SCANCODE_S) ||
                                           Key(SDL_SCANCODE_D) || Key(SDL_SCANCODE_UP) || Key(SDL_SCANCODE_DOWN) ||
                                           Key(SDL_SCANCODE_LEFT) || Key(SDL_SCANCODE_RIGHT)))
        c.fromKeyboard = true;
    return c;
}

// The first call only records the position, since there is nothing to compare it with. Later calls
// compare with the previous call, so this must run each frame or an old movement would be reported
// late.
bool UIFocusNavigator::PointerActed() {
    const Vector2 p = Input::pointer().position;
    const bool moved = haveMouse_ && p != lastMouse_;
    lastMouse_ = p;
    haveMouse_ = true;
    return moved || Input::GetPointerDownRaw() || Input::touchCount() > 0;
}

// Walks the nodes from the last drawn to the first and takes the scope of the first widget that
// has one. Widgets under no scope are passed over, which lets the highlight ring be drawn above
// everything without hiding the panel beneath it.
UIFocusScope* UIFocusNavigator::TopScope(const std::vector<UINode>& nodes) const {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (it->world || !it->widget) continue;
        if (UIFocusScope* s = ScopeOf(it->widget->gameObject())) return s;
    }
    return nullptr;
}

// Rebuilds candidates_ with the visible, focusable objects whose nearest scope is the given one.
// An object in a nested scope therefore belongs to the inner scope alone.
void UIFocusNavigator::Collect(const std::vector<UINode>& nodes, UIFocusScope* scope) {
    candidates_.clear();
    const Vector2 screen = UIScreen::Size();
    const UIRect onScreen{0.f, 0.f, screen.x, screen.y};
    for (const UINode& n : nodes) {
        if (n.world || !n.widget || n.alpha < 0.05f) continue;
        GameObject& go = n.widget->gameObject();
        // An object with several nodes in a row is entered once, with the rectangle of the first
        // node that passed.
        if (!candidates_.empty() && candidates_.back().go == &go) continue;
        if (!Focusable(go) || ScopeOf(go) != scope) continue;
        const UIRect r = n.widget->localRect();
        Vector2 a = n.ToScreen({r.x, r.y}), b = n.ToScreen({r.xMax(), r.yMax()});
        Candidate c;
        c.go = &go;
        // Sorting the corners keeps width and height positive when the transform mirrors the
        // widget.
        c.rect = UIRect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        c.centre = {c.rect.x + c.rect.width * 0.5f, c.rect.y + c.rect.height * 0.5f};
        // Off the screen (another menu page) does not count; scrolled out of a view that is on
        // the screen does, since moving there scrolls it in.
        if (n.clipped) {
            if (!Overlaps(n.clip, onScreen) || n.clip.width <= 0.f || n.clip.height <= 0.f) continue;
            const Vector2 cc{n.clip.x + n.clip.width * 0.5f, n.clip.y + n.clip.height * 0.5f};
            if (!onScreen.Contains(cc)) continue;
        } else if (!onScreen.Contains(c.centre)) {
            continue;
        }
        candidates_.push_back(c);
    }
}

const UIFocusNavigator::Candidate* UIFocusNavigator::Find(const GameObject* go) const {
    if (!go) return nullptr;
    for (const Candidate& c : candidates_)
        if (c.go == go) return &c;
    return nullptr;
}

// The scope's own choice counts only if Collect accepted it; otherwise the candidate nearest the
// middle of the screen wins. Returns nullptr only when there are no candidates.
const UIFocusNavigator::Candidate* UIFocusNavigator::DefaultFor(UIFocusScope& scope) const {
    if (scope.defaultFocus)
        if (const Candidate* c = Find(scope.defaultFocus())) return c;
    const Vector2 middle = UIScreen::Size() * 0.5f;
    const Candidate* best = nullptr;
    float bestD = 0.f;
    for (const Candidate& c : candidates_) {
        float d = glm::length(c.centre - middle);
        // A later candidate must be nearer by more than half a pixel, so two buttons at equal
        // distance do not swap the focus through rounding: at 100.0 and then 99.8 the first one
        // stays.
        if (!best || d < bestD - 0.5f) best = &c, bestD = d;
    }
    return best;
}

// Picks the target of a move from the offsets between centres, split into a part along the
// direction and a part across it. Moving Right from (0, 0), a button at (100, 30) scores 100 + 2 *
// 30 = 160 and beats one at (80, 50) with 180. One at (20, 50) scores only 120 but lies outside
// the cone, since 50 > 2 * 20, and loses to both. Returns nullptr when nothing lies that way, and
// the focus then stays put.
const UIFocusNavigator::Candidate* UIFocusNavigator::Neighbour(const Candidate& from, UINavDirection dir) const {
    const Vector2 d = DirectionVector(dir);
    const Candidate* best = nullptr;
    float bestScore = 0.f;
    bool bestInCone = false;
    for (const Candidate& c : candidates_) {
        if (c.go == from.go) continue;
        const Vector2 v = c.centre - from.centre;
        const float along = glm::dot(v, d);
        // Drops what lies behind or level with the start; the one pixel absorbs rounding between
        // buttons of the same row.
        if (along <= 1.f) continue;
        const float across = std::fabs(v.x * d.y - v.y * d.x);
        // Straight ahead beats diagonal: a button within ~60° of the direction wins over one
        // outside it, then the nearest, counting sideways distance double.
        const bool inCone = across <= along * 2.f;
        const float score = along + across * 2.f;
        if (!best || (inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            best = &c;
            bestScore = score;
            bestInCone = inCone;
        }
    }
    return best;
}

void UIFocusNavigator::Press(GameObject& go, UISystem& ui) {
    if (auto* field = go.GetComponent<UIInput>(); field && field->isActiveAndEnabled()) {
        // A text field gets the typing focus instead of pointer events.
        ui.SetFocus(field);
        return;
    }
    // Any of the three events may destroy the object, so the Ref is tested before the next one is
    // sent.
    Ref<GameObject> alive(&go);
    SendUIEvent(go, [](UIEventReceiver& r) { r.OnUIPress(true); });
    if (alive) SendUIEvent(go, [](UIEventReceiver& r) { r.OnUIPress(false); });
    if (alive) SendUIEvent(go, [](UIEventReceiver& r) { r.OnUIClick(); });
}

// Unlike Press, this sends a bare click with no press and release before it.
void UIFocusNavigator::Back(UIFocusScope& scope) {
    for (const Ref<GameObject>& ref : scope.backButtons) {
        GameObject* go = ref.get();
        if (!go || !go->activeInHierarchy()) continue;
        auto* b = go->GetComponent<UIButton>();
        if (!b || !b->isActiveAndEnabled() || !b->isEnabled) continue;
        SendUIEvent(*go, [](UIEventReceiver& r) { r.OnUIClick(); });
        // Leave at once: the click may close the panel and with it the list this loop walks.
        return;
    }
    if (scope.onBack) scope.onBack();
}

// Scrolls the nearest enclosing view by the smallest amount that brings the candidate inside it.
// Both rectangles are compared in screen pixels, and the shift is turned into the view's local
// units for Drag, which limits it to the view's axes and ends. A button spanning y 60 to 90 in a
// view spanning 100 to 500 needs 40 pixels up, which is 20 units at 2 pixels per unit.
void UIFocusNavigator::ScrollIntoView(const Candidate& c, UISystem& ui) {
    UIScrollView* view = c.go->GetComponentInParent<UIScrollView>();
    if (!view) return;
    const UINode* node = nullptr;
    for (const UINode& n : ui.nodes())
        if (&n.widget->gameObject() == &view->gameObject()) {
            node = &n;
            break;
        }
    if (!node) return;
    const UIRect r = view->viewport();
    const Vector2 a = node->ToScreen({r.x, r.y}), b = node->ToScreen({r.xMax(), r.yMax()});
    const UIRect port = UIRect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    Vector2 shift{0.f, 0.f};
    if (c.rect.x < port.x) shift.x = port.x - c.rect.x;
    else if (c.rect.xMax() > port.xMax()) shift.x = port.xMax() - c.rect.xMax();
    if (c.rect.yMax() > port.yMax()) shift.y = port.yMax() - c.rect.yMax();
    else if (c.rect.y < port.y) shift.y = port.y - c.rect.y;
    if (shift == Vector2{0.f, 0.f} || node->pixelsPerUnit <= 0.f) return;
    view->Drag(shift / node->pixelsPerUnit);
}

// Fits the ring around a candidate, or hides it for nullptr. The objects are made on first use and
// again when they are gone, then kept and only switched on and off.
void UIFocusNavigator::PlaceHighlight(const Candidate* c) {
    GameObject* root = highlightRoot_.get();
    if (!c) {
        if (root && root->activeSelf()) root->SetActive(false);
        return;
    }
    if (!root || !highlightSprite_) {
        World* world = World::Current();
        if (!world) return;
        GameObject& go = world->CreateGameObject("FocusHighlight");
        UIRoot& r = go.AddComponent<UIRoot>();
        // Screen-pixel units let the candidate's rectangle be used for size and position without
        // conversion.
        r.mode = UIRoot::Mode::ScreenPixels;
        r.sortingOrder = 1 << 20;  // above every panel
        GameObject& ring = world->CreateGameObject("Ring", &go.transform());
        UISprite& s = ring.AddComponent<UISprite>();
        s.spriteName = "focus_ring";
        s.type = UISprite::Type::Sliced;
        s.fillCenter = false;
        highlightRoot_ = Ref<GameObject>(&go);
        highlightSprite_ = Ref<UISprite>(&s);
        root = &go;
    }
    if (!root->activeSelf()) root->SetActive(true);
    UISprite& s = *highlightSprite_;
    // The margin grows with the screen: at a height of 1080 it is 7 + 12.96, about 20 pixels on
    // each side.
    const float pad = 7.f + 0.012f * UIScreen::Size().y;
    s.SetDimensions(c->rect.width + 2.f * pad, c->rect.height + 2.f * pad);
    // Full border thickness at a height of 1440, 0.75 at 1080, and no less than 0.35 on small
    // screens.
    s.borderScale = std::max(0.35f, UIScreen::Size().y / 1440.f);
    s.transform().SetLocalPosition({c->centre.x, c->centre.y, 0.f});
    // A slow pulse, on real time so it also breathes over a paused match.
    const float pulse = 0.5f + 0.5f * std::sin(float(clock_) * 5.f);
    s.color = Color(1.f, 0.93f, 0.35f, 0.75f + 0.25f * pulse);
    // Keeps the button's own rectangle, without the margin.
    highlight_ = c->rect;
}

void UIFocusNavigator::Update(UISystem& ui) {
    clock_ += double(Time::unscaledDeltaTime);
    const bool typing = ui.focusedInput() != nullptr;
    // Read even while the highlight is hidden, so held_ and the repeat timer keep up with keys
    // pressed during mouse use.
    UINavCommand cmd = ReadCommand(typing);
    if (PointerActed()) shown_ = false;
    const bool any = cmd.move != UINavDirection::None || cmd.submit || cmd.back || cmd.previous || cmd.next;
    // With the highlight hidden and nothing asked, the layout and candidate work below is skipped.
    if (!shown_ && !any) {
        PlaceHighlight(nullptr);
        return;
    }

    // Headless the UI lays itself out only for a pointer; the focus needs the layout too.
    if (ui.nodes().empty()) ui.Layout();
    UIFocusScope* top = TopScope(ui.nodes());
    // The old scope, if it still exists, remembers its focus, and the new one gets back what it
    // had. A scope without a remembered focus starts from its default.
    if (top != scope_.get()) {
        if (UIFocusScope* old = scope_.get()) old->lastFocus = focus_;
        scope_ = Ref<UIFocusScope>(top);
        focus_ = top ? top->lastFocus : Ref<GameObject>();
        focusIsDefault_ = !focus_;
        // A key held into a new panel (driving into the result screen) waits to be let go.
        if (held_ != UINavDirection::None && (cmd.move == UINavDirection::None || cmd.repeat)) {
            heldSuppressed_ = true;
            cmd.move = UINavDirection::None;
        }
    }
    if (!top) {
        focus_.reset();
        PlaceHighlight(nullptr);
        return;
    }

    Collect(ui.nodes(), top);
    const Candidate* cur = Find(focus_.get());
    // The default is also taken when the focused object has dropped out of the candidates, for
    // example because it was hidden or destroyed.
    if (!cur || focusIsDefault_) {
        if (const Candidate* d = DefaultFor(*top)) {
            cur = d;
            focus_ = Ref<GameObject>(d->go);
            focusIsDefault_ = true;
        } else if (!cur) {
            focus_.reset();
        }
    }

    // The first move or submit after pointer use only reveals the highlight; acting on it takes a
    // second press, so a button the player could not see marked is not pressed. Back and the page
    // commands do not wait for this.
    const bool wasShown = shown_;
    if (cmd.move != UINavDirection::None || cmd.submit) shown_ = true;
    // One action a frame, in this order: back, page, move, submit.
    if (cmd.back) {
        Back(*top);
    } else if (cmd.previous || cmd.next) {
        auto& page = cmd.previous ? top->onPrevious : top->onNext;
        if (page) page();
    } else if (wasShown && cur) {
        if (cmd.move != UINavDirection::None) {
            if (const Candidate* n = Neighbour(*cur, cmd.move)) {
                // Leaving the field being typed in ends the typing, or letters would keep going to
                // it.
                if (UIInput* field = ui.focusedInput(); field && &field->gameObject() == cur->go) ui.SetFocus(nullptr);
                focus_ = Ref<GameObject>(n->go);
                focusIsDefault_ = false;
                cur = n;
                ScrollIntoView(*n, ui);
            }
        } else if (cmd.submit) {
            // The press may destroy the button, so the highlight is placed from this copy's
            // rectangle and the object is not touched again. Submitting also settles the focus as
            // the player's choice, so the default stops being asked.
            Candidate pressed = *cur;
            focusIsDefault_ = false;
            Press(*pressed.go, ui);
            PlaceHighlight(shown_ ? &pressed : nullptr);
            return;
        }
    }
    PlaceHighlight(shown_ ? cur : nullptr);
}

}  // namespace td
