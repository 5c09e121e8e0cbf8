// World poses are remembered once read: after any change above or at a transform, they must
// read exactly (bit for bit) what a hierarchy that went through the same changes unread reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// root -> arm -> hand -> finger, and a second root "post".
struct Rig {
    // The changes below pick nodes by index, so this order must stay as it is. The pointers do not
    // own the transforms, which live in the test's world.
    std::vector<Transform*> nodes;  // root, arm, hand, finger, post
};

// Makes the same calls with the same numbers each time, so two rigs start out identical down to
// their pose versions and can be compared exactly after the same changes.
Rig MakeRig(HeadlessWorld& hw) {
    Rig r;
    GameObject& root = hw.Create("root");
    GameObject& arm = hw.Create("arm", &root.transform());
    GameObject& hand = hw.Create("hand", &arm.transform());
    GameObject& finger = hw.Create("finger", &hand.transform());
    GameObject& post = hw.Create("post");
    r.nodes = {&root.transform(), &arm.transform(), &hand.transform(), &finger.transform(), &post.transform()};
    const Vector3 positions[] = {{3.f, 0.5f, -2.f}, {0.f, 1.2f, 0.7f}, {0.4f, -0.3f, 1.1f}, {0.f, 0.f, 0.35f},
                                 {-6.f, 0.f, 4.f}};
    const Vector3 angles[] = {{0.f, 37.f, 0.f}, {12.f, -5.f, 3.f}, {0.f, 0.f, 41.f}, {-20.f, 8.f, 0.f}, {0.f, 90.f, 0.f}};
    // The hand is scaled unevenly beneath turned parents, so applying scale and rotation in the
    // wrong order would show in the finger's pose.
    const Vector3 scales[] = {{1.f, 1.f, 1.f}, {1.5f, 1.5f, 1.5f}, {1.f, 0.8f, 1.2f}, {1.f, 1.f, 1.f}, {2.f, 2.f, 2.f}};
    for (size_t i = 0; i < r.nodes.size(); ++i) {
        r.nodes[i]->SetLocalPosition(positions[i]);
        r.nodes[i]->SetLocalEulerAngles(angles[i]);
        r.nodes[i]->SetLocalScale(scales[i]);
    }
    return r;
}

// A point asked of every node, as a wheel asks for its mount.
const Vector3 kProbe{0.25f, -0.5f, 1.75f};

// Called for its side effect: each read gives the transform a chance to remember its result, so a
// later change has something stale to drop. The values themselves are not needed.
void ReadAll(const Rig& r) {
    for (Transform* t : r.nodes) {
        (void)t->position();
        (void)t->rotation();
        (void)t->lossyScale();
        (void)t->localToWorldMatrix();
        (void)t->HierarchyPoseVersion();
        (void)t->TransformPoint(kProbe);
        (void)t->InverseTransformDirection(kProbe);
    }
}

// `r` was read between its changes; `twin` went through the same changes unread.
void ExpectSame(const Rig& r, const Rig& twin, const std::string& what) {
    // Compares exactly instead of within a tolerance, because a remembered pose must equal the one
    // worked out afresh. The comparison reads the twin too, so the twin no longer counts as unread
    // afterwards.
    for (size_t i = 0; i < r.nodes.size(); ++i) {
        const Transform* t = r.nodes[i];
        const Transform* fresh = twin.nodes[i];
        const std::string who = what + ": " + t->gameObject().name();
        EXPECT_EQ(t->position(), fresh->position()) << who;
        EXPECT_EQ(t->rotation(), fresh->rotation()) << who;
        EXPECT_EQ(t->lossyScale(), fresh->lossyScale()) << who;
        EXPECT_EQ(t->localToWorldMatrix(), fresh->localToWorldMatrix()) << who;
        EXPECT_EQ(t->forward(), fresh->forward()) << who;
        EXPECT_EQ(t->HierarchyPoseVersion(), fresh->HierarchyPoseVersion()) << who;
        EXPECT_EQ(t->TransformPoint(kProbe), fresh->TransformPoint(kProbe)) << who;
        EXPECT_EQ(t->InverseTransformPoint(kProbe), fresh->InverseTransformPoint(kProbe)) << who;
        EXPECT_EQ(t->InverseTransformDirection(kProbe), fresh->InverseTransformDirection(kProbe)) << who;
    }
}

// A named change that takes the rig as an argument, so the same steps can be applied to a rig that
// was read and to one that was not.
struct Change {
    std::string name;
    std::function<void(Rig&)> apply;
};

TEST(TransformPose, RememberedWorldPosesFollowEveryChange) {
    const std::vector<Change> changes = {
        {"root moved", [](Rig& r) { r.nodes[0]->SetLocalPosition({1.f, 2.f, 3.f}); }},
        {"root turned", [](Rig& r) { r.nodes[0]->Rotate({0.f, 1.f, 0.f}, 25.f); }},
        {"arm scaled", [](Rig& r) { r.nodes[1]->SetLocalScale({0.5f, 2.f, 1.f}); }},
        {"hand turned in world space", [](Rig& r) { r.nodes[2]->Rotate({10.f, 0.f, 5.f}, Space::World); }},
        {"finger turned to a world rotation", [](Rig& r) { r.nodes[3]->SetRotation(Quat::Euler({30.f, 0.f, -15.f})); }},
        {"finger placed in world", [](Rig& r) { r.nodes[3]->SetPosition({0.f, 4.f, 0.f}); }},
        {"root placed and turned", [](Rig& r) {
             r.nodes[0]->SetPositionAndRotation({-2.f, 0.f, 9.f}, Quat::Euler({0.f, -70.f, 0.f}));
         }},
        {"hand moved to the post, keeping its world pose", [](Rig& r) { r.nodes[2]->SetParent(r.nodes[4], true); }},
        {"hand moved to the post, keeping its local pose", [](Rig& r) { r.nodes[2]->SetParent(r.nodes[4], false); }},
        {"arm made a root", [](Rig& r) { r.nodes[1]->SetParent(nullptr, false); }},
        {"post put under the finger", [](Rig& r) { r.nodes[4]->SetParent(r.nodes[3], true); }},
    };
    // Changes nodes 0 and 4, which are the roots when a rig is built. A reparenting change may
    // have altered that: once the arm is a root, turning node 0 no longer reaches it, and the post
    // may already hang under the finger.
    auto changeRoots = [](Rig& r) {
        r.nodes[0]->SetLocalEulerAngles({5.f, 5.f, 5.f});
        r.nodes[4]->SetLocalPosition({0.f, -1.f, 0.f});
    };
    for (const Change& c : changes) {
        HeadlessWorld hw;
        // Three rigs are needed because comparing counts as reading. The first is read between its
        // changes, the second serves the check after one change, and the third stays unread until
        // both changes are done.
        Rig rig = MakeRig(hw), once = MakeRig(hw), twice = MakeRig(hw);
        ReadAll(rig);
        c.apply(rig);
        c.apply(once);
        ExpectSame(rig, once, c.name);
        // A second change after reading again: what was remembered in between is dropped too.
        ReadAll(rig);
        changeRoots(rig);
        c.apply(twice);
        // Both changes must be applied in the same order as on rig, since a reparenting that keeps
        // the world pose depends on where the roots are at that moment.
        changeRoots(twice);
        ExpectSame(rig, twice, c.name + ", then the roots changed");
    }
}

TEST(TransformPose, AChildMadeAfterItsParentWasReadFollowsIt) {
    HeadlessWorld hw;
    Rig rig = MakeRig(hw), twin = MakeRig(hw);
    ReadAll(rig);
    for (Rig* r : {&rig, &twin}) {
        // The new child hangs under a finger whose pose was already remembered in rig but not in
        // twin, so it must link up correctly with a parent in either state.
        GameObject& tip = hw.Create("tip", r->nodes[3]);
        tip.transform().SetLocalPosition({0.f, 0.f, 0.2f});
        r->nodes.push_back(&tip.transform());
    }
    // This read makes the tip remember its own pose before the arm, three levels above it, is
    // moved.
    const Vector3 before = rig.nodes.back()->position();
    rig.nodes[1]->SetLocalPosition({0.f, 3.f, 0.f});
    twin.nodes[1]->SetLocalPosition({0.f, 3.f, 0.f});
    // Shows that the move really reaches the tip, so the comparison that follows is not between
    // two poses that stayed put.
    EXPECT_NE(rig.nodes.back()->position(), before);
    ExpectSame(rig, twin, "arm moved");
}

// Physics reads only the version of most colliders, and a wheel only its mount point: each read
// alone must still hear of a move above.
TEST(TransformPose, AVersionOrPointReadAloneFollowsAMoveAbove) {
    HeadlessWorld hw;
    // Two of the rigs have just one thing read from the finger and the third has nothing, so no
    // other read can refresh the remembered state on their behalf.
    Rig versionOnly = MakeRig(hw), pointOnly = MakeRig(hw), twin = MakeRig(hw);
    const uint64_t version = versionOnly.nodes[3]->HierarchyPoseVersion();
    const Vector3 point = pointOnly.nodes[3]->TransformPoint(kProbe);
    for (Rig* r : {&versionOnly, &pointOnly, &twin}) r->nodes[0]->SetLocalPosition({0.f, 9.f, 0.f});
    // One setter call on the root, three levels up, must raise the finger's version by exactly
    // one.
    EXPECT_EQ(versionOnly.nodes[3]->HierarchyPoseVersion(), version + 1);
    EXPECT_NE(pointOnly.nodes[3]->TransformPoint(kProbe), point);
    EXPECT_EQ(pointOnly.nodes[3]->TransformPoint(kProbe), twin.nodes[3]->TransformPoint(kProbe));
}

// A container at the origin, unturned and unscaled, holding a turned and scaled child: points
// through both must come out bit for bit as the formulas give them, zeros' signs and values
// that are not finite included.
TEST(TransformPose, AContainerAtTheOriginGivesPointsAsItsFormulaDoes) {
    HeadlessWorld hw;
    GameObject& box = hw.Create("box");
    GameObject& child = hw.Create("child", &box.transform());
    child.transform().SetLocalPosition({2.f, -1.f, 0.5f});
    child.transform().SetLocalEulerAngles({10.f, 35.f, -5.f});
    child.transform().SetLocalScale({1.5f, 1.f, 0.5f});
    // Scale first, then turn, then move. For the child, (1, 2, 3) becomes (1.5, 2, 1.5) before it
    // is turned and shifted by (2, -1, 0.5).
    auto out = [](const Transform& t, const Vector3& p) {
        return t.localPosition() + t.localRotation() * (t.localScale() * p);
    };
    // Undoes the steps in reverse: subtract the position, turn back, divide by the scale. An axis
    // with zero scale has no inverse, and the formula gives 0 there instead of dividing.
    auto back = [](const Transform& t, const Vector3& p) {
        const Vector3 v = glm::inverse(t.localRotation()) * (p - t.localPosition());
        auto safeDiv = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
        return Vector3(safeDiv(v.x, t.localScale().x), safeDiv(v.y, t.localScale().y), safeDiv(v.z, t.localScale().z));
    };
    // Compares bytes because == would call 0 and -0 equal and would call a NaN different from
    // itself.
    auto bits = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const float inf = std::numeric_limits<float>::infinity();
    // These are the points where skipping the arithmetic of a plain container would show. Adding a
    // zero position turns -0 into 0, and zero times infinity is NaN, so handing the point back
    // untouched could differ from the formula. 3e38 scaled by 1.5 exceeds the float range and
    // becomes infinite, and 1e-40 is below the normal range.
    const Vector3 points[] = {{1.f, 2.f, 3.f},   {0.f, 2.f, 3.f},      {-0.f, 2.f, 3.f},   {1.f, -0.f, -0.f},
                              {0.f, 0.f, 0.f},   {1e-40f, 5.f, -7.f},  {3e38f, -3e38f, 1.f}, {inf, 1.f, 1.f},
                              {1.f, -inf, 2.f}, {std::nanf(""), 1.f, 1.f}};
    const Transform& b = box.transform();
    const Transform& c = child.transform();
    for (const Vector3& p : points) {
        // The label has six decimals, so 1e-40 is printed as 0.000000.
        const std::string at = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        EXPECT_TRUE(bits(b.TransformPoint(p), out(b, p))) << at;
        // Going out, the child's step comes first and the box's second; coming back, the box is
        // undone before the child.
        EXPECT_TRUE(bits(c.TransformPoint(p), out(b, out(c, p)))) << at;
        EXPECT_TRUE(bits(b.InverseTransformPoint(p), back(b, p))) << at;
        EXPECT_TRUE(bits(c.InverseTransformPoint(p), back(c, back(b, p)))) << at;
    }
}

}  // namespace
}  // namespace td
