/*
 * Checks seeded random numbers, rotation and interpolation helpers and keyed curves against values
 * worked out by hand. Random keeps its state between calls, so both of its tests seed it before
 * drawing. Vector results go through ExpectVec, which compares each component within a tolerance.
 * The interpolation and curve tests also pass fractions or times outside the range, to see that
 * the end values hold.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace td {
namespace {

TEST(Random, IntegerRangeIsHalfOpenAndEmptyRangeGivesMin) {
    Random::InitState(7);
    EXPECT_EQ(Random::Range(3, 3), 3);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    // With 5000 even draws, the odds of missing a given value are 0.9 to the power 5000, and the
    // fixed seed makes the outcome repeatable.
    EXPECT_EQ(seen.size(), 10u);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
    }
}

TEST(Random, SameSeedSameSequence) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), a[i]);
}

void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, RotationConventions) {
    // A positive turn about +y takes +z towards +x.
    ExpectVec(Quat::Euler(0, 90, 0) * kVec3Forward, {1, 0, 0});
    ExpectVec(Quat::LookRotation({1, 0, 0}) * kVec3Forward, {1, 0, 0});
    ExpectVec(Quat::LookRotation({0, 0, -1}) * kVec3Up, {0, 1, 0});
    // The yaw must come back as 200, not as the equal turn of -160; the trip through a quaternion
    // costs precision, hence the wider tolerance.
    ExpectVec(Quat::EulerAngles(Quat::Euler(10, 200, 30)), {10, 200, 30}, 1e-2f);
    ExpectVec(Vec3::RotateAround({1, 0, 0}, kVec3Up, 90), {0, 0, -1});
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {0, 0, 1}), 90.f, 1e-3f);
    EXPECT_NEAR(Vec3::SignedAngle({0, 0, 1}, {1, 0, 0}, kVec3Up), 90.f, 1e-3f);
    // Opposite directions have a zero cross product, so the turn axis has to come from somewhere
    // else.
    ExpectVec(Quat::FromToRotation({0, 0, 1}, {0, 0, -1}) * kVec3Forward, {0, 0, -1});
}

TEST(Math, InterpolationClampsItsFraction) {
    // t, Lerp(2, 4, t); and value, InverseLerp(2, 4, value)
    struct Case {
        float in, out;
    };
    // Unclamped, -1 would give 0 and 2 would give 6.
    for (Case c : {Case{-1.f, 2.f}, Case{0.5f, 3.f}, Case{2.f, 4.f}}) EXPECT_FLOAT_EQ(Mathf::Lerp(2.f, 4.f, c.in), c.out);
    for (Case c : {Case{1.f, 0.f}, Case{3.f, 0.5f}, Case{5.f, 1.f}})
        EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.f, 4.f, c.in), c.out);
    // Unclamped, three times 90 degrees would be 270 and point forward at -x.
    ExpectVec(Quat::Slerp(kQuatIdentity, Quat::Euler(0, 90, 0), 3.f) * kVec3Forward, {1, 0, 0});
    Color c = Color::Lerp(Color(1, 0, 0, 1), Color(0, 0, 1, 1), 1.5f);
    EXPECT_FLOAT_EQ(c.b, 1.f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.f, 10.f, 3.f), 3.f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.f, 10.f, 3.f), 10.f);
    ExpectVec(Vec3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4});
    // The plain difference is -340; the short way round is +20.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.f, 10.f), 20.f);
}

}  // namespace
}  // namespace td

#include "engine/core/curve.h"

namespace td {
namespace {

TEST(AnimationCurve, HoldsEndsAndPassesThroughKeys) {
    AnimationCurve lin = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
    struct Case {
        float t, v;
    } cases[] = {{-1.f, 1.f}, {0.f, 1.f}, {0.25f, 0.75f}, {0.5f, 0.5f}, {1.f, 0.f}, {3.f, 0.f}};
    for (Case c : cases) EXPECT_NEAR(lin.Evaluate(c.t), c.v, 1e-5f) << c.t;
    AnimationCurve ease = AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.f);
}

}  // namespace
}  // namespace td
