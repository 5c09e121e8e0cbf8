// Everything the player presses: the primary pointer (mouse or first touch), every touch, keys,
// gamepads, and the steering axes "Horizontal" and "Vertical" that combine keyboard, gamepad
// stick and the on-screen joystick. Screen positions are pixels, origin bottom-left, y up.
//
// Events arrive from the window (ProcessEvent) or from tests and the autopilot (Inject*), and
// change the state at once. Every press and release remembers the frame it belongs to, so
// "down this frame" needs no per-frame call: an event handled between frames belongs to the next
// frame, one handled inside a frame to that frame.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/virtual_joystick.h"

namespace td {

class Transform;

// One press of a pointer: the mouse or a touch finger.
struct PointerState {
    int64_t id = 0;
    Vector2 position{0.f, 0.f};
    bool held = false;
    // A UI widget took this press: the game does not see it (until it is released).
    bool claimed = false;
    int64_t downFrame = -1000;
    int64_t upFrame = -1000;
};

enum class TouchPhase { Began, Moved, Ended };

// A press, release or move of the primary pointer, at the place it happened. A slow frame may
// hold several; the UI plays them in order so a click is judged where it was released.
struct PointerEvent {
    enum class Kind { Down, Up, Move };
    Kind kind = Kind::Move;
    Vector2 position{0.f, 0.f};
    int64_t frame = -1000;
};

// A key or pad button pressed or let go. A slow frame may hold several presses of one key (two
// Downs and a Return in a fifth of a second); the UI plays them in order so each one acts.
struct KeyEvent {
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;  // a key, or UNKNOWN for a pad button
    int padButton = -1;                       // SDL_GameControllerButton of any pad, or −1
    bool down = false;
    bool chord = false;  // pressed while Alt, Ctrl or GUI was held: the window's, not the menu's
    int64_t frame = -1000;
};

// What the player touched last: hints name the controls of that device.
enum class InputDevice { Mouse, Touch, Keyboard, Gamepad };

class Input {
public:
    static constexpr int64_t kMouseId = -1;

    // --- fed by the window ---------------------------------------------------------------
    static void ProcessEvent(const SDL_Event& e);
    // The drawable size in pixels; positions are flipped and scaled with it.
    static void SetScreenSize(int w, int h);
    static int screenWidth();
    static int screenHeight();
    // Opens the SDL game-controller subsystem (done by itself on the first window event).
    static void InitGamepads();

    // --- primary pointer (as the game sees it: nothing the UI claimed) ---------------------
    static Vector2 pointerPosition();
    static bool GetPointer();
    static bool GetPointerDown();
    static bool GetPointerUp();
    // Unfiltered, for the UI itself.
    static const PointerState& pointer();
    static bool GetPointerDownRaw();
    static bool GetPointerUpRaw();
    static bool pointerClaimed();
    // This frame's presses, releases and moves of the primary pointer, in the order they came.
    static const std::vector<PointerEvent>& pointerEvents();
    // The UI takes the current press of the primary pointer; the joystick lets go of it too.
    static void ClaimPointer();
    // Asked for every new press (mouse or touch): return true when a widget lies under it.
    // Presses it takes never reach the game or the joystick. Set for the current world (its UI).
    using ClaimTest = std::function<bool(Vector2 screenPoint)>;
    static void SetPointerClaimTest(ClaimTest test);
    // Fingers on the screen (and those lifted this frame).
    static const std::vector<PointerState>& touches();
    static int touchCount();
    // Mouse wheel and two-finger touchpad swipes this frame, in wheel notches (fractions from
    // a touchpad): y > 0 away from the player (up), x > 0 to the right.
    static Vector2 scrollDelta();
    // Mouse buttons by SDL number (1 left, 2 middle, 3 right); not filtered by claims.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // --- keys -----------------------------------------------------------------------------
    static bool GetKey(SDL_Scancode key);
    static bool GetKeyDown(SDL_Scancode key);
    static bool GetKeyUp(SDL_Scancode key);
    // Down this frame with no Alt, Ctrl or GUI key held at the press: Alt+Enter and the like are
    // the window's and the system's, not the menu's.
    static bool GetKeyDownPlain(SDL_Scancode key);
    // Held, and pressed without a modifier.
    static bool GetKeyPlain(SDL_Scancode key);
    static bool modifierHeld();
    static bool anyKeyDown();
    // This frame's key and pad-button presses and releases, in the order they came (repeats of
    // a held key are not presses).
    static const std::vector<KeyEvent>& keyEvents();

    // The device of the latest press, key, button or stick push (the mouse until then).
    static InputDevice lastDevice();

    // --- gamepads ---------------------------------------------------------------------------
    static int gamepadCount();
    // pad < 0: any pad.
    static bool GetGamepadButton(SDL_GameControllerButton button, int pad = -1);
    static bool GetGamepadButtonDown(SDL_GameControllerButton button, int pad = -1);
    static bool GetGamepadButtonUp(SDL_GameControllerButton button, int pad = -1);
    // −1 … 1 as the device reports it (stick y grows downwards here, as in SDL).
    static float GetGamepadAxisRaw(SDL_GameControllerAxis axis, int pad = 0);
    // Left stick with the radial dead zone applied, y up, length 0 … 1.
    static Vector2 GetGamepadStick(int pad = 0);
    static inline float gamepadDeadZone = 0.2f;

    // --- steering axes ----------------------------------------------------------------------
    // "Horizontal" is world x, "Vertical" world z, each −1 … 1; any other name reads 0.
    static float GetAxis(std::string_view name);
    // Keyboard + stick + joystick as a screen direction (x right, y up), length 0 … 1.
    static Vector2 GetScreenSteer();
    // The camera's turn about y: "up" on screen drives along the camera's flattened forward.
    static void SetJoystickCameraYaw(float degrees);
    static void SetJoystickCameraYawFrom(const Transform& camera);
    static float joystickCameraYaw();
    // Screen direction to the world (x, z) the axes report, for a camera turned `yawDegrees`.
    static Vector2 ScreenToWorldSteer(Vector2 screen, float yawDegrees);
    static VirtualJoystick& joystick();
    static void SetJoystickEnabled(bool enabled);

    // --- scripted input (tests, autopilot) -----------------------------------------------
    // Replaces the named axis while set (clamped to −1 … 1).
    static void SetAxisOverride(std::string_view name, float value);
    static void ClearAxisOverride(std::string_view name);
    static void ClearAxisOverrides();
    static void InjectKey(SDL_Scancode key, bool down);
    // The mouse: moves to `position`, then presses or releases the left button.
    static void InjectPointer(Vector2 position, bool down);
    static void InjectPointerMove(Vector2 position);
    static void InjectTouch(int64_t finger, Vector2 position, TouchPhase phase);
    // Wheel notches (or touchpad travel) for this frame, added up when several arrive.
    static void InjectScroll(Vector2 notches);
    // Creates the pad slot when needed.
    static void InjectGamepadAxis(int pad, SDL_GameControllerAxis axis, float value);
    static void InjectGamepadButton(int pad, SDL_GameControllerButton button, bool down);

    // Back to a fresh process's state (tests).
    static void Reset();
};

}  // namespace td
