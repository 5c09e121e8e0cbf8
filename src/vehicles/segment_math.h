// Small geometry helpers shared by the drivers and the HUD.
#pragma once

#include "engine/core/math.h"

namespace td {

struct SegmentMath {
    // The answer for segments that do not meet; compared by exact equality.
    static inline const Vector2 vectorNull{-999999.f, 999999.f};

    // Where segment a–b meets segment c–d, ends included; vectorNull when they do not meet or
    // are parallel.
    static Vector2 GetIntersection(Vector2 a, Vector2 b, Vector2 c, Vector2 d);
};

}  // namespace td
