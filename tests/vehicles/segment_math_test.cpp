// Segment intersection: crossings, touching ends, misses and parallel segments.
#include <gtest/gtest.h>

#include "vehicles/segment_math.h"

namespace td {
namespace {

TEST(SegmentMath, GetIntersectionCases) {
    // The value returned for "no intersection"; the last check pins its exact coordinates.
    const Vector2 none = SegmentMath::vectorNull;
    struct Case {
        const char* what;
        Vector2 a, b, c, d, expected;
    };
    // Points a and b form one segment, c and d the other. Touching ends count as a hit, but
    // segments on the same line give none even where they overlap, here from x = 5 to 10. In the
    // "outside both" case the lines meet at (2.5, 2.5), beyond either segment.
    const Case cases[] = {
        {"crossing the left edge", {500, 300}, {-100, 300}, {0, 0}, {0, 600}, {0, 300}},
        {"diagonals of a square", {0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}},
        {"through a corner", {500, 300}, {-500, -300}, {0, 0}, {0, 600}, {0, 0}},
        {"an end lying on the other segment", {3, 5}, {3, 0}, {0, 0}, {10, 0}, {3, 0}},
        {"short of the other segment", {500, 300}, {100, 300}, {0, 0}, {0, 600}, none},
        {"the lines cross outside both", {0, 0}, {1, 1}, {5, 0}, {4, 1}, none},
        {"parallel", {0, 0}, {10, 0}, {0, 5}, {10, 5}, none},
        {"on the same line", {0, 0}, {10, 0}, {5, 0}, {20, 0}, none},
        {"one segment a point", {2, 2}, {2, 2}, {0, 0}, {0, 10}, none},
    };
    for (const Case& c : cases) {
        const Vector2 got = SegmentMath::GetIntersection(c.a, c.b, c.c, c.d);
        // A miss is compared exactly, while a point found is allowed rounding error.
        if (c.expected == none) {
            EXPECT_EQ(got, none) << c.what;
        } else {
            EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.what;
            EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.what;
        }
    }
    EXPECT_EQ(none, Vector2(-999999.f, 999999.f));
}

}  // namespace
}  // namespace td
