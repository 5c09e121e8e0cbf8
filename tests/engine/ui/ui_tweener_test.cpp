// Tweens: where they are along the way, when they finish and what their callbacks do.
#include <gtest/gtest.h>

#include <vector>

#include "ui_fixture.h"

namespace td::testing {
namespace {

// Runs tweens frame by frame and checks where the target stands, when the tween switches itself
// off and what its callbacks saw. MakeTween gives a position tween from x 0 to 100, and X reads
// the place back. Frames last 1/60 second and the first one shows the start without using up time,
// so the tests often step one frame and then count: 30 more are half of a one-second tween.
class TweenTest : public UITest {
protected:
    TweenPosition& MakeTween(float duration = 1.f) {
        GameObject& go = Make("moving");
        auto& t = go.AddComponent<TweenPosition>();
        t.from = {0.f, 0.f, 0.f};
        t.to = {100.f, 0.f, 0.f};
        t.duration = duration;
        // Comes after the fields, because it puts the target at from; a test that changes style or
        // delay afterwards resets again.
        t.ResetToBeginning();
        return t;
    }
    float X(const TweenPosition& t) { return t.transform().localPosition().x; }
};

TEST_F(TweenTest, PositionAtStartHalfAndEndForEachStyle) {
    struct Case {
        UITweener::Style style;
        float delay;
        int frames;  // after the first frame, which shows the start
        float x;
        bool stillEnabled;
    };
    // Loop at 90 frames is 1.5 plays, wrapped to 0.5. PingPong at 90 is halfway back, also 50, so
    // the row at 75 tells the two apart: 1.25 plays is 0.75 on the way back, where Loop would show
    // 25. With a delay of 0.5 the first 30 frames are spent waiting.
    const Case cases[] = {
        {UITweener::Style::Once, 0.f, 0, 0.f, true},      {UITweener::Style::Once, 0.f, 30, 50.f, true},
        {UITweener::Style::Once, 0.f, 60, 100.f, false},  {UITweener::Style::Once, 0.f, 120, 100.f, false},
        {UITweener::Style::Once, 0.5f, 30, 0.f, true},    {UITweener::Style::Once, 0.5f, 60, 50.f, true},
        {UITweener::Style::Loop, 0.f, 90, 50.f, true},    {UITweener::Style::PingPong, 0.f, 90, 50.f, true},
        {UITweener::Style::PingPong, 0.f, 75, 75.f, true},
    };
    for (const Case& c : cases) {
        TweenPosition& t = MakeTween();
        t.style = c.style;
        t.delay = c.delay;
        t.ResetToBeginning();
        hw().StepFrame();
        EXPECT_FLOAT_EQ(X(t), 0.f);
        hw().StepFrames(c.frames);
        EXPECT_NEAR(X(t), c.x, 0.01f) << "style " << int(c.style) << " delay " << c.delay << " frames " << c.frames;
        EXPECT_EQ(t.enabled(), c.stillEnabled) << "frames " << c.frames;
        Destroy(&t.gameObject());
        // Lets the destroyed tween go before the next case makes its own.
        hw().StepFrame();
    }
}

TEST_F(TweenTest, CurveShapesTheWayButNotTheEnds) {
    TweenPosition& t = MakeTween();
    t.method = UITweener::Method::EaseOut;
    hw().StepFrame();
    hw().StepFrames(30);
    EXPECT_GT(X(t), 60.f) << "ease-out is ahead of linear at half time";
    // 70 frames in all, past the 60 of the tween, so it must rest exactly on its end.
    hw().StepFrames(40);
    EXPECT_FLOAT_EQ(X(t), 100.f);
}

TEST_F(TweenTest, FinishCallbacksFireOncePerPlayAndResetReplaysFromTheStart) {
    TweenPosition& t = MakeTween(0.5f);
    int finished = 0;
    t.AddOnFinished([&] { ++finished; });
    hw().StepFrames(100);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(t.enabled());

    // Enable, then reset to the beginning: it jumps to the start and plays again.
    t.SetEnabled(true);
    t.ResetToBeginning();
    EXPECT_FLOAT_EQ(X(t), 0.f) << "reset puts the target at its start at once";
    hw().StepFrame();
    // 15 frames are 0.25 of the 0.5 seconds, which is half the way.
    hw().StepFrames(15);
    EXPECT_NEAR(X(t), 50.f, 0.01f);
    EXPECT_EQ(finished, 1);
    hw().StepFrames(100);
    EXPECT_EQ(finished, 2);

    // The other order (reset, then enable) replays the same way.
    t.ResetToBeginning();
    t.SetEnabled(true);
    hw().StepFrame();
    EXPECT_FLOAT_EQ(X(t), 0.f);
    hw().StepFrames(100);
    EXPECT_EQ(finished, 3);
}

TEST_F(TweenTest, SetOnFinishedReplacesAndAddOnFinishedAdds) {
    TweenPosition& t = MakeTween(0.1f);
    std::string log;
    t.AddOnFinished([&] { log += "a"; });
    t.AddOnFinished([&] { log += "b"; });
    // Drops a and b, which were added before it.
    t.SetOnFinished([&] { log += "c"; });
    t.AddOnFinished([&] { log += "d"; });
    hw().StepFrames(30);
    EXPECT_EQ(log, "cd");
}

TEST_F(TweenTest, ACallbackSharedByTweensKnowsWhichOneFinished) {
    TweenPosition& quick = MakeTween(0.1f);
    TweenPosition& slow = MakeTween(0.3f);
    std::vector<UITweener*> seen;
    auto note = [&] { seen.push_back(UITweener::finishing); };
    quick.AddOnFinished(note);
    slow.AddOnFinished(note);
    // The quick tween ends after about 6 frames and the slow one after about 18, which fixes the
    // order in seen.
    hw().StepFrames(60);
    EXPECT_EQ(seen, (std::vector<UITweener*>{&quick, &slow}));
    EXPECT_EQ(UITweener::finishing, nullptr) << "outside the callbacks";
}

TEST_F(TweenTest, CallbackMayReplayItsOwnTween) {
    TweenPosition& t = MakeTween(0.1f);
    int plays = 0;
    t.SetOnFinished([&] {
        // Two restarts and then none, or the tween would never end. The tween must not switch
        // itself off after its callbacks, as that would undo the enable made here.
        if (++plays < 3) {
            t.SetEnabled(true);
            t.ResetToBeginning();
        }
    });
    hw().StepFrames(60);
    EXPECT_EQ(plays, 3);
    EXPECT_FALSE(t.enabled());
}

TEST_F(TweenTest, ScaleAlphaAndColourTweensDriveTheirTargets) {
    GameObject& go = Make("panel");
    auto& w = go.AddComponent<UIWidget>();
    GameObject& child = Make("child", &go.transform());
    auto& childWidget = child.AddComponent<UISprite>();

    TweenScale& s = TweenScale::Begin(go, 1.f, {2.f, 2.f, 2.f});
    TweenAlpha& a = TweenAlpha::Begin(go, 1.f, 0.f);
    hw().StepFrame();
    hw().StepFrames(30);
    EXPECT_NEAR(go.transform().localScale().x, 1.5f, 1e-3f);
    EXPECT_NEAR(w.alpha(), 0.5f, 1e-3f);
    // The child's own alpha is untouched, so the half comes from its parent.
    EXPECT_NEAR(childWidget.finalAlpha(), 0.5f, 1e-2f) << "alpha is inherited down the hierarchy";
    hw().StepFrames(40);
    EXPECT_FALSE(s.enabled());
    EXPECT_FALSE(a.enabled());
    EXPECT_FLOAT_EQ(w.alpha(), 0.f);

    // No frame is stepped before the checks, so Begin itself must set the colour and finish.
    TweenColor& c = TweenColor::Begin(child, 0.f, Color::Red());
    EXPECT_EQ(childWidget.color, Color::Red()) << "a zero duration applies at once";
    EXPECT_FALSE(c.enabled());
}

TEST_F(TweenTest, BeginStartsFromTheCurrentValue) {
    GameObject& go = Make("line");
    go.transform().SetLocalPosition({0.f, 55.f, 0.f});
    TweenPosition& t = TweenPosition::Begin(go, 1.f, {400.f, 55.f, 0.f});
    EXPECT_EQ(t.from, Vector3(0.f, 55.f, 0.f));
    hw().StepFrame();
    hw().StepFrames(30);
    EXPECT_NEAR(go.transform().localPosition().x, 200.f, 0.01f);
}

}  // namespace
}  // namespace td::testing
