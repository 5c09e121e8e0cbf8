// The one widget builder every screen is written with, its hex colours, and the scripted steps
// that drive the screenshot scenarios.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace td::testing {
namespace {

using BuilderTest = UITest;

// Text that is too short, lacks the leading # or holds a non-hex digit must come out as opaque
// magenta. Six digits leave alpha at 1, and eight take it from the last pair: 80 is 128, so
// 128/255, about 0.502. The 1e-4 tolerance is far below one colour step of 1/255.
TEST(HexColour, ReadsRgbAndRgbaAndShowsMistakesInMagenta) {
    struct Case {
        const char* text;
        Color expected;
    };
    const Case cases[] = {
        {"#ff8000", {1.f, 128 / 255.f, 0.f, 1.f}},
        {"#FFFFFF80", {1.f, 1.f, 1.f, 128 / 255.f}},
        {"#12", {1.f, 0.f, 1.f, 1.f}},
        {"ff8000", {1.f, 0.f, 1.f, 1.f}},
        {"#gg0000", {1.f, 0.f, 1.f, 1.f}},
    };
    for (const Case& c : cases) {
        const Color got = Color::Hex(c.text);
        EXPECT_NEAR(got.r, c.expected.r, 1e-4f) << c.text;
        EXPECT_NEAR(got.g, c.expected.g, 1e-4f) << c.text;
        EXPECT_NEAR(got.b, c.expected.b, 1e-4f) << c.text;
        EXPECT_NEAR(got.a, c.expected.a, 1e-4f) << c.text;
    }
}

TEST_F(BuilderTest, AButtonClicksAndItsCaptionFitsInsideIt) {
    int clicks = 0;
    UIButton& b = UIBuilder::Button("Play", root->transform(), "button_green", "PLAY", {100.f, -50.f}, {240.f, 90.f},
                                    40, [&clicks] { ++clicks; });
    hw().StepFrame();
    Tap({100.f, -50.f});
    EXPECT_EQ(clicks, 1);

    Transform* caption = b.transform().Find("Label");
    ASSERT_NE(caption, nullptr);
    UILabel* label = caption->gameObject().GetComponent<UILabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "PLAY");
    const Vector3 at = caption->localPosition();
    // The caption's offset from the button's centre plus half its own size may not pass half the
    // button: 240 / 2 = 120 across and 90 / 2 = 45 up or down.
    EXPECT_LE(std::abs(at.x) + label->width * 0.5f, 120.f);
    EXPECT_LE(std::abs(at.y) + label->height * 0.5f, 45.f);
    EXPECT_FALSE(label->multiLine);
    EXPECT_TRUE(label->outline);
}

TEST_F(BuilderTest, AShadeTakesThePointerFromWhatLiesUnder) {
    int clicks = 0;
    UIBuilder::Button("Under", root->transform(), "button_blue", "", {0.f, 0.f}, {200.f, 80.f}, 30,
                      [&clicks] { ++clicks; });
    // The blocker spans the whole root, so the tap at the centre falls on both it and the button;
    // a count of 0 shows that the blocker won.
    UIBuilder::Blocker(root->transform(), root->size(), 0.5f, 10);
    hw().StepFrame();
    Tap({0.f, 0.f});
    EXPECT_EQ(clicks, 0);
}

TEST_F(BuilderTest, ScriptedStepsRunOnTheirFramesAndTapButtonsByName) {
    int clicks = 0;
    UIBuilder::Button("Go", root->transform(), "button_blue", "GO", {0.f, 0.f}, {200.f, 80.f}, 30,
                      [&clicks] { ++clicks; });
    std::vector<int> seen;
    auto& script = hw().Create("Script").AddComponent<UIScriptedSteps>();
    // Frame 2 records 2, frame 3 taps Go once, and frame 4 adds the step that records 6. The tap
    // on a name nobody has must not stop the later steps, and eight frames leave room for the
    // added one.
    script.At(2, [&] { seen.push_back(script.frame()); }).TapAt(3, "Go").TapAt(3, "NoSuchButton").At(4, [&] {
        // A step may add a later one.
        script.At(6, [&] { seen.push_back(script.frame()); });
    });
    hw().StepFrames(8);
    EXPECT_EQ(seen, (std::vector<int>{2, 6}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(UIScriptedSteps::Tap("NoSuchButton"));
}

}  // namespace
}  // namespace td::testing
