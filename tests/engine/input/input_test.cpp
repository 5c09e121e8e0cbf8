/*
 * Feeds simulated keys, mouse, touches, gamepads and raw SDL events into the static Input state
 * and checks what it reports back. Held state, pointer position, axes and the on-screen joystick
 * answer as soon as something is injected, while press and release edges and the key event list
 * are checked after HeadlessWorld has stepped a frame. That state is shared by the whole process,
 * so each test builds its own HeadlessWorld, and the last test checks that nothing carries over
 * from one world to the next.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// GoogleTest builds a new fixture for each test, so hw is new each time as well.
class InputTest : public ::testing::Test {
protected:
    HeadlessWorld hw;
    // Runs after hw is built. The pixel numbers below rely on this size: the joystick's radius,
    // its left half and the flipped y all follow from 1000 x 600.
    void SetUp() override { Input::SetScreenSize(1000, 600); }
};

// One row of held keys and the axes they should give; positive vertical means W or up.
struct KeyCase {
    const char* what;
    std::vector<SDL_Scancode> keys;
    float horizontal, vertical;
};

TEST_F(InputTest, KeysMakeTheAxesCombinedAndClampedToTheUnitCircle) {
    // 1/√2: W and D together give (1, 1), whose length √2 is scaled back to 1, leaving 0.7071 on
    // each axis.
    const float d = 0.70710678f;
    const KeyCase cases[] = {
        {"nothing", {}, 0.f, 0.f},
        {"D", {SDL_SCANCODE_D}, 1.f, 0.f},
        {"left arrow", {SDL_SCANCODE_LEFT}, -1.f, 0.f},
        {"W", {SDL_SCANCODE_W}, 0.f, 1.f},
        {"down arrow", {SDL_SCANCODE_DOWN}, 0.f, -1.f},
        {"W and D", {SDL_SCANCODE_W, SDL_SCANCODE_D}, d, d},
        {"A and D cancel", {SDL_SCANCODE_A, SDL_SCANCODE_D}, 0.f, 0.f},
        {"D and right arrow do not add up", {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, 1.f, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto k : c.keys) Input::InjectKey(k, true);
        hw.StepFrame();
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.horizontal, 1e-5f);
        EXPECT_NEAR(Input::GetAxis("Vertical"), c.vertical, 1e-5f);
        // Let go before the next row, or its axes would include these keys too.
        for (auto k : c.keys) Input::InjectKey(k, false);
    }
    EXPECT_EQ(Input::GetAxis("Fire1"), 0.f);
}

// Several presses of one key in a slow frame stay apart, in order, with their chords.
TEST_F(InputTest, KeyEventsKeepEveryPressAndReleaseOfTheFrameInOrder) {
    Input::InjectKey(SDL_SCANCODE_DOWN, true);
    Input::InjectKey(SDL_SCANCODE_DOWN, false);
    Input::InjectKey(SDL_SCANCODE_DOWN, true);
    // Seven injections but six events: this one is dropped, so Alt lands at index 3 below, not 4.
    Input::InjectKey(SDL_SCANCODE_DOWN, true);  // a repeat of a held key is no press
    Input::InjectKey(SDL_SCANCODE_LALT, true);
    Input::InjectKey(SDL_SCANCODE_RETURN, true);
    // Gamepad buttons join the same list, with an unknown scancode as the key, so a reader has to
    // look at padButton to tell them apart.
    Input::InjectGamepadButton(0, SDL_CONTROLLER_BUTTON_A, true);
    hw.StepFrame(0.2f);
    const std::vector<KeyEvent>& e = Input::keyEvents();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_TRUE(e[0].key == SDL_SCANCODE_DOWN && e[0].down);
    EXPECT_TRUE(e[1].key == SDL_SCANCODE_DOWN && !e[1].down);
    // The chord is settled at the moment of the press: Alt went down later in this same frame and
    // does not mark the earlier press.
    EXPECT_TRUE(e[2].key == SDL_SCANCODE_DOWN && e[2].down && !e[2].chord);
    EXPECT_TRUE(e[3].key == SDL_SCANCODE_LALT && e[3].down);
    EXPECT_TRUE(e[4].key == SDL_SCANCODE_RETURN && e[4].chord) << "pressed with Alt held";
    EXPECT_TRUE(e[5].key == SDL_SCANCODE_UNKNOWN && e[5].padButton == SDL_CONTROLLER_BUTTON_A && e[5].down);
    hw.StepFrame();
    EXPECT_TRUE(Input::keyEvents().empty()) << "the next frame starts with none";
}

TEST_F(InputTest, KeyDownAndUpLastOneFrameHeldLastsUntilRelease) {
    Input::InjectKey(SDL_SCANCODE_SPACE, true);
    hw.StepFrame();
    EXPECT_TRUE(Input::GetKeyDown(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(Input::GetKey(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(Input::anyKeyDown());
    hw.StepFrame();
    EXPECT_FALSE(Input::GetKeyDown(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(Input::GetKey(SDL_SCANCODE_SPACE));
    // The release is an edge of its own: in the next frame the key is up and no longer held, and
    // one frame later the edge is gone too.
    Input::InjectKey(SDL_SCANCODE_SPACE, false);
    hw.StepFrame();
    EXPECT_TRUE(Input::GetKeyUp(SDL_SCANCODE_SPACE));
    EXPECT_FALSE(Input::GetKey(SDL_SCANCODE_SPACE));
    hw.StepFrame();
    EXPECT_FALSE(Input::GetKeyUp(SDL_SCANCODE_SPACE));
}

// A component reading input in Update sees what arrived before the frame, exactly once.
struct PressCounter : Behaviour {
    int downs = 0, ups = 0, helds = 0;
    void Update() override {
        // Each true adds 1, so the three fields count frames in which the state was seen, not
        // events.
        downs += Input::GetPointerDown();
        ups += Input::GetPointerUp();
        helds += Input::GetPointer();
    }
};

TEST_F(InputTest, PointerPressSeenOnceByTheGameAndPositionFollowsTheMouse) {
    auto* counter = &hw.Create("reader").AddComponent<PressCounter>();
    Input::InjectPointer({700.f, 300.f}, true);
    hw.StepFrames(3);
    // One press over three frames: the edge shows in a single Update, the held state in all three.
    EXPECT_EQ(counter->downs, 1);
    EXPECT_EQ(counter->helds, 3);
    Input::InjectPointerMove({750.f, 320.f});
    EXPECT_EQ(Input::pointerPosition(), Vector2(750.f, 320.f));
    Input::InjectPointer({760.f, 330.f}, false);
    hw.StepFrames(2);
    EXPECT_EQ(counter->ups, 1);
    // Still 3, because the release came in before the two later frames ran.
    EXPECT_EQ(counter->helds, 3);
}

// A tap shorter than a frame must not be lost: both edges are reported although the pointer is
// already up when the frame reads it.
TEST_F(InputTest, PressAndReleaseWithinOneFrameAreBothSeen) {
    Input::InjectPointer({700.f, 300.f}, true);
    Input::InjectPointer({700.f, 300.f}, false);
    hw.StepFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
}

TEST_F(InputTest, PressesTheUiTakesNeverReachTheGameNorTheJoystick) {
    // A button in the lower left, where the joystick would otherwise grab the press.
    Input::SetPointerClaimTest([](Vector2 p) { return p.x < 100.f && p.y < 100.f; });
    Input::InjectPointer({50.f, 50.f}, true);
    hw.StepFrame();
    // The raw query still reports the press, so the UI can act on it, while the filtered one hides
    // it from the game.
    EXPECT_TRUE(Input::GetPointerDownRaw());
    EXPECT_TRUE(Input::pointerClaimed());
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_FALSE(Input::joystick().active);
    Input::InjectPointer({50.f, 50.f}, false);
    hw.StepFrame();
    // The release of a claimed press is withheld as well, so the game never gets an up without its
    // down.
    EXPECT_FALSE(Input::GetPointerUp());

    // Outside the button the same screen corner steers.
    Input::InjectPointer({200.f, 200.f}, true);
    hw.StepFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::joystick().active);
    // A widget that claims later in the frame takes the press back from the stick.
    Input::ClaimPointer();
    // The claim works at once, with no frame stepped: the held state and the grabbed stick are
    // both dropped.
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_FALSE(Input::joystick().active);
}

TEST_F(InputTest, JoystickGrabsOnlyOnTheLeftAndClampsTheKnob) {
    VirtualJoystick& j = Input::joystick();
    // 61.875 px here: 0.11 of 562.5.
    const float r = j.radius;
    // 0.11 of the design's height on screen: on this 5:3 screen, the height 16:9 takes of 1000 px.
    EXPECT_NEAR(r, 0.11f * 1000.f * 9.f / 16.f, 1e-3f);
    Input::InjectPointer({800.f, 300.f}, true);  // right half: not the stick
    EXPECT_FALSE(j.active);
    Input::InjectPointer({800.f, 300.f}, false);

    Input::InjectPointer({200.f, 200.f}, true);
    ASSERT_TRUE(j.active);
    EXPECT_EQ(j.centre, Vector2(200.f, 200.f));
    // Half the radius upwards gives exactly half an axis, so the on-screen stick has no dead zone,
    // unlike the gamepad's.
    Input::InjectPointerMove({200.f, 200.f + r * 0.5f});
    hw.StepFrame();
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-4f);
    // Three radii out, yet the knob stays on the rim and the axis at 1. The y is back at 200, so
    // Vertical returns to 0.
    Input::InjectPointerMove({200.f + r * 3.f, 200.f});  // beyond the rim
    EXPECT_NEAR(glm::length(j.knobOffset), r, 1e-3f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.f, 1e-5f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.f, 1e-5f);
    Input::InjectPointer({200.f + r * 3.f, 200.f}, false);
    EXPECT_FALSE(j.active);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
    // Letting go also sends the centre back from the place of the press to its resting place.
    EXPECT_EQ(j.centre, VirtualJoystick::RestCentre(1000, 600));

    Input::SetJoystickEnabled(false);
    Input::InjectPointer({200.f, 200.f}, true);
    EXPECT_FALSE(j.active);
}

TEST_F(InputTest, SecondFingerSteersWhileTheFirstIsOnAButton) {
    Input::SetPointerClaimTest([](Vector2 p) { return p.x > 900.f; });
    Input::InjectTouch(7, {950.f, 100.f}, TouchPhase::Began);  // on the button
    Input::InjectTouch(8, {150.f, 150.f}, TouchPhase::Began);  // the steering thumb
    // 100 px down is more than the radius of about 62, so Vertical is clamped to -1.
    Input::InjectTouch(8, {150.f, 150.f - 100.f}, TouchPhase::Moved);
    hw.StepFrame();
    EXPECT_EQ(Input::touchCount(), 2);
    // The first finger stays the main pointer, and its claim does not stop the second finger from
    // steering.
    EXPECT_EQ(Input::pointer().id, 7);
    EXPECT_TRUE(Input::pointerClaimed());
    EXPECT_TRUE(Input::joystick().active);
    EXPECT_NEAR(Input::GetAxis("Vertical"), -1.f, 1e-5f);
    Input::InjectTouch(8, {150.f, 50.f}, TouchPhase::Ended);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
}

// One gamepad reading and its result; v has the opposite sign to y because SDL's axis grows
// downwards.
struct StickCase {
    float x, y;          // raw SDL axes (y down)
    float h, v;          // expected axes
};

TEST_F(InputTest, GamepadStickHasARadialDeadZoneAndReachesFullTravel) {
    // The dead zone is a circle of radius 0.2, not a limit per axis: (0.1, -0.15) has length 0.18
    // and counts as nothing.
    const StickCase cases[] = {
        {0.15f, 0.f, 0.f, 0.f},        // inside the dead zone
        {0.1f, -0.15f, 0.f, 0.f},      // inside, diagonally
        {0.6f, 0.f, 0.5f, 0.f},        // (0.6 − 0.2) / 0.8
        {1.f, 0.f, 1.f, 0.f},
        {0.f, -1.f, 0.f, 1.f},         // pushed away: up on screen
        {0.f, 1.f, 0.f, -1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        // Axis values stay until replaced, so each row sets both and leaves nothing of the row
        // before.
        Input::InjectGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, c.x);
        Input::InjectGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, c.y);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.h, 1e-5f);
        EXPECT_NEAR(Input::GetAxis("Vertical"), c.v, 1e-5f);
    }
}

TEST_F(InputTest, StickAndKeysAddButNeverPassFullScale) {
    Input::InjectGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 1.f);
    Input::InjectKey(SDL_SCANCODE_D, true);
    // Stick 1 plus key 1 would be 2 and is held at 1. The stick stays pushed below, where A's -1
    // cancels it.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.f, 1e-6f);
    Input::InjectKey(SDL_SCANCODE_D, false);
    Input::InjectKey(SDL_SCANCODE_A, true);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.f, 1e-6f);
}

// In world, the second component is z, although Vector2 calls it y.
struct YawCase {
    float yaw;
    Vector2 screen;   // pushed direction on screen
    Vector2 world;    // expected (Horizontal, Vertical) = world (x, z)
};

TEST_F(InputTest, JoystickIsCameraAlignedForACameraTurnedAboutY) {
    const float d = 0.70710678f;
    // Up on screen becomes (sin yaw, cos yaw) and right becomes (cos yaw, -sin yaw); at 45
    // degrees, up gives (0.7071, 0.7071).
    const YawCase cases[] = {
        {0.f, {0.f, 1.f}, {0.f, 1.f}},
        {0.f, {1.f, 0.f}, {1.f, 0.f}},
        {90.f, {0.f, 1.f}, {1.f, 0.f}},    // camera looks along +x: up drives +x
        {90.f, {1.f, 0.f}, {0.f, -1.f}},   // its right is −z
        {180.f, {0.f, 1.f}, {0.f, -1.f}},
        {-90.f, {0.f, 1.f}, {-1.f, 0.f}},
        {45.f, {0.f, 1.f}, {d, d}},
        {45.f, {1.f, 0.f}, {d, -d}},
    };
    VirtualJoystick& j = Input::joystick();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << " push " << c.screen.x << "," << c.screen.y);
        EXPECT_NEAR(Input::ScreenToWorldSteer(c.screen, c.yaw).x, c.world.x, 1e-5f);
        Input::SetJoystickCameraYaw(c.yaw);
        Input::InjectPointer({200.f, 200.f}, true);
        // Pushed exactly one radius, so the axes have length 1 and compare directly with the unit
        // vectors of the table.
        Input::InjectPointerMove(Vector2(200.f, 200.f) + c.screen * j.radius);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.world.x, 1e-4f);
        EXPECT_NEAR(Input::GetAxis("Vertical"), c.world.y, 1e-4f);
        // Ends the grab, so the next row presses anew under its own yaw.
        Input::InjectPointer(Vector2(200.f, 200.f) + c.screen * j.radius, false);
    }
}

TEST_F(InputTest, CameraYawIsTakenFromTheCameraTransform) {
    auto& cam = hw.Create("camera");
    // Tilted 30 degrees down as well as turned 90, to show that the pitch does not disturb the yaw
    // read back.
    cam.transform().SetRotation(Quaternion(glm::radians(Vector3(30.f, 90.f, 0.f))));
    Input::SetJoystickCameraYawFrom(cam.transform());
    EXPECT_NEAR(Input::joystickCameraYaw(), 90.f, 1e-3f);
    Input::InjectKey(SDL_SCANCODE_W, true);
    // The yaw turns keys too, not just the joystick: with the camera facing +x, W drives
    // Horizontal.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.f, 1e-4f);
}

TEST_F(InputTest, AxisOverrideReplacesEverythingUntilCleared) {
    Input::InjectKey(SDL_SCANCODE_D, true);
    Input::SetAxisOverride("Horizontal", -0.25f);
    Input::SetAxisOverride("Vertical", 3.f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.25f);
    // Overrides are clamped like other input: 3 becomes 1.
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.f);
    Input::ClearAxisOverrides();
    // D was held all along, so its value shows again once the override is gone.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.f);
}

// Sets just the type; the caller fills in the fields that type uses.
SDL_Event Event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST_F(InputTest, SdlEventsAreReadAsTheyComeFromTheWindow) {
    SDL_Event key = Event(SDL_KEYDOWN);
    key.key.keysym.scancode = SDL_SCANCODE_UP;
    Input::ProcessEvent(key);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.f);
    SDL_Event focus = Event(SDL_WINDOWEVENT);
    // Losing focus lets go of held keys, since a key released while another window has focus might
    // never be reported here.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::ProcessEvent(focus);
    EXPECT_FALSE(Input::GetKey(SDL_SCANCODE_UP));

    // Window y grows downwards; ours grows upwards.
    SDL_Event down = Event(SDL_MOUSEBUTTONDOWN);
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 0;
    Input::ProcessEvent(down);
    // The position is the pixel's centre: x is 10 + 0.5, y is 600 - 0 - 0.5.
    EXPECT_NEAR(Input::pointerPosition().x, 10.5f, 1e-4f);
    EXPECT_NEAR(Input::pointerPosition().y, 599.5f, 1e-4f);
    EXPECT_TRUE(Input::GetMouseButton(SDL_BUTTON_LEFT));

    // Mouse events SDL makes up from touches are not counted twice.
    SDL_Event fake = Event(SDL_MOUSEBUTTONUP);
    fake.button.which = SDL_TOUCH_MOUSEID;
    fake.button.button = SDL_BUTTON_LEFT;
    Input::ProcessEvent(fake);
    // The made-up release was ignored, so the real press from above still holds.
    EXPECT_TRUE(Input::GetPointer());

    SDL_Event finger = Event(SDL_FINGERDOWN);
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f;
    Input::ProcessEvent(finger);
    ASSERT_EQ(Input::touchCount(), 1);
    // SDL gives finger positions as fractions of the window: 0.25 x 1000 = 250 across, and (1 -
    // 0.25) x 600 = 450 up.
    EXPECT_NEAR(Input::touches()[0].position.x, 250.f, 1e-3f);
    EXPECT_NEAR(Input::touches()[0].position.y, 450.f, 1e-3f);
}

TEST_F(InputTest, GamepadButtonsHaveFrameEdges) {
    Input::InjectGamepadButton(1, SDL_CONTROLLER_BUTTON_A, true);
    hw.StepFrame();
    // The count reaches up to the highest index used, so pad 1 alone makes it 2.
    EXPECT_EQ(Input::gamepadCount(), 2);
    // Without a pad index the query finds the press on pad 1.
    EXPECT_TRUE(Input::GetGamepadButtonDown(SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(Input::GetGamepadButton(SDL_CONTROLLER_BUTTON_A, 0));
    EXPECT_TRUE(Input::GetGamepadButton(SDL_CONTROLLER_BUTTON_A, 1));
    hw.StepFrame();
    EXPECT_FALSE(Input::GetGamepadButtonDown(SDL_CONTROLLER_BUTTON_A));
}

TEST(InputResetTest, EveryTestStartsWithNothingHeld) {
    {
        // The inner scope ends this world with W still held and the override still set; the second
        // world must see neither.
        HeadlessWorld hw;
        Input::InjectKey(SDL_SCANCODE_W, true);
        Input::SetAxisOverride("Horizontal", 1.f);
    }
    HeadlessWorld hw;
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
}

}  // namespace
}  // namespace td
