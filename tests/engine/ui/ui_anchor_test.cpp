// Any window shape: the canvas rule, anchors that follow the window, and world-space UI kept
// beneath the screen panels.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "ui_fixture.h"

namespace td::testing {
namespace {

using AnchorTest = UITest;

// A window size in pixels and the canvas, in UI units, that it should produce.
struct CanvasCase {
    const char* name;
    int w, h;
    Vector2 canvas;
};
void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.name; }

class CanvasRule : public ::testing::TestWithParam<CanvasCase> {};

// The scale is the smaller of w / 1280 and h / 720, so the tighter axis lands on the design size
// and the other gets the surplus. For 2560x1080 that is min(2, 1.5) = 1.5, giving 1706.7 by 720;
// for 720x1280 it is 0.5625, giving 1280 by 2275.6.
TEST_P(CanvasRule, TheDesignAlwaysFitsAndTheRestGoesToTheMargins) {
    const CanvasCase c = GetParam();
    HeadlessWorld hw;
    UIScreen::SetSize(c.w, c.h);
    UIRoot& root = hw.Create("Canvas").AddComponent<UIRoot>();
    const Vector2 size = root.size();
    EXPECT_NEAR(size.x, c.canvas.x, 0.5f);
    EXPECT_NEAR(size.y, c.canvas.y, 0.5f);
    EXPECT_GE(size.x, 1280.f - 0.01f);
    EXPECT_GE(size.y, 720.f - 0.01f);
    // One scale for both axes: the canvas has the window's shape.
    EXPECT_NEAR(size.x * root.pixelsPerUnit(), float(c.w), 0.01f);
    EXPECT_NEAR(size.y * root.pixelsPerUnit(), float(c.h), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Windows, CanvasRule,
                         ::testing::Values(CanvasCase{"Wide1280x720", 1280, 720, {1280.f, 720.f}},
                                           CanvasCase{"Full1920x1080", 1920, 1080, {1280.f, 720.f}},
                                           CanvasCase{"Ultrawide2560x1080", 2560, 1080, {1706.7f, 720.f}},
                                           CanvasCase{"FourByThree1024x768", 1024, 768, {1280.f, 960.f}},
                                           CanvasCase{"Laptop1280x800", 1280, 800, {1280.f, 800.f}},
                                           CanvasCase{"Portrait720x1280", 720, 1280, {1280.f, 2275.6f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnchorTest, PinnedWidgetsKeepTheirCornersWhenTheWindowChangesShape) {
    UIWidget& panel = UIBuilder::Group("Panel", root->transform(), {0.f, 0.f}, 0, {1280.f, 720.f});
    UIBuilder::Fill(panel.gameObject(), {0.f, 0.f}, UIAnchor::Relative::Canvas);
    UISprite& plate = UIBuilder::Sliced("Plate", panel.transform(), "panel_dark", {150.f, -56.f}, {260.f, 84.f});
    // Once pinned, the position given at creation counts from that corner. On a 1280x720 canvas,
    // (150, -56) from the top left becomes local (-490, 304), since local coordinates start at the
    // canvas centre.
    UIBuilder::Pin(plate, UIBuilder::kTopLeft);
    UISprite& start = UIBuilder::Sliced("Start", panel.transform(), "button_green", {-210.f, 200.f}, {340.f, 128.f});
    UIBuilder::Pin(start, UIBuilder::kBottomRight);
    // A band across the whole width, 20 units in from each side.
    UISprite& band = UIBuilder::Sliced("Band", panel.transform(), "panel_dark", {0.f, 62.f}, {100.f, 124.f});
    UIAnchor& a = UIBuilder::Pin(band, UIBuilder::kBottom);
    a.stretchWidth = true;
    // The inset is the total taken off the width, so 40 leaves 20 on each side.
    a.inset = {40.f, 0.f};
    // A block that stops growing at 1440 wide, its items pinned to its sides.
    UIWidget& block = UIBuilder::Group("Block", panel.transform());
    UIBuilder::Fill(block.gameObject()).maxSize = {1440.f, 0.f};
    UISprite& grid = UIBuilder::Sliced("Grid", block.transform(), "panel_blue", {-396.f, 0.f}, {700.f, 416.f});
    // The grid hangs from the block's right side, not the canvas's. At a canvas width of 1280 its
    // x is 640 - 396 = 244; once the block is capped at 1440 it is 720 - 396 = 324.
    UIBuilder::Pin(grid, UIBuilder::kRight);

    // The canvases are 1280x720, 1706.7x720 and 1280x960. The second is the one wide enough to
    // reach the 1440 cap, and the third tests a change of height alone.
    for (Vector2 screen : {Vector2{1280.f, 720.f}, Vector2{2560.f, 1080.f}, Vector2{1024.f, 768.f}}) {
        UIScreen::SetSize(int(screen.x), int(screen.y));
        // Anchors react to the new size during a frame, so positions are read only after the step.
        hw().StepFrame();
        const Vector2 c = root->size();
        const Vector3 p = plate.transform().localPosition(), s = start.transform().localPosition();
        EXPECT_NEAR(p.x, -c.x * 0.5f + 150.f, 0.01f) << screen.x;
        EXPECT_NEAR(p.y, c.y * 0.5f - 56.f, 0.01f) << screen.x;
        EXPECT_NEAR(s.x, c.x * 0.5f - 210.f, 0.01f) << screen.x;
        EXPECT_NEAR(s.y, -c.y * 0.5f + 200.f, 0.01f) << screen.x;
        EXPECT_NEAR(band.width, c.x - 40.f, 0.01f) << screen.x;
        EXPECT_NEAR(panel.width, c.x, 0.01f) << screen.x;
        EXPECT_NEAR(block.width, std::min(c.x, 1440.f), 0.01f) << screen.x;
        EXPECT_NEAR(grid.transform().localPosition().x, std::min(c.x, 1440.f) * 0.5f - 396.f, 0.01f) << screen.x;
    }
}

TEST_F(AnchorTest, AnAnchorIsAppliedWhenEnabledAndLeavesTheObjectFreeUntilTheNextResize) {
    UISprite& s = UIBuilder::Sprite("Toast", root->transform(), "white", {0.f, 190.f}, {100.f, 50.f});
    UIBuilder::Pin(s, UIBuilder::kBottom);
    hw().StepFrame();
    // The canvas is 720 units high with its origin in the middle, so its bottom edge is at -360.
    EXPECT_NEAR(s.transform().localPosition().y, -360.f + 190.f, 0.01f);
    // Moved by game code (a tween, a drag): the anchor does not fight it frame by frame.
    s.transform().SetLocalPosition({30.f, 0.f, 0.f});
    hw().StepFrames(3);
    EXPECT_NEAR(s.transform().localPosition().x, 30.f, 0.01f);
    // Switched off and on again, or a new window size: placed afresh.
    s.gameObject().SetActive(false);
    s.gameObject().SetActive(true);
    hw().StepFrame();
    EXPECT_NEAR(s.transform().localPosition().x, 0.f, 0.01f);
    // 1920x1080 yields the same 1280x720 canvas, so it is the change of window size that triggers
    // the placement, not a change in canvas units. The object is moved after the resize, which
    // shows that the anchor acts in the next frame.
    UIScreen::SetSize(1920, 1080);
    s.transform().SetLocalPosition({30.f, 0.f, 0.f});
    hw().StepFrame();
    EXPECT_NEAR(s.transform().localPosition().x, 0.f, 0.01f);
}

TEST_F(AnchorTest, WorldSpaceUIDrawsBeneathEveryPanelAndHidesUnderAFullScreenShade) {
    UIRoot::SetWorldViewProvider([](UIWorldView& v) {
        // A stand-alone projection without a Camera: 100 pixels per world unit around the centre
        // of a 1280x720 screen, at a constant depth of 10.
        v.worldToScreen = [](const Vector3& w) { return Vector3{640.f + w.x * 100.f, 360.f + w.y * 100.f, 10.f}; };
        return true;
    });
    // The bars' root even asks to draw last: world-space UI still goes under the panels.
    GameObject& bars = hw().Create("Bars");
    UIRoot& wr = bars.AddComponent<UIRoot>();
    wr.mode = UIRoot::Mode::WorldSpace;
    wr.sortingOrder = 50;
    GameObject& bar = hw().Create("bar", &bars.transform());
    UISprite& barSprite = bar.AddComponent<UISprite>();
    barSprite.spriteName = "white";
    UISprite& panel = Sprite("Panel", {0.f, 0.f}, {300.f, 200.f});

    // Nodes are kept in drawing order, so a lower index draws earlier and lies beneath. A widget
    // that was left out of the layout gives -1.
    auto indexOf = [&](const UIWidget* w) {
        const auto& nodes = ui->nodes();
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].widget == w) return int(i);
        return -1;
    };
    ui->Layout();
    // Presence is asserted first, because a missing bar's -1 would also pass the less-than check
    // below.
    ASSERT_GE(indexOf(&barSprite), 0);
    EXPECT_LT(indexOf(&barSprite), indexOf(&panel)) << "the bar draws first, under the panel";

    // The shade is as large as the root, so it covers the whole screen; the bar is then dropped
    // from the layout rather than merely drawn under it.
    UISprite& shade = UIBuilder::Blocker(root->transform(), root->size(), 0.55f, 5);
    ui->Layout();
    EXPECT_EQ(indexOf(&barSprite), -1) << "hidden while the result's shade covers the screen";
    shade.gameObject().SetActive(false);
    ui->Layout();
    EXPECT_GE(indexOf(&barSprite), 0) << "back when it goes";
}

// widened marks windows narrower than 16:9, where the vertical angle has to grow to keep the width
// in view.
struct FovCase {
    const char* name;
    int w, h;
    bool widened;
};
void PrintTo(const FovCase& c, std::ostream* os) { *os << c.name; }

class MatchCameraView : public ::testing::TestWithParam<FovCase> {};

TEST_P(MatchCameraView, ANarrowWindowSeesAtLeastTheWideViewAcross) {
    const FovCase c = GetParam();
    HeadlessWorld hw;
    Screen::SetSize(c.w, c.h);
    Camera& cam = hw.Create("Cam").AddComponent<Camera>();
    cam.fieldOfView = 40.f;
    cam.keepWidthOfAspect = 16.f / 9.f;
    // The tangent of the horizontal half angle is that of the vertical half angle times the
    // aspect. For 40 degrees at 16:9 this gives about 32.9 degrees. A 4:3 window needs a vertical
    // angle of about 51.8 degrees to see as far across.
    const float halfAcross16x9 = std::atan(std::tan(20.f * Mathf::Deg2Rad) * 16.f / 9.f);
    const float halfAcross =
        std::atan(std::tan(cam.EffectiveFieldOfView() * 0.5f * Mathf::Deg2Rad) * float(c.w) / float(c.h));
    // This bound holds for each case; the slack, in radians, allows for float rounding.
    EXPECT_GE(halfAcross, halfAcross16x9 - 1e-4f);
    if (c.widened)
        EXPECT_NEAR(halfAcross, halfAcross16x9, 1e-4f) << "exactly the 16:9 view across, more above and below";
    else
        EXPECT_FLOAT_EQ(cam.EffectiveFieldOfView(), 40.f) << "wide windows keep the angle as set";
}

INSTANTIATE_TEST_SUITE_P(Windows, MatchCameraView,
                         ::testing::Values(FovCase{"FourByThree", 1024, 768, true},
                                           FovCase{"Portrait", 720, 1280, true},
                                           FovCase{"SixteenByNine", 1920, 1080, false},
                                           FovCase{"Ultrawide", 2560, 1080, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace td::testing
