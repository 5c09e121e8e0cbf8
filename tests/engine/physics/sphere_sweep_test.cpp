// A moving sphere against boxes and spheres: chosen cases with known answers, and random paths
// held against the distance along the way measured point by point.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/physics/sphere_sweep.h"
#include "support/bt_pose.h"

namespace td {
namespace {

using testing::Pose;

// Distance from a point to the box [-half, half] at `pose`.
btScalar BoxDistance(const btVector3& p, const btTransform& pose, const btVector3& half) {
    const btVector3 local = pose.invXform(p);
    btScalar d2 = 0.f;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::fabs(local[i]) - half[i];
        if (out > 0.f) d2 += out * out;
    }
    return std::sqrt(d2);
}

struct SweepCase {
    const char* what;
    btVector3 from, to;
    bool touches;
    btScalar fraction;  // when it touches
};

TEST(SphereSweep, ChosenPathsPastAnUnturnedBox) {
    // The box [-1, 1] x [-0.5, 0.5] x [-2, 2]; a sphere of radius 0.25.
    const btTransform pose = Pose({0.f, 0.f, 0.f}, 0.f, 0.f);
    const btVector3 half(1.f, 0.5f, 2.f);
    const btScalar r = 0.25f;
    // The edge along z at x = 1, y = 0.5, and a path across its outward diagonal: it enters the
    // box grown by r, and passes the rounded edge just clear of it or just touching it.
    const btVector3 edge(1.f, 0.5f, 0.f), out = btVector3(1.f, 1.f, 0.f).normalized(), across(1.f, -1.f, 0.f);
    const btVector3 clear = edge + out * (r + 0.01f), close = edge + out * (r - 0.01f);
    const btScalar reach = std::sqrt(r * r - (r - 0.01f) * (r - 0.01f));  // how far from `close` it first touches
    const SweepCase cases[] = {
        {"head on into a face", {-5.f, 0.f, 0.f}, {5.f, 0.f, 0.f}, true, 3.75f / 10.f},
        {"touching at the start", {1.2f, 0.f, 0.f}, {5.f, 0.f, 0.f}, true, 0.f},
        {"inside at the start", {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, true, 0.f},
        {"standing off a face", {1.3f, 0.f, 0.f}, {1.3f, 0.f, 0.f}, false, 0.f},
        {"short of the face", {-5.f, 0.f, 0.f}, {-1.3f, 0.f, 0.f}, false, 0.f},
        {"ending just within reach", {-5.f, 0.f, 0.f}, {-1.24f, 0.f, 0.f}, true, 3.75f / 3.76f},
        {"moving away", {1.5f, 0.f, 0.f}, {5.f, 0.f, 0.f}, false, 0.f},
        {"right through a thin side", {0.f, -5.f, 0.f}, {0.f, 5.f, 0.f}, true, 4.25f / 10.f},
        {"along a face, clear of it", {1.3f, 0.f, -5.f}, {1.3f, 0.f, 5.f}, false, 0.f},
        {"across an edge, clear", clear - across * 0.5f, clear + across * 0.5f, false, 0.f},
        {"across an edge, touching", close - across * 0.5f, close + across * 0.5f, true,
         0.5f - reach / across.length()},
        {"into an edge head on", edge + out * 5.f, edge, true, (5.f - r) / 5.f},
        // Along the edge at x = 1.15, y = 0.65 (0.21 from it): it first touches the corner
        // (1, 0.5, 2).
        {"along an edge from beyond its corner", {1.15f, 0.65f, 5.f}, {1.15f, 0.65f, -5.f}, true,
         (3.f - std::sqrt(r * r - 0.045f)) / 10.f},
        // Down beside the upright edge at x = 1, z = 2, 0.28 from it.
        {"down beside an upright edge", {1.2f, 5.f, 2.2f}, {1.2f, -5.f, 2.2f}, false, 0.f},
    };
    for (const SweepCase& c : cases) {
        btScalar t = -1.f;
        EXPECT_EQ(SphereSweepTouchesBox(c.from, c.to, r, pose, half, t), c.touches) << c.what;
        if (c.touches) {
            EXPECT_NEAR(t, c.fraction, 1e-4f) << c.what;
        }
    }
}

TEST(SphereSweep, ChosenPathsPastASphere) {
    const btVector3 centre(0.f, 1.f, 0.f);
    const SweepCase cases[] = {
        {"head on", {-5.f, 1.f, 0.f}, {5.f, 1.f, 0.f}, true, 3.5f / 10.f},
        {"grazing", {-5.f, 2.5f, 0.f}, {5.f, 2.5f, 0.f}, true, 0.5f},
        {"passing clear", {-5.f, 2.51f, 0.f}, {5.f, 2.51f, 0.f}, false, 0.f},
        {"touching at the start", {1.4f, 1.f, 0.f}, {1.4f, 1.f, 0.f}, true, 0.f},
        {"moving away", {2.f, 1.f, 0.f}, {5.f, 1.f, 0.f}, false, 0.f},
    };
    for (const SweepCase& c : cases) {
        btScalar t = -1.f;
        EXPECT_EQ(SphereSweepTouchesSphere(c.from, c.to, 0.5f, centre, 1.f, t), c.touches) << c.what;
        if (c.touches) {
            EXPECT_NEAR(t, c.fraction, 1e-4f) << c.what;
        }
    }
}

TEST(SphereSweep, RandomPathsAgreeWithTheDistanceAlongTheWay) {
    // A turned box; paths from all around it. Where the sampled distance comes clearly within
    // the radius the sweep must touch, no later than the first such sample; where it stays
    // clearly outside, it must not.
    const btTransform pose = Pose({1.f, 0.5f, -2.f}, 0.6f, 0.2f);
    const btVector3 half(1.5f, 0.4f, 0.8f);
    const btBoxShape box(half);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-4.f, 4.f);
    std::uniform_real_distribution<float> radius(0.05f, 0.8f);
    constexpr int kSamples = 4000;
    int touched = 0, missed = 0;
    for (int n = 0; n < 3000; ++n) {
        const btVector3 a = pose * btVector3(u(rng), u(rng), u(rng));
        const btVector3 b = pose * btVector3(u(rng), u(rng), u(rng));
        const btScalar r = radius(rng);
        btScalar nearest = 1e9f;
        int first = -1;
        for (int k = 0; k <= kSamples; ++k) {
            const btScalar d = BoxDistance(a.lerp(b, btScalar(k) / kSamples), pose, half);
            nearest = std::min(nearest, d);
            if (first < 0 && d <= r) first = k;
        }
        btScalar t = -1.f;
        bool solvable = false;
        const bool hit = SphereSweepTouches(a, b, r, box, pose, t, solvable);
        ASSERT_TRUE(solvable);
        const btScalar slack = 1e-3f + (b - a).length() / kSamples;
        if (nearest < r - slack) {
            ASSERT_TRUE(hit) << "path " << n;
            EXPECT_LE(t, btScalar(first) / kSamples + 1e-4f) << "path " << n;
            // Where it says it touches, it is within the radius.
            EXPECT_LE(BoxDistance(a.lerp(b, t), pose, half), r + 1e-3f) << "path " << n;
            ++touched;
        } else if (nearest > r + slack) {
            EXPECT_FALSE(hit) << "path " << n;
            ++missed;
        }
    }
    // Both kinds came up often.
    EXPECT_GT(touched, 500);
    EXPECT_GT(missed, 500);
}

TEST(SphereSweep, OtherShapesAreLeftToTheCaller) {
    const btCapsuleShape capsule(0.5f, 1.f);
    btScalar t = 0.f;
    bool solvable = true;
    EXPECT_FALSE(SphereSweepTouches({-5.f, 0.f, 0.f}, {5.f, 0.f, 0.f}, 0.2f, capsule, Pose({0, 0, 0}, 0, 0), t, solvable));
    EXPECT_FALSE(solvable);
}

}  // namespace
}  // namespace td
