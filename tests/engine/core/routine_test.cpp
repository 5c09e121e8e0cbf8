// Timed routines, invokes and delayed actions: when they resume and when they end.
#include <gtest/gtest.h>

#include <vector>

#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Checks when coroutines, invokes and delayed actions resume and what ends them, in a world whose
// frames the tests step by hand. Waiter's routines leave their marks in its fields, which the
// tests read after a known number of frames or seconds. StartCoroutine runs a routine at once up
// to its first wait, so one step is already counted before any frame, and later steps come as
// frames are stepped.
struct Waiter : Behaviour {
    std::vector<int64_t> resumedOnFrames;
    int steps = 0;
    bool finished = false;

    Routine WaitSeconds(float s) {
        co_await WaitForSeconds(s);
        resumedOnFrames.push_back(Time::frameCount);
        finished = true;
    }
    // Counts before it waits, so after n frames from its start steps has grown by n + 1.
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    Routine Inner() {
        co_await WaitForSeconds(0.1f);
        ++steps;
    }
    // Each awaited Inner runs to its end before the next begins, so the whole takes about 0.2 s.
    Routine Outer() {
        co_await Inner();
        co_await Inner();
        finished = true;
    }
    std::vector<std::string> order;
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        order.push_back("endOfFrame");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate();
        order.push_back("fixed");
    }
    void LateUpdate() override { order.push_back("late"); }
};

TEST(Routines, WaitForSecondsFromFrameZeroResumesOnFrame48) {
    HeadlessWorld hw;
    auto& w = hw.Create("w").AddComponent<Waiter>();
    // Starts the wait from Start, inside the first stepped frame, so that it counts from frame 0.
    // At 60 frames a second, 0.8 s is 48 frames.
    struct Starter : Behaviour {
        Waiter* w;
        void Start() override { w->StartCoroutine(w->WaitSeconds(0.8f)); }
    };
    hw.Create("s").AddComponent<Starter>().w = &w;
    hw.StepFrames(60);
    ASSERT_EQ(w.resumedOnFrames.size(), 1u);
    EXPECT_EQ(w.resumedOnFrames[0], 48);
}

TEST(Routines, ZeroWaitNeverResumesInTheSameFrame) {
    HeadlessWorld hw;
    auto& w = hw.Create("w").AddComponent<Waiter>();
    hw.StepFrame();
    // A wait of zero still suspends, so finished is false on return and true one frame later.
    w.StartCoroutine(w.WaitSeconds(0.f));
    EXPECT_FALSE(w.finished);
    hw.StepFrame();
    EXPECT_TRUE(w.finished);
}

TEST(Routines, RunAtOnceUpToFirstWaitAndNestedRoutinesChain) {
    HeadlessWorld hw;
    auto& w = hw.Create("w").AddComponent<Waiter>();
    w.StartCoroutine(w.Forever());
    EXPECT_EQ(w.steps, 1) << "runs at once up to its first wait";
    hw.StepFrames(3);
    EXPECT_EQ(w.steps, 4);

    auto& n = hw.Create("n").AddComponent<Waiter>();
    n.StartCoroutine(n.Outer());
    // Past the first 0.1 s wait but short of the second, which the next 0.1 s completes.
    hw.StepSeconds(0.15);
    EXPECT_EQ(n.steps, 1);
    EXPECT_FALSE(n.finished);
    hw.StepSeconds(0.1);
    EXPECT_EQ(n.steps, 2);
    EXPECT_TRUE(n.finished);
}

TEST(Routines, EndWithTheirObjectButNotWhenOnlyTheComponentIsDisabled) {
    HeadlessWorld hw;
    GameObject& parent = hw.Create("parent");
    GameObject& go = hw.Create("go", &parent.transform());
    auto& w = go.AddComponent<Waiter>();
    w.StartCoroutine(w.Forever());
    w.SetEnabled(false);
    hw.StepFrames(2);
    // One step at the start and one for each of the two frames.
    EXPECT_EQ(w.steps, 3) << "disabling the component alone keeps its routines running";
    w.SetEnabled(true);

    parent.SetActive(false);  // an ancestor switched off ends them
    hw.StepFrames(2);
    // Taken while still off, so any step after switching back on would show as a difference.
    int stepsWhenOff = w.steps;
    parent.SetActive(true);
    hw.StepFrames(2);
    EXPECT_EQ(w.steps, stepsWhenOff) << "a routine ended by switching off does not come back";
    // The routine is dropped from the world, not just paused.
    EXPECT_EQ(hw.world().liveRoutineCount(), 0u);
}

TEST(Routines, StopCoroutineAndStopAll) {
    HeadlessWorld hw;
    auto& w = hw.Create("w").AddComponent<Waiter>();
    RoutineHandle h = w.StartCoroutine(w.Forever());
    w.StartCoroutine(w.WaitSeconds(0.05f));
    w.StopCoroutine(h);
    // Five frames are about 0.083 s, enough for the 0.05 s wait that was not stopped.
    hw.StepFrames(5);
    EXPECT_EQ(w.steps, 1);
    EXPECT_TRUE(w.finished);
    w.finished = false;
    w.StartCoroutine(w.WaitSeconds(0.05f));
    w.StartCoroutine(w.Forever());
    w.StopAllCoroutines();
    hw.StepFrames(5);
    EXPECT_FALSE(w.finished);
    // The second Forever took its first step inside StartCoroutine, before everything was stopped.
    EXPECT_EQ(w.steps, 2);
}

TEST(Routines, DestroyedOwnerEndsRoutinesAndDelayedActions) {
    HeadlessWorld hw;
    GameObject& go = hw.Create("go");
    auto& w = go.AddComponent<Waiter>();
    bool fired = false;
    w.DelayAction(0.1f, [&] { fired = true; });
    w.StartCoroutine(w.WaitSeconds(0.1f));
    // One frame is well short of 0.1 s, so both are still pending when their owner goes.
    hw.StepFrame();
    Destroy(&go);
    hw.StepSeconds(0.5);
    EXPECT_FALSE(fired);
    EXPECT_EQ(hw.world().liveRoutineCount(), 0u);
}

TEST(Routines, EndOfFrameAfterLateUpdateAndFixedWaitInsideFixedStep) {
    HeadlessWorld hw;
    auto& w = hw.Create("w").AddComponent<Waiter>();
    hw.StepFrame();
    // LateUpdate also wrote "late" during the first frame.
    w.order.clear();
    w.StartCoroutine(w.EndOfFrame());
    w.StartCoroutine(w.Fixed());
    // A frame of 0.02 s is long enough here for a fixed step to run inside it.
    hw.StepFrame(0.02f);
    EXPECT_EQ(w.order, (std::vector<std::string>{"fixed", "late", "endOfFrame"}));
}

TEST(Invokes, DelayRepeatCancel) {
    HeadlessWorld hw;
    auto& w = hw.Create("w").AddComponent<Waiter>();
    int once = 0, repeats = 0, delayed = 0;
    w.Invoke("once", [&] { ++once; }, 0.1f);
    // Ticks fall at about 0, 0.25, 0.5, 0.75 and 1.0 s. The last may land just outside the stepped
    // second, hence 4 or 5.
    w.InvokeRepeating("tick", [&] { ++repeats; }, 0.f, 0.25f);
    w.DelayAction(0.5f, [&] { ++delayed; });
    EXPECT_TRUE(w.IsInvoking("tick"));
    hw.StepSeconds(1.0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(delayed, 1);
    EXPECT_GE(repeats, 4);
    EXPECT_LE(repeats, 5);
    w.CancelInvoke("tick");
    int before = repeats;
    hw.StepSeconds(1.0);
    EXPECT_EQ(repeats, before);
    EXPECT_FALSE(w.IsInvoking("tick"));
}

}  // namespace
}  // namespace td
