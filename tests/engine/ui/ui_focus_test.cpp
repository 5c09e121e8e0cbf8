// Keyboard and gamepad focus: the nearest button in a direction, pressing, Back on the top-most
// panel only, the highlight's coming and going, typing, scrolling into view, held keys.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/ui_focus.h"
#include "ui_fixture.h"

namespace td::testing {
namespace {

// Drives focus through injected keys, pad buttons and stick pushes, then reads the result from the
// navigator's focused object and from the clicked string. The helpers step the world themselves,
// so a test checks state straight after a call.
class FocusTest : public UITest {
protected:
    // A 3 × 2 grid of buttons "B<row><column>" in a panel that is a focus scope.
    void SetUp() override {
        // The base set-up comes first because Make and Sprite need its world and canvas root.
        UITest::SetUp();
        GameObject& p = Make("Panel");
        p.AddComponent<UIWidget>().SetDimensions(1280.f, 720.f);
        panel = &p.AddComponent<UIFocusScope>();
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col) {
                const std::string name = "B" + std::to_string(row) + std::to_string(col);
                // Row 1, column 2 gives x = -300 + 600 = 300 and y = 100 - 200 = -100, named B12.
                // At 200 × 100 each, neighbours have 100 units of space between them both ways.
                UIButton& b = Button(name, {-300.f + 300.f * col, 100.f - 200.f * row}, &p.transform());
                // The name is captured by value because it dies with this loop pass. Each click
                // appends to one string, so a test can check both the order and the number of
                // presses.
                b.onClick.push_back([this, name] { clicked += name + " "; });
            }
    }
    UIButton& Button(const std::string& name, Vector2 pos, Transform* parent, Vector2 size = {200.f, 100.f}) {
        UISprite& s = Sprite(name, pos, size, 1, parent);
        return s.gameObject().AddComponent<UIButton>();
    }
    // One frame down and one frame up make a single press, and the key is not left held for the
    // next call.
    void Key(SDL_Scancode k) {
        Input::InjectKey(k, true);
        hw().StepFrame();
        Input::InjectKey(k, false);
        hw().StepFrame();
    }
    void Pad(SDL_GameControllerButton b) {
        Input::InjectGamepadButton(0, b, true);
        hw().StepFrame();
        Input::InjectGamepadButton(0, b, false);
        hw().StepFrame();
    }
    // SDL's vertical axis grows downwards, so y is negated and callers pass up as positive:
    // Stick(-0.1, -0.9) sends +0.9, which is down. Centring the stick for a frame makes the next
    // push a new one.
    void Stick(float x, float y) {
        Input::InjectGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, x);
        Input::InjectGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, -y);
        hw().StepFrame();
        Input::InjectGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.f);
        Input::InjectGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 0.f);
        hw().StepFrame();
    }
    UIFocusNavigator& nav() { return ui->navigator(); }
    // With nothing focused the text is (none), so a failed check prints a readable name and no
    // null pointer is followed.
    std::string Focused() { return nav().focused() ? nav().focused()->name() : "(none)"; }

    UIFocusScope* panel = nullptr;
    std::string clicked;
};

TEST_F(FocusTest, EveryDeviceMovesToTheNearestButtonInItsDirection) {
    EXPECT_FALSE(nav().highlightShown());
    Key(SDL_SCANCODE_DOWN);
    // The first key only shows where the focus is: the button nearest the middle.
    EXPECT_TRUE(nav().highlightShown());
    // B01 and B11 both lie 100 units from the centre, so this also pins which of the two wins. Had
    // the key moved the focus as well, it would be on B11.
    EXPECT_EQ(Focused(), "B01");
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* focus;
    };
    // Each step starts where the one before it ended, so the order matters. The stick rows lean
    // slightly off their axis to show that the larger part decides, and a push of 0.3 is too small
    // to count.
    const Step steps[] = {
        {"right arrow", [&] { Key(SDL_SCANCODE_RIGHT); }, "B02"},
        {"right at the edge stays", [&] { Key(SDL_SCANCODE_D); }, "B02"},
        {"S", [&] { Key(SDL_SCANCODE_S); }, "B12"},
        {"A", [&] { Key(SDL_SCANCODE_A); }, "B11"},
        {"d-pad left", [&] { Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT); }, "B10"},
        {"W", [&] { Key(SDL_SCANCODE_W); }, "B00"},
        {"stick right", [&] { Stick(0.9f, 0.1f); }, "B01"},
        {"stick down", [&] { Stick(-0.1f, -0.9f); }, "B11"},
        {"a slight stick does nothing", [&] { Stick(0.3f, 0.f); }, "B11"},
        {"d-pad up", [&] { Pad(SDL_CONTROLLER_BUTTON_DPAD_UP); }, "B01"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Focused(), s.focus) << s.what;
    }
    // The highlight rings the focused button (200 × 100 at canvas (0, 100)).
    const UIRect r = nav().highlightRect();
    // Canvas (0, 100) plus the half-screen offset (640, 360) gives the pixel centre (640, 460).
    EXPECT_FLOAT_EQ(r.x + r.width * 0.5f, 640.f);
    EXPECT_FLOAT_EQ(r.y + r.height * 0.5f, 460.f);
    EXPECT_FLOAT_EQ(r.width, 200.f);
    EXPECT_TRUE(clicked.empty()) << "moving presses nothing";
}

TEST_F(FocusTest, EnterSpaceAndPadAPressTheFocusedButton) {
    Key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(clicked.empty()) << "the first key shows the focus, it does not press";
    Key(SDL_SCANCODE_RETURN);
    Key(SDL_SCANCODE_SPACE);
    Key(SDL_SCANCODE_KP_ENTER);
    Pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(clicked, "B01 B01 B01 B01 ");
}

TEST_F(FocusTest, BackGoesToTheTopPanelAndFocusComesBackWhenItCloses) {
    int baseBacks = 0, pages = 0;
    panel->onBack = [&] { ++baseBacks; };
    // Next adds 1 and previous takes 10 so that the total tells them apart: two of each give 2 -
    // 20 = -18, where steps of equal size would cancel to 0.
    panel->onNext = [&] { pages += 1; };
    panel->onPrevious = [&] { pages -= 10; };
    // The first press shows the focus on B01; the second moves it to B02.
    Key(SDL_SCANCODE_RIGHT);
    Key(SDL_SCANCODE_RIGHT);
    ASSERT_EQ(Focused(), "B02");

    // A dialog drawn above the panel: its buttons only, its Back button closes it.
    GameObject& dialog = Make("Dialog");
    // Depth 5 lifts the dialog over the panel's buttons, which have depth 1.
    dialog.AddComponent<UIWidget>().depth = 5;
    UIFocusScope& top = dialog.AddComponent<UIFocusScope>();
    UIButton& ok = Button("Ok", {120.f, 0.f}, &dialog.transform());
    UIButton& cancel = Button("Cancel", {-120.f, 0.f}, &dialog.transform());
    ok.onClick.push_back([&] { clicked += "Ok "; });
    // Escape closes the dialog through this click, since Cancel is listed in backButtons and the
    // dialog has no onBack of its own. The panel's onBack must stay uncalled.
    cancel.onClick.push_back([&] { dialog.SetActive(false); });
    top.backButtons.emplace_back(&cancel.gameObject());
    top.defaultFocus = [&] { return &ok.gameObject(); };
    hw().StepFrame();
    // The highlight is already showing, so this key moves at once, from the default Ok to Cancel
    // on its left.
    Key(SDL_SCANCODE_LEFT);
    EXPECT_EQ(Focused(), "Cancel") << "the dialog starts on its own default and keeps to its own buttons";
    // B00 and B01 lie above Cancel at y = 100, so an upward move would find them if the search
    // left the dialog.
    Key(SDL_SCANCODE_UP);
    EXPECT_EQ(Focused(), "Cancel") << "nothing of the panel below is reachable";
    Key(SDL_SCANCODE_E);
    EXPECT_EQ(pages, 0) << "pages belong to the panel below";

    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_EQ(baseBacks, 0);
    // Closing the dialog gives the focus back to B02, and the highlight still shows, so one press
    // goes straight to B12.
    Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Focused(), "B12") << "back where the panel's focus was, then one down";

    Key(SDL_SCANCODE_ESCAPE);
    Key(SDL_SCANCODE_BACKSPACE);
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(baseBacks, 3);
    Key(SDL_SCANCODE_E);
    Pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    Key(SDL_SCANCODE_Q);
    Pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    EXPECT_EQ(pages, -18);
}

TEST_F(FocusTest, TheHighlightHidesWhenTheMouseMovesOrAFingerTouches) {
    Key(SDL_SCANCODE_DOWN);
    ASSERT_TRUE(nav().highlightShown());
    GameObject* ring = GameObject::Find("FocusHighlight");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->activeSelf());
    // This point and the touch below lie outside all the buttons, so it is the pointer activity
    // itself that hides the highlight, not a hover or a press on a button.
    Move({400.f, 300.f});
    EXPECT_FALSE(nav().highlightShown());
    EXPECT_FALSE(ring->activeSelf());
    Key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(nav().highlightShown());
    EXPECT_TRUE(clicked.empty()) << "coming back, the first key only shows the focus again";
    Input::InjectTouch(7, Px({400.f, -300.f}), TouchPhase::Began);
    hw().StepFrame();
    EXPECT_FALSE(nav().highlightShown());
    Input::InjectTouch(7, Px({400.f, -300.f}), TouchPhase::Ended);
    hw().StepFrame();
}

TEST_F(FocusTest, AFieldWithTheKeysKeepsLettersButEscapeStillGoesBack) {
    int backs = 0;
    panel->onBack = [&] { ++backs; };
    // The field covers y from 240 to 320, above the top row's 50 to 150, so moving up from B01
    // reaches it.
    UISprite& bg = Sprite("Field", {0.f, 280.f}, {400.f, 80.f}, 1, &panel->transform());
    UILabel& text = Make("Text", &bg.transform()).AddComponent<UILabel>();
    UIInput& field = bg.gameObject().AddComponent<UIInput>();
    field.label = &text;
    hw().StepFrame();
    Key(SDL_SCANCODE_UP);
    ASSERT_EQ(Focused(), "B01");
    Key(SDL_SCANCODE_UP);
    ASSERT_EQ(Focused(), "Field");
    Key(SDL_SCANCODE_RETURN);  // pressing a field starts typing in it
    ASSERT_EQ(ui->focusedInput(), &field);
    // Elsewhere S moves down, Space presses and E turns the page. Here they must only type, so the
    // value becomes "s e" and the focus stays on the field.
    for (auto [key, typed] : {std::pair{SDL_SCANCODE_S, "s"}, {SDL_SCANCODE_SPACE, " "}, {SDL_SCANCODE_E, "e"}}) {
        // The text is queued before Key because Key steps the frame; the character and its key
        // press then arrive together.
        UISystem::QueueText(typed);
        Key(key);
    }
    EXPECT_EQ(field.value(), "s e");
    EXPECT_EQ(Focused(), "Field");
    EXPECT_TRUE(clicked.empty());
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(backs, 1);
    // The arrows leave the field, and it stops taking the keys.
    Key(SDL_SCANCODE_RETURN);
    ASSERT_EQ(ui->focusedInput(), &field);
    Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Focused(), "B01");
    EXPECT_EQ(ui->focusedInput(), nullptr);
}

TEST_F(FocusTest, MovingOntoAnItemScrolledOutOfItsViewScrollsItIn) {
    // The panel is hidden so that its buttons cannot take the focus in place of the list's.
    panel->gameObject().SetActive(false);
    GameObject& list = Make("List");
    list.AddComponent<UIWidget>().SetDimensions(1280.f, 720.f);
    list.AddComponent<UIFocusScope>();
    UISprite& view = Sprite("View", {0.f, 0.f}, {300.f, 250.f}, 0, &list.transform());
    auto& scroll = view.gameObject().AddComponent<UIScrollView>();
    GameObject& content = Make("Content", &view.transform());
    content.transform().SetLocalPosition({0.f, 60.f, 0.f});
    // Item i starts at y = 60 - 120 × i from the view's centre, so items 0 and 1 fit within its
    // ±125. Item 4 starts at -420, spans -470 to -370 and needs at least 345 units of scroll to
    // fit.
    for (int i = 0; i < 6; ++i) Button("Item" + std::to_string(i), {0.f, -120.f * i}, &content.transform(), {260.f, 100.f});
    hw().StepFrame();
    // Items 0 and 1 are equally near the centre. Two presses up end on Item0 whichever of them
    // shows first, because a move at the edge stays put.
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_UP);
    Key(SDL_SCANCODE_UP);
    ASSERT_EQ(Focused(), "Item0");
    for (int i = 0; i < 4; ++i) Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Focused(), "Item4");
    // Item 4's rectangle is inside the view's: 250 high around the centre.
    const Vector3 p = GameObject::Find("Item4")->transform().position();
    const float y = p.y - view.transform().position().y;
    // The half-height of 50 is added to the item's centre, and the limit of 125 has half a unit of
    // slack for rounding.
    EXPECT_LE(y + 50.f, 125.5f);
    EXPECT_GE(y - 50.f, -125.5f);
    EXPECT_FALSE(scroll.isDragging());
}

TEST_F(FocusTest, AHeldDirectionRepeatsButOneHeldIntoANewPanelWaitsForRelease) {
    Key(SDL_SCANCODE_LEFT);  // shows the focus on B01
    Input::InjectKey(SDL_SCANCODE_LEFT, true);
    hw().StepFrame();
    EXPECT_EQ(Focused(), "B00");
    Input::InjectKey(SDL_SCANCODE_LEFT, false);
    // Left is released and right pressed within the same frame, and the new direction must act at
    // once without waiting for the repeat delay.
    Input::InjectKey(SDL_SCANCODE_RIGHT, true);
    hw().StepFrame();
    EXPECT_EQ(Focused(), "B01");
    // B02 is the last button in its row, so any further repeats in the extra 0.05 seconds could
    // not change the result.
    hw().StepSeconds(UIFocusNavigator::kRepeatDelay + 0.05);
    EXPECT_EQ(Focused(), "B02") << "held past the delay, the move repeats";

    // Still holding: a panel opens on top; the held key must not walk through it.
    GameObject& dialog = Make("Dialog");
    dialog.AddComponent<UIWidget>().depth = 5;
    dialog.AddComponent<UIFocusScope>();
    Button("Left", {-150.f, 0.f}, &dialog.transform());
    Button("Middle", {0.f, 0.f}, &dialog.transform());
    Button("Right", {150.f, 0.f}, &dialog.transform());
    // Right stays down for this whole second. If the old hold still counted, the focus would have
    // left Middle for Right.
    hw().StepSeconds(1.0);
    EXPECT_EQ(Focused(), "Middle");
    // A frame with the key up ends the old hold, so the next press counts as a new one and moves.
    Input::InjectKey(SDL_SCANCODE_RIGHT, false);
    hw().StepFrame();
    Key(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(Focused(), "Right");
}

// Alt+Enter is the window's fullscreen switch, Ctrl and the system key start chords of their
// own: none of them presses, moves or pages, even when the modifier is let go in the same frame.
TEST_F(FocusTest, AKeyPressedWithAModifierPressesNothing) {
    int pages = 0;
    panel->onNext = [&] { ++pages; };
    Key(SDL_SCANCODE_DOWN);  // shows the focus on B01
    struct Case {
        const char* what;
        SDL_Scancode modifier, key;
        bool releaseModifierFirst;
    };
    const Case cases[] = {
        {"Alt+Enter", SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN, false},
        {"AltGr+Enter", SDL_SCANCODE_RALT, SDL_SCANCODE_KP_ENTER, false},
        {"Ctrl+Space", SDL_SCANCODE_LCTRL, SDL_SCANCODE_SPACE, false},
        {"Alt let go within the frame", SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN, true},
        {"Super+Right", SDL_SCANCODE_LGUI, SDL_SCANCODE_RIGHT, false},
        {"Ctrl+E", SDL_SCANCODE_RCTRL, SDL_SCANCODE_E, false},
    };
    for (const Case& c : cases) {
        Input::InjectKey(c.modifier, true);
        hw().StepFrame();
        Input::InjectKey(c.key, true);
        if (c.releaseModifierFirst) Input::InjectKey(c.modifier, false);
        hw().StepFrame();
        Input::InjectKey(c.key, false);
        Input::InjectKey(c.modifier, false);
        hw().StepFrame();
        EXPECT_TRUE(clicked.empty()) << c.what;
        EXPECT_EQ(Focused(), "B01") << c.what;
        EXPECT_EQ(pages, 0) << c.what;
    }
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicked, "B01 ") << "the plain key still presses";
}

// A panel that opens again starts on its default, not where it was left; one that changes its
// default (a prize card over its buttons) moves the focus there; a button under a card that
// takes the taps cannot hold the focus.
TEST_F(FocusTest, APanelOpenedAgainOrChangedStartsOnItsDefault) {
    GameObject& dialog = Make("Dialog");
    dialog.AddComponent<UIWidget>().depth = 5;
    UIFocusScope& top = dialog.AddComponent<UIFocusScope>();
    Button("Resume", {0.f, 150.f}, &dialog.transform());
    Button("Sound", {0.f, 0.f}, &dialog.transform());
    Button("Leave", {0.f, -150.f}, &dialog.transform());
    top.defaultFocus = [&] { return GameObject::Find("Resume"); };
    hw().StepFrame();
    Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Focused(), "Resume");
    Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Focused(), "Sound");
    for (int round = 0; round < 2; ++round) {
        dialog.SetActive(false);
        hw().StepFrame();
        dialog.SetActive(true);
        hw().StepFrame();
        Key(SDL_SCANCODE_DOWN);
        EXPECT_EQ(Focused(), "Sound") << "opened again on Resume, then one down; round " << round;
    }
    // Closed and opened while the highlight was hidden (the mouse moved): the same.
    Move({500.f, 300.f});
    dialog.SetActive(false);
    hw().StepFrame();
    dialog.SetActive(true);
    hw().StepFrame();
    Key(SDL_SCANCODE_RETURN);  // shows the highlight
    EXPECT_EQ(Focused(), "Resume");

    // A card over the middle button, with its own OK: the focus goes to OK.
    Key(SDL_SCANCODE_DOWN);
    ASSERT_EQ(Focused(), "Sound");
    GameObject& card = Make("Card", &dialog.transform());
    card.AddComponent<UIWidget>().depth = 5;  // drawn over the panel's buttons
    UISprite& cardBg = Sprite("CardBg", {0.f, 0.f}, {400.f, 250.f}, 3, &card.transform());
    cardBg.raycastTarget = true;
    UIButton& ok = Button("Ok", {0.f, -60.f}, &card.transform(), {150.f, 60.f});
    ok.GetComponent<UISprite>()->depth = 4;
    top.defaultFocus = [&] { return ok.gameObject().activeInHierarchy() ? &ok.gameObject() : GameObject::Find("Resume"); };
    hw().StepFrame();
    EXPECT_EQ(Focused(), "Ok");
    Key(SDL_SCANCODE_UP);
    EXPECT_NE(Focused(), "Sound") << "the button under the card is hidden and cannot take the focus";
    clicked.clear();
    card.SetActive(false);
    hw().StepFrame();
    EXPECT_EQ(Focused(), "Resume") << "the card gone, the panel's default again";
}

// Directions follow the buttons' rectangles: a row of tabs goes along the row before dropping
// into the grid under it, and a small round button beside a tall one reaches it.
TEST_F(FocusTest, DirectionsGoByTheButtonsRectangles) {
    panel->gameObject().SetActive(false);
    GameObject& screen = Make("Screen");
    screen.AddComponent<UIWidget>().SetDimensions(1280.f, 720.f);
    screen.AddComponent<UIFocusScope>();
    // Two wide tabs; a grid starting just under the left one.
    Button("TabCars", {-200.f, 250.f}, &screen.transform(), {300.f, 70.f});
    Button("TabGuns", {200.f, 250.f}, &screen.transform(), {300.f, 70.f});
    Button("Item0", {-120.f, 140.f}, &screen.transform(), {150.f, 120.f});
    Button("Item1", {60.f, 140.f}, &screen.transform(), {150.f, 120.f});
    // The battle view: a small button on the left, the wide start button lower on the right,
    // the bar of view buttons along the bottom, nearer to the small one by their middles.
    Button("Gifts", {-380.f, -80.f}, &screen.transform(), {134.f, 124.f});
    Button("Start", {430.f, -150.f}, &screen.transform(), {340.f, 140.f});
    Button("Nav", {-168.f, -295.f}, &screen.transform(), {136.f, 90.f});
    hw().StepFrame();
    struct Case {
        const char* from;
        SDL_Scancode key;
        const char* to;
    };
    const Case cases[] = {
        {"TabCars", SDL_SCANCODE_RIGHT, "TabGuns"},
        {"TabGuns", SDL_SCANCODE_LEFT, "TabCars"},
        {"TabCars", SDL_SCANCODE_DOWN, "Item0"},
        {"Item0", SDL_SCANCODE_RIGHT, "Item1"},
        {"Gifts", SDL_SCANCODE_RIGHT, "Start"},
        {"Start", SDL_SCANCODE_LEFT, "Gifts"},
        {"Gifts", SDL_SCANCODE_DOWN, "Nav"},
    };
    Key(SDL_SCANCODE_DOWN);  // shows the highlight
    for (const Case& c : cases) {
        nav().SetFocused(GameObject::Find(c.from));
        Key(c.key);
        EXPECT_EQ(Focused(), c.to) << c.from << " " << SDL_GetScancodeName(c.key);
    }
}

// At 5 frames a second a quick player's presses fall into one frame: each acts, in order. A
// press that opens a panel leaves the keys after it to that panel, in the next frame.
TEST_F(FocusTest, EveryPressOfASlowFrameActsInOrder) {
    auto key = [](SDL_Scancode k) {
        Input::InjectKey(k, true);
        Input::InjectKey(k, false);
    };
    auto pad = [](SDL_GameControllerButton b) {
        Input::InjectGamepadButton(0, b, true);
        Input::InjectGamepadButton(0, b, false);
    };
    GameObject& dialog = Make("Dialog");
    dialog.AddComponent<UIWidget>().depth = 5;
    dialog.AddComponent<UIFocusScope>();
    for (const char* name : {"Left", "Middle", "Right"}) {
        UIButton& b = Button(name, {name[0] == 'L' ? -250.f : name[0] == 'M' ? 0.f : 250.f, 0.f}, &dialog.transform());
        b.onClick.push_back([this, name] { clicked += std::string(name) + " "; });
    }
    dialog.SetActive(false);
    GameObject::Find("B02")->GetComponent<UIButton>()->onClick.push_back([&] { dialog.SetActive(true); });

    struct Case {
        const char* what;
        std::function<void()> presses;
        int frames;
        const char* focus;
        const char* clicked;
    };
    const Case cases[] = {
        {"Down shows, Down moves, Return presses",
         [&] { key(SDL_SCANCODE_DOWN), key(SDL_SCANCODE_DOWN), key(SDL_SCANCODE_RETURN); }, 1, "B11", "B11 "},
        {"d-pad up, left and A", [&] { pad(SDL_CONTROLLER_BUTTON_DPAD_UP), pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                                       pad(SDL_CONTROLLER_BUTTON_A); }, 1, "B00", "B00 "},
        {"Right twice, no press", [&] { key(SDL_SCANCODE_RIGHT), key(SDL_SCANCODE_D); }, 1, "B02", ""},
        {"a key let go and pressed again, still held", [&] {
             Input::InjectKey(SDL_SCANCODE_LEFT, true);
             Input::InjectKey(SDL_SCANCODE_LEFT, false);
             Input::InjectKey(SDL_SCANCODE_LEFT, true);
         }, 1, "B00", ""},
        {"Return opens the dialog; Right and Return go to it",
         [&] { Input::InjectKey(SDL_SCANCODE_LEFT, false), key(SDL_SCANCODE_RIGHT), key(SDL_SCANCODE_RIGHT),
               key(SDL_SCANCODE_RETURN), key(SDL_SCANCODE_RIGHT), key(SDL_SCANCODE_RETURN); }, 2, "Right", "B02 Right "},
    };
    for (const Case& c : cases) {
        clicked.clear();
        c.presses();
        for (int i = 0; i < c.frames; ++i) hw().StepFrame(0.2f);
        EXPECT_EQ(Focused(), c.focus) << c.what;
        EXPECT_EQ(clicked, c.clicked) << c.what;
    }
}

}  // namespace
}  // namespace td::testing
