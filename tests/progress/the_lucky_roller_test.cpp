// The lucky wheel: the weighted draw, the spin's length, and where it stops.
#include <gtest/gtest.h>

#include "progress/the_lucky_roller.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Checks the wheel in two halves: which segment a number from 0 to 99 falls on, and how the spin
// then reaches it. StartMove draws the segment and sets the target at once, the following frames
// turn the wheel, and the callback reports the result when it stops. The spin tests seed the
// random numbers first, so a run can be repeated. Each wheel gets one frame before StartMove is
// called.
TEST(TheLuckyRoller, DrawsLandOnSegmentsByTheirWeights) {
    HeadlessWorld hw;
    auto& wheel = hw.Create("wheel").AddComponent<TheLuckyRoller>();
    // Both ends belong to the segment, so the widths are the weights 1, 10, 2, 30, 5, 35, 2 and
    // 15, which add up to 100.
    struct Case {
        int first, last, segment;
    } cases[] = {{0, 0, 0}, {1, 10, 1}, {11, 12, 2}, {13, 42, 3}, {43, 47, 4}, {48, 82, 5}, {83, 84, 6}, {85, 99, 7}};
    for (const Case& c : cases)
        for (int r = c.first; r <= c.last; ++r) EXPECT_EQ(wheel.SegmentForDraw(r, -1), c.segment) << r;
    // Weights that fall short of the draw keep the previous result.
    for (int& w : wheel.segmentWeights) w = 1;
    EXPECT_EQ(wheel.SegmentForDraw(50, 4), 4);
}

TEST(TheLuckyRoller, SpinsAtLeastKeepTimeAndStopsJustPastTheDrawnSegment) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        HeadlessWorld hw;
        Random::InitState(seed);
        auto& wheel = hw.Create("wheel").AddComponent<TheLuckyRoller>();
        int calls = 0, result = -1;
        bool byAds = false;
        wheel.resultCallback = [&](int index, bool ads) {
            ++calls;
            result = index;
            byAds = ads;
        };
        hw.StepFrame();
        wheel.StartMove(true);
        // Segment and target are settled before the wheel has turned. They are noted here to show
        // that neither the second StartMove nor the spin changes them.
        int drawn = wheel.randIndex;
        Vector3 target = wheel.targetDir;
        EXPECT_TRUE(wheel.IsRolling());
        // Passes false where the running spin has true, so a call that got through would also show
        // in isRollByAds.
        wheel.StartMove(false);  // ignored while spinning
        EXPECT_EQ(wheel.randIndex, drawn);
        EXPECT_TRUE(wheel.isRollByAds);

        double started = Time::time;
        ASSERT_TRUE(hw.StepUntil([&] { return !wheel.IsRolling(); }, 60 * 60));
        EXPECT_GE(Time::time - started, 3.0 - 1e-6) << seed;
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, drawn);
        EXPECT_TRUE(byAds);
        float past = wheel.WheelAngle();
        EXPECT_LE(past, 2.f) << "stops 0 … 2 degrees past its target, seed " << seed;
        EXPECT_EQ(wheel.targetDir, target);
        EXPECT_EQ(wheel.moveState, 0);
        EXPECT_FLOAT_EQ(wheel.speed, 0.f);
    }
}

// The spin is written in frames of a 60 fps game: at 10, 24, 60 or 144 frames a second it takes
// the same game time and stops at the same angle.
TEST(TheLuckyRoller, TakesTheSameTimeAndLandsTheSameAtAnyFrameRate) {
    // A negative time means no reference yet. 60 fps must stay first in the list, because the
    // first run sets the time and angle that the others are held to.
    double time60 = -1.0;
    float angle60 = -1.f;
    for (float fps : {60.f, 10.f, 24.f, 144.f, 7.f}) {
        HeadlessWorld hw;
        Random::InitState(3);
        auto& wheel = hw.Create("wheel").AddComponent<TheLuckyRoller>();
        hw.StepFrame();
        wheel.StartMove(false);
        const double started = Time::time;
        int frames = 0;
        // The frame limit ends the loop if the wheel never stops, and the assertion after it then
        // reports the rate.
        while (wheel.IsRolling() && frames < 10000) {
            hw.StepFrame(1.f / fps);
            ++frames;
        }
        ASSERT_FALSE(wheel.IsRolling()) << fps;
        const double took = Time::time - started;
        const float angle = wheel.transform().localEulerAngles().z;
        if (time60 < 0.0) {
            time60 = took;
            angle60 = angle;
            continue;
        }
        // The stop is only seen at the end of a frame, so the time may differ by one frame: about
        // 0.144 s at 7 fps. The angle gets no such allowance.
        EXPECT_NEAR(took, time60, 1.0 / fps + 1e-3) << fps << " fps";
        EXPECT_NEAR(angle, angle60, 0.01f) << fps << " fps";
    }
}

TEST(TheLuckyRoller, TargetIsUpTurnedByTheSegmentsStopAngle) {
    HeadlessWorld hw;
    auto& wheel = hw.Create("wheel").AddComponent<TheLuckyRoller>();
    for (int& w : wheel.segmentWeights) w = 0;
    // With the full 100 on one segment, every draw from 0 to 99 lands there. Up is (0, 1), and a
    // quarter turn counter-clockwise makes it (-1, 0).
    wheel.segmentWeights[2] = 100;  // always segment 2, stop angle 90
    hw.StepFrame();
    wheel.StartMove(false);
    EXPECT_NEAR(wheel.targetDir.x, -1.f, 1e-5f);
    EXPECT_NEAR(wheel.targetDir.y, 0.f, 1e-5f);
}

}  // namespace
}  // namespace td
