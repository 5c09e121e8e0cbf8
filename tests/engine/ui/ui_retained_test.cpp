// The retained draw list: a frame where nothing changed fills nothing again and keeps the list;
// a change refills just the widgets it touches, and the list then equals one built from scratch.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui_fixture.h"

namespace td::testing {
namespace {

// Compares two draw lists exactly; the tests below use it to hold a retained list against one
// rebuilt from scratch. They share a small screen that SetUp draws once, make a change or none,
// build again and read how many widgets were refilled, then call ExpectListAsFromScratch, which
// ends here. The later fixtures switch off the world-space bar and also count layout walks. The
// ASSERT lines return from this function alone, so a failed comparison does not stop the calling
// test.
void ExpectSameList(const UIDrawList& a, const UIDrawList& b) {
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const UIVertex &x = a.vertices[i], &y = b.vertices[i];
        // No tolerance here: both lists are filled from the same widget values, so even a tiny
        // difference points to stale data. ASSERT ends at the first bad vertex instead of printing
        // a long run of them.
        ASSERT_TRUE(x.x == y.x && x.y == y.y && x.u == y.u && x.v == y.v && x.r == y.r && x.g == y.g &&
                    x.b == y.b && x.a == y.a && x.channel == y.channel)
            << "vertex " << i;
    }
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.quadPages, b.quadPages);
    // Fatal, because the loop below indexes b with a's count and would read past the end of a
    // shorter list.
    ASSERT_EQ(a.commands.size(), b.commands.size());
    for (size_t i = 0; i < a.commands.size(); ++i) {
        const UIDrawCommand &x = a.commands[i], &y = b.commands[i];
        EXPECT_EQ(x.page, y.page) << "command " << i;
        EXPECT_TRUE(x.SameClip(y.clipped, y.clip)) << "command " << i;
        EXPECT_EQ(x.firstIndex, y.firstIndex) << "command " << i;
        EXPECT_EQ(x.indexCount, y.indexCount) << "command " << i;
    }
}

// A small screen with what the retained list must get right: a group that fades its children,
// labels (one outlined), a filled bar, a clipped list, an anchored corner badge, and a bar over
// a car in world space.
class RetainedUITest : public UITest {
public:
    using UITest::hw;
    // Leaves a screen that has been laid out and drawn once, so the tests measure changes against
    // a filled list. Without that first build the next one would refill all the widgets and hide
    // what a change costs.
    void SetUp() override {
        UITest::SetUp();
        UIRoot::SetWorldViewProvider([this](UIWorldView& v) {
            // The provider reads the camera member whenever it is called, so a test moves the
            // camera by assigning to it. The copy fixes the value for the projection handed out.
            // At camera 0 the world point (1, 1) lands on pixel (740, 460); with camera.x at 0.5
            // it lands on (690, 460).
            const Vector3 cam = camera;
            v.worldToScreen = [cam](const Vector3& w) {
                return Vector3{640.f + (w.x - cam.x) * 100.f, 360.f + (w.y - cam.y) * 100.f, 10.f};
            };
            return true;
        });
        GameObject& g = Make("group");
        group = &g.AddComponent<UIWidget>();
        title = &Label("title", "Turret Derby", {0.f, 200.f}, &g.transform());
        title->outline = true;
        score = &Label("score", "1200", {0.f, 120.f}, &g.transform());
        bar = &Sprite("bar", {0.f, 40.f}, {300.f, 30.f}, 1, &g.transform());
        bar->spriteName = "white";
        bar->type = UISprite::Type::Filled;
        bar->fillAmount = 0.5f;

        GameObject& view = Make("list");
        view.transform().SetLocalPosition({0.f, -150.f, 0.f});
        auto& port = view.AddComponent<UIWidget>();
        port.SetDimensions(400.f, 100.f);
        port.clipChildren = true;
        // Row centres sit at 40, -20, -80 and -140 in a view that reaches from -50 to 50. Row 0 is
        // cut by the top edge, row 1 fits, and rows 2 and 3 lie outside, yet all four count as
        // filled widgets in the totals below.
        for (int i = 0; i < 4; ++i)
            rows[i] = &Sprite("row" + std::to_string(i), {0.f, 40.f - 60.f * float(i)}, {380.f, 50.f}, 0,
                              &view.transform());

        badge = &Sprite("badge", {0.f, 0.f}, {80.f, 80.f}, 3);
        auto& pin = badge->gameObject().AddComponent<UIAnchor>();
        pin.relativeTo = UIAnchor::Relative::Canvas;
        pin.point = {1.f, 1.f};
        // Measured from the canvas corner, so the badge moves when the screen size changes, but
        // not until a frame has run the anchors.
        pin.offset = {-50.f, -50.f};

        GameObject& bars = hw().Create("Bars");
        bars.AddComponent<UIRoot>().mode = UIRoot::Mode::WorldSpace;
        GameObject& car = hw().Create("car", &bars.transform());
        car.transform().SetPosition({1.f, 1.f, 0.f});
        car.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
        health = &car.AddComponent<UISprite>();
        health->spriteName = "white";
        health->SetDimensions(100.f, 12.f);

        hw().StepFrame();  // anchors apply
        ui->BuildDrawList();
        total = ui->lastRefilledWidgets();
    }

    UILabel& Label(const std::string& name, const std::string& text, Vector2 pos, Transform* parent) {
        GameObject& go = Make(name, parent);
        go.transform().SetLocalPosition({pos.x, pos.y, 0.f});
        auto& l = go.AddComponent<UILabel>();
        l.text = text;
        l.SetDimensions(500.f, 60.f);
        l.depth = 2;
        return l;
    }

    // The list as retained, compared with a layout and a fill of every widget from scratch.
    void ExpectListAsFromScratch() {
        // A copy, because the build below refills the list that ui owns.
        const UIDrawList kept = ui->BuildDrawList();
        // The layout is run anew as well, so a mistake in the kept layout cannot appear on both
        // sides of the comparison. Invalidating then forces the next build to fill instead of
        // reusing.
        ui->Layout();
        ui->InvalidateDrawList();
        ui->BuildDrawList();
        // Proves that the reference list really was built from scratch; a reference that reused
        // old parts could agree with a wrong list.
        EXPECT_EQ(size_t(ui->lastRefilledWidgets()), ui->nodes().size());
        ExpectSameList(kept, ui->drawList());
    }

    Vector3 camera{0.f};
    UIWidget* group = nullptr;
    UILabel *title = nullptr, *score = nullptr;
    UISprite *bar = nullptr, *badge = nullptr, *health = nullptr;
    UISprite* rows[4] = {};
    int total = 0;
};

TEST_F(RetainedUITest, AFrameWithNothingChangedFillsNothingAndKeepsTheList) {
    EXPECT_EQ(total, 11) << "group, two labels, bar, list and its four rows, badge; the bar over the car";
    const uint64_t serial = ui->drawList().serial();
    const size_t quads = ui->drawList().quadCount();
    for (int i = 0; i < 3; ++i) {
        hw().StepFrame();
        ui->BuildDrawList();
        EXPECT_EQ(ui->lastRefilledWidgets(), 0);
    }
    EXPECT_EQ(ui->drawList().serial(), serial) << "the same list, so the GPU keeps its copy";
    EXPECT_EQ(ui->drawList().quadCount(), quads);
    ExpectListAsFromScratch();
}

struct ChangeCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters, digits or underscores.
    std::string name;
    // Runs outside the fixture class, so it can reach just the public members, hw among them.
    std::function<void(RetainedUITest&)> change;
    // Counts widgets whose vertices are made again, not widgets that look different: reordering or
    // hiding one gives 0, because the vertices still needed are reused.
    int refilled;  // widgets filled again
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RetainedChanges : public RetainedUITest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RetainedChanges, RefillOnlyWhatChangedAndMatchAFreshBuild) {
    const uint64_t before = ui->drawList().serial();
    GetParam().change(*this);
    ui->BuildDrawList();
    EXPECT_EQ(ui->lastRefilledWidgets(), GetParam().refilled);
    // Holds for a refill count of 0 too: a new order or a missing row must still reach the GPU
    // under a new serial.
    EXPECT_NE(ui->drawList().serial(), before) << "a changed list is a new list";
    ExpectListAsFromScratch();
}

INSTANTIATE_TEST_SUITE_P(
    UIRetained, RetainedChanges,
    ::testing::Values(
        ChangeCase{"LabelText", [](RetainedUITest& t) { t.score->text = "1250"; }, 1},
        ChangeCase{"LabelOutlineColour", [](RetainedUITest& t) { t.title->outlineColor = Color::Red(); }, 1},
        ChangeCase{"BarFill", [](RetainedUITest& t) { t.bar->fillAmount = 0.75f; }, 1},
        ChangeCase{"SpriteName", [](RetainedUITest& t) { t.rows[2]->spriteName = "button_green"; }, 1},
        ChangeCase{"WidgetSize", [](RetainedUITest& t) { t.badge->SetDimensions(90.f, 90.f); }, 1},
        ChangeCase{"Moved", [](RetainedUITest& t) {
                       t.bar->transform().SetLocalPosition({10.f, 40.f, 0.f});
                   }, 1},
        // A group's fade reaches everything below it: the group and its three children.
        ChangeCase{"GroupAlphaTween",
                   [](RetainedUITest& t) {
                       // Five frames are about 0.08 of the 0.5 seconds, so the alpha is still on
                       // its way and differs from the drawn one.
                       TweenAlpha::Begin(t.group->gameObject(), 0.5f, 0.f);
                       t.hw().StepFrames(5);
                   },
                   4},
        ChangeCase{"ScaleTween",
                   [](RetainedUITest& t) {
                       TweenScale::Begin(t.title->gameObject(), 0.5f, {2.f, 2.f, 1.f});
                       t.hw().StepFrames(5);
                   },
                   1},
        // A scrolled list moves its rows under the same clip.
        ChangeCase{"ListScrolled",
                   [](RetainedUITest& t) {
                       // The list widget itself stays put, so the count is 4 and not 5.
                       for (UISprite* r : t.rows) r->transform().Translate({0.f, 25.f, 0.f});
                   },
                   4},
        ChangeCase{"DepthReorder", [](RetainedUITest& t) { t.bar->depth = 5; }, 0},
        ChangeCase{"Hidden", [](RetainedUITest& t) { t.rows[1]->gameObject().SetActive(false); }, 0},
        // Anchors follow the new size and every canvas widget maps onto the screen anew (the
        // bar over the car goes through its camera, which did not change).
        ChangeCase{"ScreenResized",
                   [](RetainedUITest& t) {
                       UIScreen::SetSize(1024, 768);
                       // Lets the anchor move the badge before the build. Ten widgets are on the
                       // canvas: 11 in all less the bar over the car.
                       t.hw().StepFrame();
                   },
                   10},
        // The camera moves: only the bar over the car projects anew.
        ChangeCase{"CameraMoved", [](RetainedUITest& t) { t.camera.x = 0.5f; }, 1},
        ChangeCase{"CarMoved", [](RetainedUITest& t) { t.health->transform().SetPosition({2.f, 1.f, 0.f}); }, 1},
        // Redrawn art may sit elsewhere in the atlas: every sprite fills again, labels do not.
        ChangeCase{"SpriteRegisteredAgain",
                   [](RetainedUITest&) {
                       SpriteRecipe r;
                       r.width = r.height = 8;
                       r.draw = [](SpriteCanvas& c) { c.Clear(Color::Red()); };
                       // Seven sprites refill: the bar, four rows, the badge and the bar over the
                       // car. The group and the list are plain widgets with no sprite, and the
                       // rows count although the fixture never names them white.
                       SpriteFactory::Register("white", r);
                   },
                   7}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace td::testing

namespace td::testing {
namespace {

// The layout itself is kept too: with the world-space bar switched off, a screen where nothing
// changed is not walked again, and any change anywhere in the tree is.
class KeptLayoutTest : public RetainedUITest {
public:
    // Switches off the world-space root, then builds twice: the first build takes in that change,
    // and the second leaves the counters at rest before a test reads them.
    void SetUp() override {
        RetainedUITest::SetUp();
        // The parent of the car is the Bars root, so the whole world-space tree goes and 10 of the
        // 11 widgets remain.
        health->transform().parent()->gameObject().SetActive(false);
        hw().StepFrame();
        ui->BuildDrawList();
        ui->BuildDrawList();
    }
};

TEST_F(KeptLayoutTest, AStillScreenLaysOutNothing) {
    const int walks = ui->layoutWalks(), parts = ui->partLayouts();
    const uint64_t serial = ui->drawList().serial();
    for (int i = 0; i < 3; ++i) {
        hw().StepFrame();
        ui->BuildDrawList();
        EXPECT_EQ(ui->lastRefilledWidgets(), 0);
    }
    EXPECT_EQ(ui->layoutWalks(), walks) << "no layout walk while nothing changed";
    EXPECT_EQ(ui->partLayouts(), parts) << "not even of a part";
    EXPECT_EQ(ui->drawList().serial(), serial);
    EXPECT_EQ(ui->nodes().size(), size_t(10)) << "the kept layout still answers";
    ExpectListAsFromScratch();
}

struct LayoutChange {
    std::string name;
    std::function<void(RetainedUITest&)> change;
    // False claims nothing about how much was laid out: the test then needs just a rise in either
    // counter.
    bool partOnly = false;  // laid out again: only the changed part, not the whole screen
};
void PrintTo(const LayoutChange& c, std::ostream* os) { *os << c.name; }

class KeptLayoutChanges : public KeptLayoutTest, public ::testing::WithParamInterface<LayoutChange> {};

TEST_P(KeptLayoutChanges, LayOutAndRedrawWhatChanged) {
    const int walks = ui->layoutWalks(), parts = ui->partLayouts();
    const uint64_t before = ui->drawList().serial();
    GetParam().change(*this);
    ui->BuildDrawList();
    EXPECT_GT(ui->layoutWalks() + ui->partLayouts(), walks + parts) << "the change was laid out";
    if (GetParam().partOnly) {
        EXPECT_EQ(ui->layoutWalks(), walks) << "only its part";
    }
    EXPECT_NE(ui->drawList().serial(), before) << "and drawn";
    ExpectListAsFromScratch();
}

INSTANTIATE_TEST_SUITE_P(
    UIKeptLayout, KeptLayoutChanges,
    ::testing::Values(
        LayoutChange{"LabelText", [](RetainedUITest& t) { t.score->text = "1250"; }, true},
        LayoutChange{"Colour", [](RetainedUITest& t) { t.rows[3]->color = Color::Red(); }, true},
        LayoutChange{"Moved", [](RetainedUITest& t) { t.bar->transform().SetLocalPosition({10.f, 40.f, 0.f}); }, true},
        LayoutChange{"PositionTween",
                     [](RetainedUITest& t) {
                         // The first frame of a tween shows its start, so movement needs more than
                         // one. After three, x is about 3.3 of the 50 units.
                         TweenPosition::Begin(t.rows[0]->gameObject(), 0.5f, {50.f, 40.f, 0.f});
                         t.hw().StepFrames(3);
                     },
                     true},
        LayoutChange{"GroupAlphaTween",
                     [](RetainedUITest& t) {
                         TweenAlpha::Begin(t.group->gameObject(), 0.5f, 0.f);
                         t.hw().StepFrames(3);
                     }},
        LayoutChange{"Depth", [](RetainedUITest& t) { t.bar->depth = 5; }, true},
        LayoutChange{"SwitchedOff", [](RetainedUITest& t) { t.rows[1]->gameObject().SetActive(false); }},
        LayoutChange{"WidgetDisabled", [](RetainedUITest& t) { t.rows[2]->SetEnabled(false); }},
        LayoutChange{"SiblingOrder", [](RetainedUITest& t) { t.rows[3]->transform().SetAsFirstSibling(); }, true},
        LayoutChange{"Reparented",
                     [](RetainedUITest& t) { t.badge->transform().SetParent(&t.group->transform(), true); }},
        LayoutChange{"NewWidget",
                     [](RetainedUITest& t) {
                         GameObject& go = t.hw().Create("new", &t.group->transform());
                         go.AddComponent<UISprite>().spriteName = "white";
                     }},
        LayoutChange{"Destroyed", [](RetainedUITest& t) { DestroyImmediate(&t.rows[0]->gameObject()); }},
        LayoutChange{"WorldBarShown",
                     [](RetainedUITest& t) { t.health->transform().parent()->gameObject().SetActive(true); }},
        LayoutChange{"ScreenResized", [](RetainedUITest&) { UIScreen::SetSize(1024, 768); }}),
    [](const ::testing::TestParamInfo<LayoutChange>& info) { return info.param.name; });

}  // namespace
}  // namespace td::testing
