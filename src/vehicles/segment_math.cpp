#include "vehicles/segment_math.h"

#include <cmath>

namespace td {

Vector2 SegmentMath::GetIntersection(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    // Doubles keep the inclusive end tests exact for pixel coordinates.
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y, dx = d.x, dy = d.y;
    const double dxab = bx - ax, dyab = by - ay, dxcd = cx - dx, dycd = cy - dy;

    const double x = (ax * dyab * dxcd + (cy - ay) * dxab * dxcd - cx * dxab * dycd) / (dyab * dxcd - dxab * dycd);
    // Parallel segments divide by zero: the tests below would be no number, which means no hit.
    if (!std::isfinite(x)) return vectorNull;
    if ((x - ax) * (x - bx) > 0.0 || (x - cx) * (x - dx) > 0.0) return vectorNull;

    const double y = (ay * dxab * dycd + (cx - ax) * dyab * dycd - cy * dyab * dxcd) / (dxab * dycd - dyab * dxcd);
    if (!std::isfinite(y)) return vectorNull;
    if ((y - ay) * (y - by) > 0.0 || (y - cy) * (y - dy) > 0.0) return vectorNull;

    return {float(x), float(y)};
}

}  // namespace td
