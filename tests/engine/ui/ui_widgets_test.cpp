// Pointer handling, hit order, buttons, sliders, scroll views and grids.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui_fixture.h"

namespace td::testing {
namespace {

// Feeds pointer and wheel events into a test screen and checks which object answers. Positions are
// given on the canvas with the origin in the middle and y up; Px turns them into the pixels that
// Input takes. Press, Move, Release and Tap serve for single steps, while tests that put several
// events into one frame inject them and then step it. The outcome is read from click counters,
// logs, or the bounds of the scrolled content.
class WidgetTest : public UITest {
protected:
    // The sprite is 200 by 100, so a button at x -300 covers -400 to -200 across and -50 to 50 in
    // height. The callback keeps the clicks pointer, so the counter must live as long as clicks
    // can arrive.
    UIButton& Button(const std::string& name, Vector2 pos, int depth, int* clicks) {
        UISprite& s = Sprite(name, pos, {200.f, 100.f}, depth);
        auto& b = s.gameObject().AddComponent<UIButton>();
        b.onClick.push_back([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(WidgetTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    int a = 0, b = 0;
    Button("A", {-300.f, 0.f}, 0, &a);
    Button("B", {300.f, 0.f}, 0, &b);
    struct Case {
        const char* what;
        Vector2 press, release;
        int a, b;
    };
    // The spots follow from the button size: x 0 lies between the two buttons, and y 200 is well
    // above A's top edge at 50.
    const Case cases[] = {
        {"press and release on A", {-300, 0}, {-280, 10}, 1, 0},
        {"press on A, release on B", {-300, 0}, {300, 0}, 0, 0},
        {"press on empty, release on A", {0, 0}, {-300, 0}, 0, 0},
        {"press on A, release off it", {-300, 0}, {-300, 200}, 0, 0},
    };
    for (const Case& c : cases) {
        a = b = 0;
        Press(c.press);
        Move(c.release);
        Release(c.release);
        EXPECT_EQ(a, c.a) << c.what;
        EXPECT_EQ(b, c.b) << c.what;
    }
}

// At 5 frames a second a quick click and the move after it fall into one frame: each press
// and release counts where it happened, in order, not where the pointer ends the frame.
TEST_F(WidgetTest, EveryPressAndReleaseOfASlowFrameCountsWhereItHappened) {
    int a = 0, b = 0;
    Button("A", {-300.f, 0.f}, 0, &a);
    Button("B", {300.f, 0.f}, 0, &b);
    const Vector2 A = Px({-300.f, 0.f}), B = Px({300.f, 0.f}), away = Px({0.f, 300.f});
    struct Case {
        const char* what;
        std::function<void()> events;
        int a, b;
    };
    // The last position misleads in several cases: the first ends on empty screen though A was
    // clicked, and the fourth ends on A though the release was on B.
    const Case cases[] = {
        {"click, then move away", [&] { Input::InjectPointer(A, true); Input::InjectPointer(A, false);
                                        Input::InjectPointerMove(away); }, 1, 0},
        {"move on, click, move onto another button",
         [&] { Input::InjectPointerMove(A); Input::InjectPointer(A, true); Input::InjectPointer(A, false);
               Input::InjectPointerMove(B); }, 1, 0},
        {"two clicks on two buttons", [&] { Input::InjectPointer(A, true); Input::InjectPointer(A, false);
                                            Input::InjectPointer(B, true); Input::InjectPointer(B, false); }, 1, 1},
        {"pressed on one, released on the other", [&] { Input::InjectPointer(A, true); Input::InjectPointer(B, false);
                                                        Input::InjectPointerMove(A); }, 0, 0},
        {"pressed, moved off and back, released", [&] { Input::InjectPointer(A, true); Input::InjectPointerMove(away);
                                                         Input::InjectPointer(A, false); }, 1, 0},
    };
    for (const Case& c : cases) {
        a = b = 0;
        c.events();
        hw().StepFrame(0.2f);
        // The second frame has no events of its own and shows that no click is repeated or comes
        // late.
        hw().StepFrame(0.2f);
        EXPECT_EQ(a, c.a) << c.what;
        EXPECT_EQ(b, c.b) << c.what;
        EXPECT_FALSE(Input::GetPointerDown()) << "the UI took the press: " << c.what;
    }
    // A press still held at the end of the frame goes on as a press.
    a = 0;
    Input::InjectPointer(A, true);
    Input::InjectPointerMove(A + Vector2{3.f, 0.f});
    hw().StepFrame(0.2f);
    // The press is remembered across frames with its object, so the release in a later frame still
    // completes the click.
    EXPECT_EQ(ui->pressedObject(), GameObject::Find("A"));
    Release({-300.f, 0.f});
    EXPECT_EQ(a, 1);
}

// The mouse hovers from its first move: no click is needed before buttons light up under it.
TEST_F(WidgetTest, TheMouseHoversFromItsFirstMove) {
    int a = 0;
    Button("A", {-300.f, 0.f}, 0, &a);
    hw().StepFrame();
    EXPECT_EQ(ui->hoveredObject(), nullptr) << "no mouse yet: nothing hovers";
    Move({-300.f, 0.f});
    EXPECT_EQ(ui->hoveredObject(), GameObject::Find("A"));
    EXPECT_TRUE(ui->pointerOverUI());
    Move({0.f, 300.f});
    EXPECT_EQ(ui->hoveredObject(), nullptr);
    EXPECT_EQ(a, 0);
}

TEST_F(WidgetTest, HigherDepthWinsWhateverTheOrder) {
    struct Case {
        int depthFirst, depthSecond;
        bool firstWins;
    };
    for (const Case& c : {Case{1, 2, false}, Case{2, 1, true}, Case{0, 0, false}}) {
        int first = 0, second = 0;
        UIButton& f = Button("first", {0.f, 0.f}, c.depthFirst, &first);
        UIButton& s = Button("second", {50.f, 0.f}, c.depthSecond, &second);
        // x 20 lies on both buttons, which cover -100 to 100 and -50 to 150. With equal depths the
        // one made later is on top.
        Tap({20.f, 0.f});
        EXPECT_EQ(first, c.firstWins ? 1 : 0) << c.depthFirst << " vs " << c.depthSecond;
        EXPECT_EQ(second, c.firstWins ? 0 : 1) << c.depthFirst << " vs " << c.depthSecond;
        Destroy(&f.gameObject());
        Destroy(&s.gameObject());
        hw().StepFrame();
    }
}

// Were depths compared across the whole screen, the child's 0 would lose to low's 1; here the
// panel's 5 decides first.
TEST_F(WidgetTest, ChildDepthOrdersWithinItsParentOnly) {
    // A panel of depth 5 with a child of depth 0 still covers a sibling panel of depth 1.
    int low = 0, top = 0;
    Button("low", {0.f, 0.f}, 1, &low);
    UISprite& panel = Sprite("panel", {0.f, 0.f}, {400.f, 400.f}, 5);
    UISprite& childSprite = Sprite("child", {0.f, 0.f}, {200.f, 100.f}, 0, &panel.transform());
    childSprite.gameObject().AddComponent<UIButton>().onClick.push_back([&] { ++top; });
    Tap({0.f, 0.f});
    EXPECT_EQ(top, 1);
    EXPECT_EQ(low, 0);
}

TEST_F(WidgetTest, TheUITakesThePressBeforeTheGame) {
    int clicks = 0;
    Button("A", {0.f, 0.f}, 0, &clicks);
    Input::InjectPointer(Px({0.f, 0.f}), true);
    // Asked before any frame is stepped: the press must be claimed as it arrives, or game code
    // that polls early in the frame would see it.
    EXPECT_FALSE(Input::GetPointer()) << "a press on a button is not the game's";
    hw().StepFrame();
    EXPECT_FALSE(Input::GetPointerDown());
    Release({0.f, 0.f});
    EXPECT_EQ(clicks, 1);

    Input::InjectPointer(Px({400.f, 300.f}), true);
    hw().StepFrame();
    EXPECT_TRUE(Input::GetPointer()) << "a press on empty screen reaches the game";
    Release({400.f, 300.f});
}

TEST_F(WidgetTest, DisabledOrHiddenButtonsDoNotClick) {
    int clicks = 0;
    UIButton& b = Button("A", {0.f, 0.f}, 0, &clicks);
    b.isEnabled = false;
    Tap({0.f, 0.f});
    EXPECT_EQ(clicks, 0);
    b.isEnabled = true;
    b.gameObject().SetActive(false);
    Tap({0.f, 0.f});
    EXPECT_EQ(clicks, 0);
    b.gameObject().SetActive(true);
    // The last tap shows that the same spot does click, so the zeros above came from the button's
    // state and not from a bad aim.
    Tap({0.f, 0.f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, EveryClickOfAnEnabledButtonSoundsBeforeItActs) {
    std::vector<std::string> log;
    // Static, so one sound serves all buttons; the log fixes its place before the callback.
    UIButton::clickSound = [&] { log.push_back("sound"); };
    int clicks = 0;
    UIButton& b = Button("A", {0.f, 0.f}, 0, &clicks);
    b.AddOnClick([&] { log.push_back("click"); });
    Tap({0.f, 0.f});
    b.OnUIClick();  // a press from the keyboard or a gamepad goes the same way
    EXPECT_EQ(log, (std::vector<std::string>{"sound", "click", "sound", "click"}));
    b.isEnabled = false;
    Tap({0.f, 0.f});
    EXPECT_EQ(log.size(), 4u) << "a disabled button is silent";
}

TEST_F(WidgetTest, ACallbackKnowsWhichButtonWasClickedEvenWhenItClicksAnother) {
    int clicks = 0;
    UIButton& a = Button("A", {-300.f, 0.f}, 0, &clicks);
    UIButton& b = Button("B", {300.f, 0.f}, 0, &clicks);
    std::vector<UIButton*> seen;
    auto note = [&] { seen.push_back(UIButton::clicking); };
    b.AddOnClick(note);
    a.AddOnClick(note);
    // The inner click sets UIButton::clicking to b in the middle of a's callbacks, so the earlier
    // value has to be put back for the last note to see a.
    a.AddOnClick([&] { b.OnUIClick(); });
    a.AddOnClick(note);
    Tap({-300.f, 0.f});
    EXPECT_EQ(seen, (std::vector<UIButton*>{&a, &b, &a})) << "the inner click's button, then the outer's again";
    EXPECT_EQ(UIButton::clicking, nullptr) << "outside the callbacks";
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetTest, ListenerReportsPressAndReleaseAndClick) {
    UISprite& area = Sprite("area", {0.f, 0.f}, {300.f, 300.f});
    std::vector<std::string> log;
    auto& l = UIEventListener::Get(area.gameObject());
    l.onPress = [&](GameObject&, bool down) { log.push_back(down ? "press" : "release"); };
    l.onClick = [&](GameObject&) { log.push_back("click"); };
    Press({0.f, 0.f});
    EXPECT_TRUE(l.isPressed());
    Release({10.f, 10.f});
    EXPECT_FALSE(l.isPressed());
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));
}

TEST_F(WidgetTest, ButtonNormalSpriteAndPressedLook) {
    int clicks = 0;
    UIButton& b = Button("A", {0.f, 0.f}, 0, &clicks);
    auto* sprite = b.GetComponent<UISprite>();
    b.SetNormalSprite("button_green");
    EXPECT_EQ(sprite->spriteName, "button_green");
    Press({0.f, 0.f});
    EXPECT_LT(sprite->visualScale, 1.f);
    EXPECT_LT(sprite->color.r, 1.f) << "pressed darkens";
    Release({0.f, 0.f});
    hw().StepFrame();
    EXPECT_EQ(sprite->color, Color::White());
    // A colour set from outside becomes the resting colour.
    Move({500.f, 300.f});
    // Set while the pointer is away and the button at rest. The next frame must keep it rather
    // than paint the old white back.
    sprite->color = {0.35f, 0.35f, 0.35f, 1.f};
    hw().StepFrame();
    EXPECT_EQ(sprite->color, Color(0.35f, 0.35f, 0.35f, 1.f));
}

TEST_F(WidgetTest, SliderShowsValuesClampedToFullAndEmpty) {
    UISprite& bg = Sprite("bar", {0.f, 0.f}, {300.f, 30.f});
    UISprite& fg = Sprite("fill", {0.f, 0.f}, {300.f, 30.f}, 1, &bg.transform());
    GameObject& plainGo = Make("plain", &bg.transform());
    auto& plain = plainGo.AddComponent<UIWidget>();
    plain.SetDimensions(300.f, 30.f);
    auto& s = bg.gameObject().AddComponent<UISlider>();
    s.foregroundWidget = Ref<UIWidget>(&fg);
    GameObject& other = Make("other", &bg.transform());
    auto& s2 = other.AddComponent<UISlider>();
    // A sprite shows the value through fillAmount, while a plain widget shows it through its
    // width.
    s2.foregroundWidget = Ref<UIWidget>(&plain);

    struct Case {
        float value, shown;
    };
    // The order matters for the plain widget: after -0.3 its width is 0, and the next case needs
    // 300 again, so the slider must remember the full width instead of scaling the current one.
    for (Case c : {Case{0.25f, 0.25f}, Case{1.7f, 1.f}, Case{-0.3f, 0.f}, Case{1.f, 1.f}, Case{0.f, 0.f}}) {
        s.SetValue(c.value);
        s2.SetValue(c.value);
        EXPECT_FLOAT_EQ(s.value(), c.value) << "the value itself is kept";
        EXPECT_FLOAT_EQ(fg.fillAmount, c.shown) << c.value;
        EXPECT_FLOAT_EQ(plain.width, 300.f * c.shown) << c.value;
    }
}

// A view 300 tall with ten items 100 apart in one column, hung from the view's top edge at 150.
// Item i covers 150 - 100i down to 60 - 100i, so item 0 spans 150 to 60 and a gap of 10 follows.
// The last one ends at -840, which makes the content 990 tall.
class ScrollTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        GameObject& view = Make("view");
        auto& vw = view.AddComponent<UIWidget>();
        vw.SetDimensions(300.f, 300.f);
        scroll = &view.AddComponent<UIScrollView>();
        GameObject& content = Make("content", &view.transform());
        content.transform().SetLocalPosition({0.f, 150.f, 0.f});
        grid = &content.AddComponent<UIGrid>();
        grid->maxPerLine = 1;
        grid->cellWidth = 300.f;
        grid->cellHeight = 100.f;
        for (int i = 0; i < 10; ++i) {
            UISprite& item = Sprite("item" + std::to_string(i), {0.f, 0.f}, {280.f, 90.f}, 0, &content.transform());
            // The pivot at the top middle makes an item hang down from its cell position, which
            // puts item 0's top on the content's origin.
            item.pivot = {0.5f, 1.f};
            item.gameObject().AddComponent<UIButton>().onClick.push_back([this, i] { clicked = i; });
        }
        // Items get their places first; resetting before that would line up a pile of ten items at
        // one spot.
        grid->Reposition();
        scroll->ResetPosition();
    }
    float Top() { return scroll->contentBounds().yMax(); }
    float Bottom() { return scroll->contentBounds().y; }

    UIScrollView* scroll = nullptr;
    UIGrid* grid = nullptr;
    // -1 means that no item was clicked; 0 is a real item.
    int clicked = -1;
};

TEST_F(ScrollTest, GridLaysItemsOutInCells) {
    EXPECT_EQ(grid->transform().GetChild(3)->localPosition(), Vector3(0.f, -300.f, 0.f));
    EXPECT_FLOAT_EQ(Top(), 150.f) << "starts with the first item at the top of the view";
}

TEST_F(ScrollTest, StopsAtBothEnds) {
    struct Case {
        float drag;
        float top, bottom;
    };
    // Content is 990 tall in a 300 view: it can move 690 up from the start, none down.
    for (Case c : {Case{200.f, 350.f, -640.f}, Case{5000.f, 840.f, -150.f}, Case{-5000.f, 150.f, -840.f}}) {
        // Back to the start each time, as the drags would otherwise add up. A drag of 200 takes
        // the top from 150 to 350; 5000 is cut to 690 and stops at 840, with the bottom on the
        // view's lower edge.
        scroll->ResetPosition();
        scroll->Drag({0.f, c.drag});
        EXPECT_NEAR(Top(), c.top, 0.01f) << c.drag;
        EXPECT_NEAR(Bottom(), c.bottom, 0.01f) << c.drag;
    }
}

TEST_F(ScrollTest, DraggingAnItemScrollsInsteadOfClicking) {
    Press({0.f, 100.f});
    // Ten moves of 40 add up to 400, so the top goes from 150 to 550; the check below allows half
    // a unit less.
    for (int i = 1; i <= 10; ++i) Move({0.f, 100.f + i * 40.f});
    Release({0.f, 500.f});
    EXPECT_EQ(clicked, -1);
    EXPECT_GE(Top(), 549.5f) << "the content followed the finger, then coasts";
    hw().StepFrames(120);  // momentum runs out against the end, never past it
    EXPECT_LE(Top(), 840.01f);
    EXPECT_GE(Bottom(), -150.01f);

    scroll->ResetPosition();
    Tap({0.f, 100.f});
    EXPECT_EQ(clicked, 0) << "a tap still clicks the item under it";
}

TEST_F(ScrollTest, TheWheelAndTouchpadScrollTheViewUnderThePointerAndStopAtTheEnds) {
    auto wheel = [&](Vector2 at, Vector2 notches) {
        Input::InjectPointerMove(Px(at));
        Input::InjectScroll(notches);
        hw().StepFrame();
    };
    // Negative notches move the content up. The case past the end holds for a scrollStep of at
    // least 17.25, since 40 steps must cover 690.
    struct Case {
        const char* name;
        Vector2 at, notches;
        float top;
    } cases[] = {
        {"one notch down over an item", {0.f, 100.f}, {0.f, -1.f}, 150.f + scroll->scrollStep},
        {"over the gap between two items", {0.f, 53.f}, {0.f, -2.f}, 150.f + 2.f * scroll->scrollStep},
        {"a touchpad's fraction", {0.f, 0.f}, {0.f, -0.25f}, 150.f + 0.25f * scroll->scrollStep},
        {"past the end", {0.f, 0.f}, {0.f, -40.f}, 840.f},
        {"up at the start", {0.f, 0.f}, {0.f, 3.f}, 150.f},
        {"outside the view", {400.f, 0.f}, {0.f, -3.f}, 150.f},
    };
    for (const Case& c : cases) {
        scroll->ResetPosition();
        wheel(c.at, c.notches);
        EXPECT_NEAR(Top(), c.top, 0.01f) << c.name;
    }
    // Notches of one frame add up; the next frame starts from none.
    scroll->ResetPosition();
    Input::InjectPointerMove(Px({0.f, 0.f}));
    Input::InjectScroll({0.f, -1.f});
    Input::InjectScroll({0.f, -1.f});
    hw().StepFrame();
    // If the notches were kept, this empty frame would scroll two steps more.
    hw().StepFrame();
    EXPECT_NEAR(Top(), 150.f + 2.f * scroll->scrollStep, 0.01f);
    EXPECT_EQ(Input::scrollDelta(), Vector2(0.f, 0.f));
}

TEST_F(ScrollTest, APopUpOverTheViewTakesTheWheel) {
    // A plain sprite with no button: raycastTarget lets it catch the pointer, and depth 10 puts it
    // over the view.
    Sprite("popup", {0.f, 0.f}, {600.f, 600.f}, 10).raycastTarget = true;
    Input::InjectPointerMove(Px({0.f, 0.f}));
    Input::InjectScroll({0.f, -3.f});
    hw().StepFrame();
    EXPECT_NEAR(Top(), 150.f, 0.01f);
}

TEST_F(ScrollTest, ItemsOutsideTheViewAreClippedAndCannotBeHit) {
    Tap({0.f, -250.f});  // where item 4 sits, below the view
    EXPECT_EQ(clicked, -1);
    const UIDrawList& list = ui->BuildDrawList();
    bool anyClipped = false;
    for (auto& cmd : list.commands) anyClipped |= cmd.clipped;
    EXPECT_TRUE(anyClipped);
}

}  // namespace
}  // namespace td::testing
