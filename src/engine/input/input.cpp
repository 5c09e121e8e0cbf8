/*
 * Turns SDL events and scripted input into per-frame state for keys, pointers, touches, gamepads,
 * scroll and steering. Window events go through ProcessEvent, which for keys, pointers and scroll
 * ends in the same helpers as the Inject calls, so scripted and real input act alike. Everything
 * is kept in one process-wide State; a press or release is stored as a frame number, and queries
 * compare that number with the current frame instead of clearing flags. One pointer at a time is
 * the primary one, and a press on it is offered to the world's claim test before the virtual
 * joystick may take it. Reset closes the pads and restores the defaults.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <array>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace td {

namespace {

// Stamp for an edge that has not happened. ThisFrame tests for equality, so this must be a number
// the frame counter does not reach, or untouched keys would read as just pressed.
constexpr int64_t kNever = -1000;

// A press and release within one frame leave held false but both stamps on that frame, so a quick
// tap still reads as down and as up.
struct Edge {
    bool held = false;
    // Set on a new press and left alone on release, so a tap that has already ended can still be
    // told from a shortcut.
    bool chord = false;  // pressed while Alt, Ctrl or GUI was held
    int64_t downFrame = kNever;
    int64_t upFrame = kNever;
};

struct Pad {
    int64_t instanceId = -1;          // SDL instance id; injected pads have negative ids
    // Null for injected pads. The pointer is a raw handle that ClosePad and Reset must close;
    // copying a Pad does not open it again.
    SDL_GameController* controller = nullptr;
    std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
    std::array<Edge, SDL_CONTROLLER_BUTTON_MAX> buttons{};
};

struct State {
    int screenW = 1280, screenH = 720;
    std::array<Edge, SDL_NUM_SCANCODES> keys{};
    // Indexed by SDL button number, which starts at 1, so slot 0 is unused. The left button is
    // handled as the primary pointer and does not use its slot either.
    std::array<Edge, 6> mouseButtons{};
    int64_t anyKeyFrame = kNever;
    PointerState primary{};
    bool primaryIsTouch = false;
    Vector2 mousePosition{0.f, 0.f};
    std::vector<PointerState> touches;
    std::vector<Pad> pads;
    VirtualJoystick joystick{};
    float cameraYaw = 0.f;
    // The transparent comparator lets GetAxis look up a string_view without building a string.
    std::map<std::string, float, std::less<>> overrides;
    // Set before the first attempt to start the gamepad subsystem, so a failure is not retried and
    // logged again on later events.
    bool triedGamepads = false;
    bool sized = false;
    Vector2 scroll{0.f, 0.f};
    int64_t scrollFrame = kNever;
    // Follows key presses, pointer presses, pad buttons going down and pad axes beyond the dead
    // zone. Plain pointer moves and the wheel leave it alone.
    InputDevice lastDevice = InputDevice::Mouse;
    // The primary pointer's events of this frame (and, between frames, of the next); kept and
    // reused so a steady frame allocates nothing.
    std::vector<PointerEvent> events, eventsNow;
    std::vector<KeyEvent> keyEvents, keyEventsNow;
};

// Built on first use, so other static initialisers may call in here. Reset assigns over the same
// object, so references to it stay valid.
State& S() {
    static State s;
    return s;
}

// Edges belong to the frame in progress, or to the next one when handled between frames.
int64_t StampFrame() { return Time::frameCount; }
bool ThisFrame(int64_t f) { return f == Time::currentFrame(); }

// A repeated press while held keeps the first downFrame, so GetKeyDown does not fire again for a
// key that is simply kept down.
void Press(Edge& e) {
    if (e.held) return;
    e.held = true;
    e.downFrame = StampFrame();
}

void Release(Edge& e) {
    if (!e.held) return;
    e.held = false;
    e.upFrame = StampFrame();
}

// Gives the joystick its size on first use when SetScreenSize has not been called yet, from the
// size State starts with.
void EnsureSized() {
    State& s = S();
    if (!s.sized) {
        s.joystick.Resize(s.screenW, s.screenH);
        s.sized = true;
    }
}

// The devices are the process's; what may claim a press (the UI of a world) is each world's own.
struct WorldClaim {
    Input::ClaimTest test;
};

// Looks the test up without creating an entry. With no current world, no entry or an empty test
// the answer is false, and the press stays free for the joystick and the game.
bool AskClaim(Vector2 pos) {
    const World* w = World::Current();
    const WorldClaim* claim = w ? w->FindLocal<WorldClaim>() : nullptr;
    return claim && claim->test && claim->test(pos);
}

// A new press of any pointer: the UI has been asked first, then the joystick may take it.
void BeginPress(PointerState& p, bool claimed) {
    State& s = S();
    EnsureSized();
    p.held = true;
    p.downFrame = StampFrame();
    p.claimed = claimed;
    if (!p.claimed) s.joystick.Press(p.id, p.position, s.screenW);
}

void EndPress(PointerState& p) {
    p.held = false;
    p.upFrame = StampFrame();
    S().joystick.Release(p.id);
}

// Entries older than the current frame are dropped on each write, so the list stays short even if
// nobody reads it. Moving to a, then b, pressing at c and moving to d leaves Move b, Down c, Move
// d.
void RecordEvent(PointerEvent::Kind kind, Vector2 pos) {
    State& s = S();
    const int64_t now = Time::currentFrame();
    std::erase_if(s.events, [now](const PointerEvent& e) { return e.frame < now; });
    // A run of moves keeps only its last place: what matters is where presses and releases were.
    if (kind == PointerEvent::Kind::Move && !s.events.empty() && s.events.back().kind == PointerEvent::Kind::Move &&
        s.events.back().frame == StampFrame()) {
        s.events.back().position = pos;
        return;
    }
    s.events.push_back(PointerEvent{kind, pos, StampFrame()});
}

// Unlike the Edge stamps, which hold one press per key, this list keeps every press and release in
// order, so two quick taps in one frame stay two. The frame field of the caller's event is
// overwritten.
void RecordKeyEvent(KeyEvent e) {
    State& s = S();
    const int64_t now = Time::currentFrame();
    std::erase_if(s.keyEvents, [now](const KeyEvent& k) { return k.frame < now; });
    e.frame = StampFrame();
    s.keyEvents.push_back(e);
}

void PadButton(Edge& b, int button, bool down) {
    // A report that changes nothing is ignored, so it adds no event and does not switch
    // lastDevice.
    if (b.held == down) return;
    down ? Press(b) : Release(b);
    RecordKeyEvent(KeyEvent{SDL_SCANCODE_UNKNOWN, button, down, false, 0});
    if (down) S().lastDevice = InputDevice::Gamepad;
}

// Only a press made while no primary pointer is held becomes the primary one. A later finger is
// not promoted when the first lifts; it has to press again.
void PointerDown(int64_t id, Vector2 pos, bool touch, bool claimed) {
    State& s = S();
    s.lastDevice = touch ? InputDevice::Touch : InputDevice::Mouse;
    if (s.primary.held && s.primary.id == id) return;  // already down
    if (!s.primary.held) {
        s.primary.id = id;
        s.primaryIsTouch = touch;
        s.primary.position = pos;
        BeginPress(s.primary, claimed);
        RecordEvent(PointerEvent::Kind::Down, pos);
        return;
    }
    // A second finger (or the mouse while a finger is down): it may still grab the joystick.
    EnsureSized();
    if (!claimed) s.joystick.Press(id, pos, s.screenW);
}

void PointerMove(int64_t id, Vector2 pos, bool touch) {
    State& s = S();
    // While a finger holds the primary role, a mouse move must not take its id, or the finger's
    // release would no longer match and the primary pointer would stay held.
    if (!s.primary.held && !touch) {
        // The mouse is the primary pointer from its first move, not only from its first press.
        s.primary.id = id;
        s.primaryIsTouch = false;
    }
    if (s.primary.id == id) {
        s.primary.position = pos;
        RecordEvent(PointerEvent::Kind::Move, pos);
    }
    s.joystick.Drag(id, pos);
}

// A pointer that was not the held primary one may still own the joystick, so its release is passed
// on there without a pointer event.
void PointerUp(int64_t id, Vector2 pos) {
    State& s = S();
    if (s.primary.held && s.primary.id == id) {
        s.primary.position = pos;
        EndPress(s.primary);
        RecordEvent(PointerEvent::Kind::Up, pos);
    } else {
        s.joystick.Release(id);
    }
}

PointerState* FindTouch(int64_t id) {
    for (auto& t : S().touches)
        if (t.id == id) return &t;
    return nullptr;
}

// Keeps the per-finger list and then feeds the shared pointer path. The clean-up must come before
// FindTouch, because erasing moves the elements and would leave the returned pointer on the wrong
// finger.
void Touch(int64_t id, Vector2 pos, TouchPhase phase) {
    State& s = S();
    // Fingers lifted in an earlier frame are forgotten.
    std::erase_if(s.touches, [](const PointerState& t) { return !t.held && !ThisFrame(t.upFrame); });
    PointerState* t = FindTouch(id);
    switch (phase) {
        case TouchPhase::Began: {
            // The entry can still exist if the same finger id lifted and pressed again within one
            // frame; it is then reused, so an id is not listed twice.
            if (!t) {
                s.touches.push_back(PointerState{});
                t = &s.touches.back();
                t->id = id;
            }
            t->position = pos;
            t->held = true;
            t->downFrame = StampFrame();
            t->claimed = AskClaim(pos);
            PointerDown(id, pos, true, t->claimed);
            break;
        }
        case TouchPhase::Moved:
            if (t) t->position = pos;
            PointerMove(id, pos, true);
            break;
        case TouchPhase::Ended:
            if (t) {
                t->position = pos;
                // The entry stays in the list until the frame has passed, so callers of touches()
                // can see the finger lift.
                t->held = false;
                t->upFrame = StampFrame();
            }
            PointerUp(id, pos);
            break;
    }
}

Pad* PadByInstance(int64_t instanceId) {
    for (auto& p : S().pads)
        if (p.instanceId == instanceId) return &p;
    return nullptr;
}

Pad* PadAt(int pad) {
    auto& pads = S().pads;
    return pad >= 0 && size_t(pad) < pads.size() ? &pads[size_t(pad)] : nullptr;
}

// Returns the pad at this index, adding empty ones up to it: asking for index 2 with no pads makes
// three, with ids -1, -2 and -3. SDL's own instance ids are not negative, so device events do not
// match these. If a real pad already sits at the index, that one is written to.
Pad& InjectedPad(int pad) {
    auto& pads = S().pads;
    while (pads.size() <= size_t(pad)) {
        Pad p;
        p.instanceId = -1 - int64_t(pads.size());
        pads.push_back(p);
    }
    return pads[size_t(pad)];
}

// The 16-bit range is lopsided, so each side has its own divisor: -32768 gives exactly -1 and
// 32767 exactly 1.
float AxisValue(int16_t v) { return v < 0 ? float(v) / 32768.f : float(v) / 32767.f; }

// Window coordinates (top-left origin, points) to screen pixels (bottom-left origin).
Vector2 FromWindow(Uint32 windowId, int x, int y) {
    State& s = S();
    float sx = 1.f, sy = 1.f;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            if (ww > 0 && wh > 0) {
                sx = float(s.screenW) / float(ww);
                sy = float(s.screenH) / float(wh);
            }
        }
    }
    // The half moves the point to the centre of its window cell before scaling. With a 640x360
    // window and a 1280x720 screen, (0, 0) becomes (1, 719), just inside the top-left corner.
    // Without a known window the scale stays 1.
    return {(float(x) + 0.5f) * sx, float(s.screenH) - (float(y) + 0.5f) * sy};
}

// SDL gives finger positions as fractions of the window with y growing downwards. On a 1280x720
// screen (0.25, 0.25) becomes (320, 540).
Vector2 FromTouch(float nx, float ny) {
    State& s = S();
    return {nx * float(s.screenW), (1.f - ny) * float(s.screenH)};
}

void ReleaseEverything() {
    State& s = S();
    // Release ignores what is not held, so idle keys get no false up edge here.
    for (auto& k : s.keys) Release(k);
    for (auto& b : s.mouseButtons) Release(b);
    if (s.primary.held) {
        EndPress(s.primary);
        RecordEvent(PointerEvent::Kind::Up, s.primary.position);
    }
    for (auto& t : s.touches)
        if (t.held) {
            t.held = false;
            t.upFrame = StampFrame();
        }
    s.joystick.Cancel();
}

void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    int64_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // Events find a pad by its instance id, so the same device must not be listed twice.
    if (PadByInstance(id)) return;
    Pad p;
    p.instanceId = id;
    p.controller = c;
    S().pads.push_back(p);
    Debug::Log(Concat("gamepad connected: ", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed"));
}

// Erasing moves later pads down one index, so a pad number held by a caller may then mean another
// device. The instance id is what stays with a device.
void ClosePad(int64_t instanceId) {
    auto& pads = S().pads;
    for (size_t i = 0; i < pads.size(); ++i)
        if (pads[i].instanceId == instanceId) {
            if (pads[i].controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(pads[i].controller);
            pads.erase(pads.begin() + long(i));
            return;
        }
}

bool KeyHeld(SDL_Scancode a, SDL_Scancode b) { return Input::GetKey(a) || Input::GetKey(b); }

void Key(SDL_Scancode key, bool down, bool chord) {
    Edge& k = S().keys[key];
    if (down) {
        // Only a new press decides chord, so pressing Ctrl after a key is already down does not
        // turn that key into a shortcut.
        if (!k.held) {
            S().anyKeyFrame = StampFrame();
            k.chord = chord;
            Press(k);
            RecordKeyEvent(KeyEvent{key, -1, true, chord, 0});
        }
        S().lastDevice = InputDevice::Keyboard;
    } else if (k.held) {
        Release(k);
        RecordKeyEvent(KeyEvent{key, -1, false, false, 0});
    }
}

TD_STATIC_RESET([] { Input::Reset(); });

}  // namespace

// ------------------------------------------------------------------------------------------------
// Window feed

void Input::InitGamepads() {
    State& s = S();
    if (s.triedGamepads) return;
    s.triedGamepads = true;
    // If the subsystem is already running there is nothing to start.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Debug::LogWarning(Concat("gamepads unavailable: ", SDL_GetError()));
}

void Input::ProcessEvent(const SDL_Event& e) {
    State& s = S();
    EnsureSized();
    // Waits for the video subsystem, so events fed in without a window do not start gamepad
    // support.
    if (!s.triedGamepads && SDL_WasInit(SDL_INIT_VIDEO)) InitGamepads();
    switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode < SDL_NUM_SCANCODES && !e.key.repeat)
                Key(e.key.keysym.scancode, true,
                    (e.key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) != 0 || modifierHeld());
            break;
        case SDL_KEYUP:
            if (e.key.keysym.scancode < SDL_NUM_SCANCODES) Key(e.key.keysym.scancode, false, false);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the touch events carry it
            InjectPointerMove(FromWindow(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vector2 p = FromWindow(e.button.windowID, e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) {
                InjectPointer(p, down);
            } else if (e.button.button < s.mouseButtons.size()) {
                down ? Press(s.mouseButtons[e.button.button]) : Release(s.mouseButtons[e.button.button]);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            TouchPhase ph = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                            : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                     : TouchPhase::Moved;
            InjectTouch(int64_t(e.tfinger.fingerId), FromTouch(e.tfinger.x, e.tfinger.y), ph);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Touchpads report fractions of a notch; "flipped" means natural scrolling is on and
            // the numbers come negated.
            Vector2 d{e.wheel.preciseX, e.wheel.preciseY};
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
            InjectScroll(d);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL puts a device index in which, while for a removed one it is
            // the instance id. The two numbers are not interchangeable.
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* p = PadByInstance(e.caxis.which); p && e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
                p->axes[e.caxis.axis] = AxisValue(e.caxis.value);
                if (std::fabs(p->axes[e.caxis.axis]) > gamepadDeadZone) s.lastDevice = InputDevice::Gamepad;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* p = PadByInstance(e.cbutton.which); p && e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
                PadButton(p->buttons[e.cbutton.button], e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        case SDL_WINDOWEVENT:
            // Keys let go while another window had focus would otherwise stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
            break;
        default:
            break;
    }
}

void Input::SetScreenSize(int w, int h) {
    State& s = S();
    // A zero or negative size is ignored and the last good one kept, since pointer positions are
    // scaled by it.
    if (w <= 0 || h <= 0) return;
    s.screenW = w;
    s.screenH = h;
    s.joystick.Resize(w, h);
    s.sized = true;
}

int Input::screenWidth() { return S().screenW; }
int Input::screenHeight() { return S().screenH; }

// ------------------------------------------------------------------------------------------------
// Pointer

Vector2 Input::pointerPosition() { return S().primary.position; }
const PointerState& Input::pointer() { return S().primary; }
bool Input::pointerClaimed() { return S().primary.claimed; }
// A claimed press is hidden here and in the Down and Up queries below; the Raw ones still report
// it, so the UI can follow a press it has taken.
bool Input::GetPointer() { return S().primary.held && !S().primary.claimed; }
bool Input::GetPointerDown() { return GetPointerDownRaw() && !S().primary.claimed; }
bool Input::GetPointerUp() { return GetPointerUpRaw() && !S().primary.claimed; }
bool Input::GetPointerDownRaw() { return ThisFrame(S().primary.downFrame); }
bool Input::GetPointerUpRaw() { return ThisFrame(S().primary.upFrame); }

// The result is one shared buffer refilled on each call. Events handled between frames, stamped
// for the next one, are left out until that frame runs.
const std::vector<PointerEvent>& Input::pointerEvents() {
    State& s = S();
    s.eventsNow.clear();
    for (const PointerEvent& e : s.events)
        if (ThisFrame(e.frame)) s.eventsNow.push_back(e);
    return s.eventsNow;
}

void Input::ClaimPointer() {
    State& s = S();
    // A claim is still accepted in the frame of the release, so GetPointerUp can be hidden from
    // the game when the UI acts on the lift.
    if (!s.primary.held && !GetPointerUpRaw()) return;
    s.primary.claimed = true;
    for (auto& t : s.touches)
        if (t.id == s.primary.id) t.claimed = true;
    // The joystick may have taken this press already, so it has to let go.
    s.joystick.Release(s.primary.id);
}

// The test is stored in the current world and goes away with it, so each new world needs its own.
// With no current world the call does nothing.
void Input::SetPointerClaimTest(ClaimTest test) {
    if (World* w = World::Current()) w->Local<WorldClaim>().test = std::move(test);
}

// Includes fingers lifted this frame, with held false; touchCount leaves those out.
const std::vector<PointerState>& Input::touches() {
    std::erase_if(S().touches, [](const PointerState& t) { return !t.held && !ThisFrame(t.upFrame); });
    return S().touches;
}

int Input::touchCount() {
    int n = 0;
    for (const auto& t : touches()) n += t.held ? 1 : 0;
    return n;
}

// The left button is the primary pointer as long as that is not a finger. Claims are not
// considered, so a press on the UI counts here.
bool Input::GetMouseButton(int button) {
    if (button == SDL_BUTTON_LEFT) return S().primary.held && !S().primaryIsTouch;
    return button > 0 && size_t(button) < S().mouseButtons.size() && S().mouseButtons[size_t(button)].held;
}

bool Input::GetMouseButtonDown(int button) {
    if (button == SDL_BUTTON_LEFT) return !S().primaryIsTouch && GetPointerDownRaw();
    return button > 0 && size_t(button) < S().mouseButtons.size() &&
           ThisFrame(S().mouseButtons[size_t(button)].downFrame);
}

bool Input::GetMouseButtonUp(int button) {
    if (button == SDL_BUTTON_LEFT) return !S().primaryIsTouch && GetPointerUpRaw();
    return button > 0 && size_t(button) < S().mouseButtons.size() &&
           ThisFrame(S().mouseButtons[size_t(button)].upFrame);
}

// ------------------------------------------------------------------------------------------------
// Keys

bool Input::GetKey(SDL_Scancode key) { return key >= 0 && key < SDL_NUM_SCANCODES && S().keys[key].held; }
bool Input::GetKeyDown(SDL_Scancode key) {
    return key >= 0 && key < SDL_NUM_SCANCODES && ThisFrame(S().keys[key].downFrame);
}
bool Input::GetKeyUp(SDL_Scancode key) {
    return key >= 0 && key < SDL_NUM_SCANCODES && ThisFrame(S().keys[key].upFrame);
}
bool Input::anyKeyDown() { return ThisFrame(S().anyKeyFrame); }

// GetKeyDown checks the range first, so the array is not indexed with a bad key. GetKeyPlain
// relies on GetKey in the same way.
bool Input::GetKeyDownPlain(SDL_Scancode key) { return GetKeyDown(key) && !S().keys[key].chord; }
bool Input::GetKeyPlain(SDL_Scancode key) { return GetKey(key) && !S().keys[key].chord; }

const std::vector<KeyEvent>& Input::keyEvents() {
    State& s = S();
    s.keyEventsNow.clear();
    for (const KeyEvent& e : s.keyEvents)
        if (ThisFrame(e.frame)) s.keyEventsNow.push_back(e);
    return s.keyEventsNow;
}

bool Input::modifierHeld() {
    for (SDL_Scancode k : {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL,
                           SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI})
        if (GetKey(k)) return true;
    return false;
}

// ------------------------------------------------------------------------------------------------
// Gamepads

int Input::gamepadCount() { return int(S().pads.size()); }

// A negative pad asks all pads; a number past the last one matches none and gives false. The Down
// and Up versions follow the same rule.
bool Input::GetGamepadButton(SDL_GameControllerButton button, int pad) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return false;
    for (size_t i = 0; i < S().pads.size(); ++i)
        if ((pad < 0 || size_t(pad) == i) && S().pads[i].buttons[button].held) return true;
    return false;
}

bool Input::GetGamepadButtonDown(SDL_GameControllerButton button, int pad) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return false;
    for (size_t i = 0; i < S().pads.size(); ++i)
        if ((pad < 0 || size_t(pad) == i) && ThisFrame(S().pads[i].buttons[button].downFrame)) return true;
    return false;
}

bool Input::GetGamepadButtonUp(SDL_GameControllerButton button, int pad) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return false;
    for (size_t i = 0; i < S().pads.size(); ++i)
        if ((pad < 0 || size_t(pad) == i) && ThisFrame(S().pads[i].buttons[button].upFrame)) return true;
    return false;
}

// Needs a real index: unlike the button queries, a negative pad gives 0 here. The dead zone is not
// applied, and y keeps SDL's sign, positive downwards.
float Input::GetGamepadAxisRaw(SDL_GameControllerAxis axis, int pad) {
    Pad* p = PadAt(pad);
    if (!p || axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return 0.f;
    return p->axes[axis];
}

Vector2 Input::GetGamepadStick(int pad) {
    Pad* p = PadAt(pad);
    if (!p) return {0.f, 0.f};
    // SDL's stick y grows downwards, so it is negated to make up positive, as with the W key and
    // screen positions.
    Vector2 v{p->axes[SDL_CONTROLLER_AXIS_LEFTX], -p->axes[SDL_CONTROLLER_AXIS_LEFTY]};
    float m = glm::length(v);
    // The upper limit keeps 1 - dz away from zero in the division below, whatever gamepadDeadZone
    // is set to.
    float dz = Mathf::Clamp(gamepadDeadZone, 0.f, 0.95f);
    if (m <= dz) return {0.f, 0.f};
    // Radial dead zone, rescaled so the stick still reaches full travel just past it.
    float scaled = std::min(1.f, (m - dz) / (1.f - dz));
    return v * (scaled / m);
}

// ------------------------------------------------------------------------------------------------
// Axes

Vector2 Input::GetScreenSteer() {
    Vector2 v{0.f, 0.f};
    v.x += (KeyHeld(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) ? 1.f : 0.f) - (KeyHeld(SDL_SCANCODE_A, SDL_SCANCODE_LEFT) ? 1.f : 0.f);
    v.y += (KeyHeld(SDL_SCANCODE_W, SDL_SCANCODE_UP) ? 1.f : 0.f) - (KeyHeld(SDL_SCANCODE_S, SDL_SCANCODE_DOWN) ? 1.f : 0.f);
    for (int i = 0; i < gamepadCount(); ++i) v += GetGamepadStick(i);
    v += S().joystick.value();
    float m = glm::length(v);
    return m > 1.f ? v / m : v;
}

// Turns screen steering into world x and z, returned as x and y. At yaw 90 pushing up, (0, 1),
// gives (1, 0), along world +x. The clamp matters for input longer than 1: (1, 1) at yaw 45 would
// give x of about 1.41.
Vector2 Input::ScreenToWorldSteer(Vector2 screen, float yawDegrees) {
    float a = yawDegrees * Mathf::Deg2Rad;
    float s = std::sin(a), c = std::cos(a);
    // The camera's flattened forward is (sin, cos) in world (x, z), its right (cos, −sin).
    Vector2 world{screen.x * c + screen.y * s, -screen.x * s + screen.y * c};
    return {Mathf::Clamp(world.x, -1.f, 1.f), Mathf::Clamp(world.y, -1.f, 1.f)};
}

float Input::GetAxis(std::string_view name) {
    State& s = S();
    // An override wins for any name, even one that is otherwise unknown, and is returned as set,
    // without turning by the camera yaw.
    if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
    bool horizontal = name == "Horizontal";
    if (!horizontal && name != "Vertical") return 0.f;
    Vector2 w = ScreenToWorldSteer(GetScreenSteer(), s.cameraYaw);
    return horizontal ? w.x : w.y;
}

void Input::SetJoystickCameraYaw(float degrees) { S().cameraYaw = degrees; }

void Input::SetJoystickCameraYawFrom(const Transform& camera) {
    Vector3 f = camera.forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) return;  // looking straight down: keep the last yaw
    // Measured from +z towards +x, as ScreenToWorldSteer expects: a forward of (1, 0, 0) gives 90.
    S().cameraYaw = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

float Input::joystickCameraYaw() { return S().cameraYaw; }

VirtualJoystick& Input::joystick() {
    EnsureSized();
    return S().joystick;
}

void Input::SetJoystickEnabled(bool enabled) {
    VirtualJoystick& j = joystick();
    j.enabled = enabled;
    // Drops a grab in progress, so a finger already on the stick does not go on steering.
    if (!enabled) j.Cancel();
}

// ------------------------------------------------------------------------------------------------
// Scripted input

void Input::SetAxisOverride(std::string_view name, float value) {
    S().overrides[std::string(name)] = Mathf::Clamp(value, -1.f, 1.f);
}

void Input::ClearAxisOverride(std::string_view name) {
    auto& o = S().overrides;
    if (auto it = o.find(name); it != o.end()) o.erase(it);
}

void Input::ClearAxisOverrides() { S().overrides.clear(); }

void Input::InjectKey(SDL_Scancode key, bool down) {
    if (key < 0 || key >= SDL_NUM_SCANCODES) return;
    // The modifiers are read before this key is marked held, so injecting Ctrl alone is not a
    // chord. A release skips the check.
    Key(key, down, down && modifierHeld());
}

void Input::InjectPointerMove(Vector2 position) {
    S().mousePosition = position;
    PointerMove(kMouseId, position, false);
}

void Input::InjectPointer(Vector2 position, bool down) {
    // Moving first puts the pointer in place before the button changes, so a release at a new spot
    // records a Move and then the Up, and the joystick is dragged there before it is let go.
    InjectPointerMove(position);
    if (down)
        PointerDown(kMouseId, position, false, AskClaim(position));
    else
        PointerUp(kMouseId, position);
}

void Input::InjectTouch(int64_t finger, Vector2 position, TouchPhase phase) { Touch(finger, position, phase); }

void Input::InjectGamepadAxis(int pad, SDL_GameControllerAxis axis, float value) {
    if (pad < 0 || axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
    InjectedPad(pad).axes[axis] = Mathf::Clamp(value, -1.f, 1.f);
    if (std::fabs(value) > gamepadDeadZone) S().lastDevice = InputDevice::Gamepad;
}

void Input::InjectGamepadButton(int pad, SDL_GameControllerButton button, bool down) {
    if (pad < 0 || button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
    PadButton(InjectedPad(pad).buttons[button], button, down);
}

void Input::InjectScroll(Vector2 notches) {
    State& s = S();
    // Several wheel events in one frame add up, two of 0.5 giving 1; the first of a new frame
    // starts again from zero.
    if (s.scrollFrame != StampFrame()) s.scroll = {0.f, 0.f};
    s.scrollFrame = StampFrame();
    s.scroll += notches;
}

Vector2 Input::scrollDelta() {
    const State& s = S();
    return ThisFrame(s.scrollFrame) ? s.scroll : Vector2{0.f, 0.f};
}

InputDevice Input::lastDevice() { return S().lastDevice; }

void Input::Reset() {
    State& s = S();
    // Handles must be closed before the state is replaced, since that drops the only pointers to
    // them. Claim tests live in their worlds and are not touched.
    for (auto& p : s.pads)
        if (p.controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(p.controller);
    s = State{};
    gamepadDeadZone = 0.2f;
}

}  // namespace td
