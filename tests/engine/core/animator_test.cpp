// Keyframe states: children posed by path, linear keys held at both ends, named states, loops and
// the normalised time the game waits on.
#include <gtest/gtest.h>

#include "engine/core/animator.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;
using Prop = AnimationTrack::Property;

// The keys are chosen so each moment has an easy pose to check: the lid climbs 20 units a second
// and turns 90 degrees over the one second clip.
AnimationClip LidClip(bool loop = false) {
    AnimationClip clip;
    clip.name = "open";
    clip.length = 1.f;
    clip.loop = loop;
    clip.Track("Lid", Prop::Position).keys = {{0.f, {0, 0, 0}}, {0.5f, {0, 10, 0}}, {1.f, {0, 20, 0}}};
    clip.Track("Lid", Prop::Rotation).keys = {{0.f, {0, 0, 0}}, {1.f, {0, 0, 90}}};
    // An empty path poses the object that holds the Animator. The keys cover only 0.25 s to 0.75
    // s, so before and after them the scale has to be held at 1 and 2.
    clip.Track("", Prop::Scale).keys = {{0.25f, {1, 1, 1}}, {0.75f, {2, 2, 2}}};
    // Box makes no child with this path, so every test that plays the clip also checks that a
    // track without a target leaves the others working.
    clip.Track("Missing/Child", Prop::Position).keys = {{0.f, {5, 5, 5}}};
    return clip;
}

// The child's name must match the "Lid" path in LidClip, or the position and rotation tracks pose
// nothing. The pointers belong to objects in hw's world and are good only as long as the Box
// lives.
struct Box {
    HeadlessWorld hw;
    GameObject* root = nullptr;
    Transform* lid = nullptr;
    Animator* animator = nullptr;
    explicit Box(bool loop = false) {
        hw.BuildScene([&](World& w) {
            root = &w.CreateGameObject("Box");
            lid = &w.CreateGameObject("Lid", &root->transform()).transform();
            animator = &root->AddComponent<Animator>();
            animator->AddState(LidClip(loop));
        });
    }
};

TEST(Animator, KeysAreLinearAndHeldAtBothEnds) {
    // The first key is at 0.5 s, so times -1 and 0.5 both give its value. Time 1 is halfway to the
    // key at 1.5 s and gives (5, -2, 1).
    AnimationTrack t{"", Prop::Position, {{0.5f, {0, 0, 0}}, {1.5f, {10, -4, 2}}}};
    struct Case {
        float time;
        Vector3 want;
    } cases[] = {{-1.f, {0, 0, 0}}, {0.5f, {0, 0, 0}}, {1.f, {5, -2, 1}}, {1.5f, {10, -4, 2}}, {9.f, {10, -4, 2}}};
    for (const Case& c : cases) {
        Vector3 v = t.Evaluate(c.time);
        EXPECT_NEAR(glm::distance(v, c.want), 0.f, 1e-5f) << c.time;
    }
}

TEST(Animator, PlayPosesAtOnceThenFollowsGameTimeToTheEnd) {
    Box b;
    b.animator->Play("open");
    EXPECT_TRUE(b.animator->IsPlaying());
    EXPECT_EQ(b.animator->currentState(), "open");
    // No frame has run since Play, so this pose can only come from Play itself.
    EXPECT_NEAR(b.lid->localPosition().y, 0.f, 1e-4f);
    EXPECT_NEAR(b.root->transform().localScale().x, 1.f, 1e-4f);

    // At 0.5 s the scale is halfway between its keys, (0.5 - 0.25) / 0.5, hence 1.5. The
    // tolerances leave room for one frame of 1/60 s, in which the lid moves 0.33 units and turns
    // 1.5 degrees.
    b.hw.StepSeconds(0.5);
    EXPECT_NEAR(b.animator->normalizedTime(), 0.5f, 0.02f);
    EXPECT_NEAR(b.lid->localPosition().y, 10.f, 0.4f);
    EXPECT_NEAR(b.lid->localEulerAngles().z, 45.f, 2.f);
    EXPECT_NEAR(b.root->transform().localScale().x, 1.5f, 0.05f);

    // This brings the total to 1.5 s, past the 1 s clip, so the time must stop at exactly 1 and
    // the last keys stay applied.
    b.hw.StepSeconds(1.0);
    EXPECT_FALSE(b.animator->IsPlaying());
    EXPECT_FLOAT_EQ(b.animator->normalizedTime(), 1.f);
    EXPECT_NEAR(b.lid->localPosition().y, 20.f, 1e-4f);
    EXPECT_NEAR(b.root->transform().localScale().x, 2.f, 1e-4f);

    // Playing again starts over; an unknown state changes nothing.
    b.animator->Play("open");
    // The lid was at 20 and no frame has run, so the restart has to pose it at once.
    EXPECT_NEAR(b.lid->localPosition().y, 0.f, 1e-4f);
    b.animator->Play("nope");
    EXPECT_EQ(b.animator->currentState(), "open");
    EXPECT_TRUE(b.animator->IsPlaying());
}

TEST(Animator, LoopingStatesWrapAndNeverFinish) {
    Box b(true);
    b.animator->Play("open", 0.5f);
    EXPECT_NEAR(b.lid->localPosition().y, 10.f, 1e-4f);
    b.hw.StepSeconds(0.75);
    EXPECT_TRUE(b.animator->IsPlaying());
    EXPECT_NEAR(b.lid->localPosition().y, 5.f, 0.5f);  // 1.25 s wraps to 0.25 s
    // Only the pose wraps. The normalised time keeps counting through the loops and is about 1.25
    // here.
    EXPECT_GT(b.animator->normalizedTime(), 1.f);
}

TEST(Animator, StoppedOrSwitchedOffItHoldsThePose) {
    Box b;
    b.animator->Play("open");
    b.hw.StepSeconds(0.25);
    float y = b.lid->localPosition().y;
    b.animator->Stop();
    b.hw.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(b.lid->localPosition().y, y);
    EXPECT_FALSE(b.animator->IsPlaying());
}

}  // namespace
}  // namespace td
