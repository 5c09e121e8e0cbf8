#include "engine/ui/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    if (auto* b = go.GetComponent<UIButton>(); b && b->isActiveAndEnabled()) return b->focusable;
    if (auto* i = go.GetComponent<UIInput>(); i && i->isActiveAndEnabled()) return true;
    return false;
}

bool Overlaps(const UIRect& a, const UIRect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

}  // namespace

UIFocusNavigator::UIFocusNavigator() {
    candidates_.reserve(64);
    queue_.reserve(16);
    commands_.reserve(16);
}
UIFocusNavigator::~UIFocusNavigator() = default;

// Passing nullptr hands the choice back to the scope's default on a later Update. If that Update
// also finds a different scope on top, the focus set here goes to the old scope's lastFocus and
// the new scope's own is used.
void UIFocusNavigator::SetFocused(GameObject* go) {
    focus_ = Ref<GameObject>(go);
    focusIsDefault_ = go == nullptr;
}

UINavDirection UIFocusNavigator::StickDirection() const {
    Vector2 stick{0.f, 0.f};
    for (int i = 0; i < Input::gamepadCount(); ++i) stick += Input::GetGamepadStick(i);
    if (std::max(std::fabs(stick.x), std::fabs(stick.y)) < kStickThreshold) return UINavDirection::None;
    if (std::fabs(stick.x) > std::fabs(stick.y)) return stick.x > 0.f ? UINavDirection::Right : UINavDirection::Left;
    return stick.y > 0.f ? UINavDirection::Up : UINavDirection::Down;
}

UINavDirection UIFocusNavigator::HeldDirection(bool typing) const {
    // While a field has the keys, WASD are letters; the arrows and the pads still steer the focus.
    auto dir = [&](SDL_Scancode letter, SDL_Scancode arrow, SDL_GameControllerButton dpad) {
        return (!typing && Input::GetKeyPlain(letter)) || Input::GetKeyPlain(arrow) || Input::GetGamepadButton(dpad);
    };
    if (dir(SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_CONTROLLER_BUTTON_DPAD_UP)) return UINavDirection::Up;
    if (dir(SDL_SCANCODE_S, SDL_SCANCODE_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) return UINavDirection::Down;
    if (dir(SDL_SCANCODE_A, SDL_SCANCODE_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) return UINavDirection::Left;
    if (dir(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) return UINavDirection::Right;
    return StickDirection();
}

UINavCommand UIFocusNavigator::Interpret(const KeyEvent& e, bool typing) {
    UINavCommand c;
    // A chord (Alt+Enter for fullscreen, Alt+Tab, Ctrl+...) belongs to the window or the
    // system: its keys never press, move or page, even when the modifier is let go (or the
    // window loses the focus) within the same frame.
    if (!e.down || e.chord) return c;
    if (e.padButton >= 0) {
        switch (SDL_GameControllerButton(e.padButton)) {
            case SDL_CONTROLLER_BUTTON_A: c.submit = true; break;
            case SDL_CONTROLLER_BUTTON_B: c.back = true; break;
            case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: c.previous = true; break;
            case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: c.next = true; break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: c.move = UINavDirection::Up; break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: c.move = UINavDirection::Down; break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: c.move = UINavDirection::Left; break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: c.move = UINavDirection::Right; break;
            default: break;
        }
        return c;
    }
    switch (e.key) {
        // A field with the keys takes letters, Space, Return and Backspace as typing.
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_SPACE: c.submit = !typing; break;
        case SDL_SCANCODE_ESCAPE: c.back = true; break;
        case SDL_SCANCODE_BACKSPACE: c.back = !typing; break;
        case SDL_SCANCODE_Q: c.previous = !typing; break;
        case SDL_SCANCODE_E: c.next = !typing; break;
        case SDL_SCANCODE_UP: c.move = UINavDirection::Up; break;
        case SDL_SCANCODE_DOWN: c.move = UINavDirection::Down; break;
        case SDL_SCANCODE_LEFT: c.move = UINavDirection::Left; break;
        case SDL_SCANCODE_RIGHT: c.move = UINavDirection::Right; break;
        case SDL_SCANCODE_W: if (!typing) c.move = UINavDirection::Up; break;
        case SDL_SCANCODE_S: if (!typing) c.move = UINavDirection::Down; break;
        case SDL_SCANCODE_A: if (!typing) c.move = UINavDirection::Left; break;
        case SDL_SCANCODE_D: if (!typing) c.move = UINavDirection::Right; break;
        default: break;
    }
    return c;
}

void UIFocusNavigator::ReadCommands(bool typing) {
    commands_.clear();
    for (const KeyEvent& e : Input::keyEvents()) queue_.push_back(e);
    bool fresh = false;
    for (size_t i = 0; i < queue_.size(); ++i) {
        UINavCommand c = Interpret(queue_[i], typing);
        if (!c.any()) continue;
        c.consumes = i + 1;
        fresh |= c.move != UINavDirection::None;
        commands_.push_back(c);
    }
    // The stick has no presses: pushing it past the threshold, or into another direction, is one.
    const UINavDirection stick = StickDirection();
    if (stick != stick_) {
        stick_ = stick;
        if (stick != UINavDirection::None && !fresh) {
            UINavCommand c;
            c.move = stick;
            commands_.push_back(c);
            fresh = true;
        }
    }
    // A held direction repeats after a pause; every fresh press starts the pause again.
    const UINavDirection dir = HeldDirection(typing);
    if (dir != held_ || fresh) {
        held_ = dir;
        heldSuppressed_ = false;
        nextRepeat_ = clock_ + kRepeatDelay;
    } else if (dir != UINavDirection::None && clock_ >= nextRepeat_) {
        nextRepeat_ = clock_ + kRepeatPeriod;
        if (!heldSuppressed_) {
            UINavCommand c;
            c.move = dir;
            c.repeat = true;
            commands_.push_back(c);
        }
    }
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

namespace {

bool IsWithin(const GameObject& go, const GameObject& ancestor) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// Something drawn later takes the taps at this point (a card over the button): the button is
// hidden there, and the focus must not sit on it.
bool CoveredAt(const std::vector<UINode>& nodes, const std::vector<size_t>& takers, size_t index, Vector2 point) {
    const GameObject& self = nodes[index].widget->gameObject();
    for (size_t k : takers) {
        if (k <= index) continue;
        const UINode& n = nodes[k];
        if (IsWithin(n.widget->gameObject(), self)) continue;
        if (n.clipped && !n.clip.Contains(point)) continue;
        Vector2 local;
        if (n.ToLocal(point, local) && n.widget->localRect().Contains(local)) return true;
    }
    return false;
}

}  // namespace

void UIFocusNavigator::Collect(const std::vector<UINode>& nodes, UIFocusScope* scope) {
    candidates_.clear();
    takers_.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UINode& n = nodes[i];
        if (!n.world && n.widget && n.alpha >= 0.05f && n.widget->IsHitTarget()) takers_.push_back(i);
    }
    const Vector2 screen = UIScreen::Size();
    const UIRect onScreen{0.f, 0.f, screen.x, screen.y};
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UINode& n = nodes[i];
        if (n.world || !n.widget || n.alpha < 0.05f) continue;
        GameObject& go = n.widget->gameObject();
        if (!candidates_.empty() && candidates_.back().go == &go) continue;
        if (!Focusable(go) || ScopeOf(go) != scope) continue;
        const UIRect r = n.widget->localRect();
        Vector2 a = n.ToScreen({r.x, r.y}), b = n.ToScreen({r.xMax(), r.yMax()});
        Candidate c;
        c.go = &go;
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
        if ((!n.clipped || n.clip.Contains(c.centre)) && CoveredAt(nodes, takers_, i, c.centre)) continue;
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

const UIFocusNavigator::Candidate* UIFocusNavigator::Neighbour(const Candidate& from, UINavDirection dir) const {
    // By the buttons' rectangles, not their middles: a button whose edge lies beyond this one's
    // in the pressed direction, those in line with it (their spans across the direction
    // overlapping) before any off to the side, then the smallest gap, counting sideways
    // distance double. A wide bar of tabs therefore goes to the next tab before the grid below,
    // and a small round button beside a wide one reaches it even when the middles differ.
    const bool horizontal = dir == UINavDirection::Left || dir == UINavDirection::Right;
    const bool positive = dir == UINavDirection::Right || dir == UINavDirection::Up;
    auto span = [horizontal](const UIRect& r, bool along) {
        const bool x = horizontal == along;
        return std::pair<float, float>{x ? r.x : r.y, x ? r.xMax() : r.yMax()};
    };
    const auto [fromLo, fromHi] = span(from.rect, true);
    const auto [fromAcrossLo, fromAcrossHi] = span(from.rect, false);
    const float fromMid = (fromLo + fromHi) * 0.5f;
    const Candidate* best = nullptr;
    float bestScore = 0.f;
    bool bestInLine = false;
    for (const Candidate& c : candidates_) {
        if (c.go == from.go) continue;
        const auto [lo, hi] = span(c.rect, true);
        const float mid = (lo + hi) * 0.5f;
        // Ahead: its middle past ours, and its far edge past our far edge.
        if (positive ? (mid <= fromMid + 1.f || hi <= fromHi + 0.5f) : (mid >= fromMid - 1.f || lo >= fromLo - 0.5f))
            continue;
        const float gap = std::max(0.f, positive ? lo - fromHi : fromLo - hi);
        const auto [acrossLo, acrossHi] = span(c.rect, false);
        const float sideways = std::max({0.f, acrossLo - fromAcrossHi, fromAcrossLo - acrossHi});
        const bool inLine = sideways <= 0.f;
        // Among those in line, the nearest; the middles' offset only breaks near-ties.
        const float offset = std::fabs((acrossLo + acrossHi) * 0.5f - (fromAcrossLo + fromAcrossHi) * 0.5f);
        const float score = gap + sideways * 2.f + offset * 0.01f;
        if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = &c;
            bestScore = score;
            bestInLine = inLine;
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
        r.mode = UIRoot::Mode::ScreenPixels;
        r.sortingOrder = kHighlightSortingOrder;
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
    const float pad = 7.f + 0.012f * UIScreen::Size().y;
    s.SetDimensions(c->rect.width + 2.f * pad, c->rect.height + 2.f * pad);
    s.borderScale = std::max(0.35f, UIScreen::Size().y / 1440.f);
    s.transform().SetLocalPosition({c->centre.x, c->centre.y, 0.f});
    // A slow pulse, on real time so it also breathes over a paused match.
    const float pulse = 0.5f + 0.5f * std::sin(float(clock_) * 5.f);
    // Cyan-white, so it never reads as one of the game's gold frames (the shown view, today's
    // gift, a chosen slot), which mark states, not where the keys are.
    s.color = Color::Lerp(Color(0.35f, 0.9f, 1.f, 0.85f), Color(1.f, 1.f, 1.f, 1.f), pulse);
    highlight_ = c->rect;
}

void UIFocusNavigator::Update(UISystem& ui) {
    clock_ += double(Time::unscaledDeltaTime);
    const bool typing = ui.focusedInput() != nullptr;
    ReadCommands(typing);
    if (PointerActed()) shown_ = false;
    if (!shown_ && commands_.empty()) {
        queue_.clear();
        PlaceHighlight(nullptr);
        return;
    }

    // Headless the UI lays itself out only for a pointer; the focus needs the layout too.
    if (ui.nodes().empty()) ui.LayoutIfChanged();
    UIFocusScope* top = TopScope(ui.nodes());
    // The same scope shown again after it closed (pause, resume, pause) is a fresh panel.
    const bool reopened = top && top == scope_.get() && top->openings() != scopeOpening_;
    if (top != scope_.get() || reopened) {
        if (UIFocusScope* old = scope_.get(); old && old != top) {
            old->lastFocus = focus_;
            old->lastFocusOpening = scopeOpening_;
        }
        scope_ = Ref<UIFocusScope>(top);
        scopeOpening_ = top ? top->openings() : -1;
        // Back to a panel that stayed open under the one that closed: where the focus was. A
        // panel that has opened since starts on its default.
        const bool same = top && !reopened && top->lastFocusOpening == top->openings();
        focus_ = same ? top->lastFocus : Ref<GameObject>();
        focusIsDefault_ = !focus_;
        lastDefault_.reset();
        // A key held into a new panel (driving into the result screen) waits to be let go.
        const bool pressedNow = std::any_of(commands_.begin(), commands_.end(), [](const UINavCommand& c) {
            return c.move != UINavDirection::None && !c.repeat;
        });
        if (held_ != UINavDirection::None && !pressedNow) {
            heldSuppressed_ = true;
            std::erase_if(commands_, [](const UINavCommand& c) { return c.repeat; });
        }
    }
    if (!top) {
        focus_.reset();
        queue_.clear();
        PlaceHighlight(nullptr);
        return;
    }

    Collect(ui.nodes(), top);
    // A panel that changes its default (the prize card's OK over the spin button) puts the
    // focus there, whatever the player had chosen before.
    if (top->defaultFocus) {
        GameObject* def = top->defaultFocus();
        if (def != lastDefault_.get()) {
            if (lastDefault_ || !focus_) focusIsDefault_ = true;
            lastDefault_ = Ref<GameObject>(def);
        }
    }
    const Candidate* cur = Find(focus_.get());
    if (!cur || focusIsDefault_) {
        if (const Candidate* d = DefaultFor(*top)) {
            cur = d;
            focus_ = Ref<GameObject>(d->go);
            focusIsDefault_ = true;
        } else if (!cur) {
            focus_.reset();
        }
    }

    // The commands in the order they were pressed. Moves stay on this screen; a press, Back or
    // a page changes it, so what was pressed after one waits for the next frame.
    for (const UINavCommand& cmd : commands_) {
        const bool wasShown = shown_;
        if (cmd.move != UINavDirection::None || cmd.submit) shown_ = true;
        bool acted = true;
        if (cmd.back) {
            Back(*top);
        } else if (cmd.previous || cmd.next) {
            auto& page = cmd.previous ? top->onPrevious : top->onNext;
            if (page) page();
        } else if (wasShown && cur && cmd.submit) {
            Candidate pressed = *cur;
            focusIsDefault_ = false;
            Press(*pressed.go, ui);
            queue_.erase(queue_.begin(), queue_.begin() + long(cmd.consumes));
            PlaceHighlight(shown_ ? &pressed : nullptr);
            return;
        } else {
            acted = false;
            if (wasShown && cur && cmd.move != UINavDirection::None)
                if (const Candidate* n = Neighbour(*cur, cmd.move)) {
                    if (UIInput* field = ui.focusedInput(); field && &field->gameObject() == cur->go)
                        ui.SetFocus(nullptr);
                    focus_ = Ref<GameObject>(n->go);
                    focusIsDefault_ = false;
                    cur = n;
                    ScrollIntoView(*n, ui);
                }
        }
        if (acted) {
            queue_.erase(queue_.begin(), queue_.begin() + long(cmd.consumes));
            PlaceHighlight(shown_ ? cur : nullptr);
            return;
        }
    }
    queue_.clear();
    PlaceHighlight(shown_ ? cur : nullptr);
}

}  // namespace td
