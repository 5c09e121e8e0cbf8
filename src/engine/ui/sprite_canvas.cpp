/*
 * Turns shapes into antialiased RGBA8 pixels. The shape calls wrap a signed distance formula in a
 * lambda and pass it with a bounding box to Fill, which turns the distance at pixel centres into
 * coverage and hands covered pixels to Blend. Blend composites over what the buffer already holds,
 * so call order is paint order and later shapes land on top.
 */
#include "engine/ui/sprite_canvas.h"

#include <algorithm>
#include <cmath>

namespace td {

SpriteCanvas::SpriteCanvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h) * 4, 0) {}

std::vector<Vector2> SpriteCanvas::Star(float cx, float cy, float outer, float inner) {
    std::vector<Vector2> p;
    for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, which is up because y grows downward, then steps 36 degrees,
        // alternating outer and inner radius.
        float a = -Mathf::PI / 2 + i * Mathf::PI / 5;
        float r = (i % 2) ? inner : outer;
        p.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return p;
}

// Overwrites instead of blending, so a translucent colour replaces the old pixels.
void SpriteCanvas::Clear(Color c) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = uint8_t(std::lround(Mathf::Clamp01(c.r) * 255));
        px_[i + 1] = uint8_t(std::lround(Mathf::Clamp01(c.g) * 255));
        px_[i + 2] = uint8_t(std::lround(Mathf::Clamp01(c.b) * 255));
        px_[i + 3] = uint8_t(std::lround(Mathf::Clamp01(c.a) * 255));
    }
}

// Source-over compositing. x and y are not checked here; Fill clips them first. Half-transparent
// white over opaque black gives oa = 1 and channels of 128.
void SpriteCanvas::Blend(int x, int y, Color c, float coverage) {
    float sa = Mathf::Clamp01(c.a * coverage);
    if (sa <= 0.f) return;
    uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    float da = p[3] / 255.f;
    float oa = sa + da * (1.f - sa);
    auto mix = [&](uint8_t d, float s) {
        float dv = d / 255.f;
        // Dividing by oa takes the alpha weighting back out, because the stored colour is not
        // premultiplied.
        float v = oa > 0.f ? (s * sa + dv * da * (1.f - sa)) / oa : 0.f;
        return uint8_t(std::lround(Mathf::Clamp01(v) * 255.f));
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
    p[3] = uint8_t(std::lround(Mathf::Clamp01(oa) * 255.f));
}

void SpriteCanvas::Fill(const Sdf& sdf, const Paint& paint, float x0, float y0, float x1, float y1) {
    // One extra pixel around the box keeps the soft edge; clipping to the canvas keeps Blend's
    // index in range. A box wholly outside leaves the loops empty.
    int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
    int ix1 = std::min(w_ - 1, int(std::ceil(x1)) + 1), iy1 = std::min(h_ - 1, int(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y) {
        float fy = y + 0.5f;
        Color c = paint.At(fy);
        for (int x = ix0; x <= ix1; ++x) {
            float d = sdf(x + 0.5f, fy);
            // A one-pixel ramp across the edge: d = -0.5 is fully covered, 0 is half, 0.5 is
            // nothing.
            float cov = Mathf::Clamp01(0.5f - d);
            if (cov > 0.f) Blend(x, y, c, cov);
        }
    }
}

float SpriteCanvas::RoundRectSdf(float x, float y, float x0, float y0, float x1, float y1, float r) {
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    // A radius above half the shorter side would make the inner core negative, so it is capped
    // there and the box becomes a pill or a circle.
    r = std::min(r, std::min(hx, hy));
    float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float SpriteCanvas::SegmentDistance(float x, float y, Vector2 a, Vector2 b) {
    Vector2 p{x, y}, ab = b - a;
    float len2 = glm::dot(ab, ab);
    // Clamping t gives strokes their round ends; a zero-length segment falls back to the distance
    // to a.
    float t = len2 > 0.f ? Mathf::Clamp01(glm::dot(p - a, ab) / len2) : 0.f;
    return glm::length(p - (a + ab * t));
}

float SpriteCanvas::PolygonSdf(float x, float y, const std::vector<Vector2>& pts) {
    float d = 1e9f;
    bool inside = false;
    size_t n = pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        d = std::min(d, SegmentDistance(x, y, pts[j], pts[i]));
        const Vector2 &a = pts[i], &b = pts[j];
        // Even-odd crossing test. The first condition skips horizontal edges, so the division
        // never sees equal y values.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -d : d;
}

void SpriteCanvas::FillRoundRect(float x0, float y0, float x1, float y1, float r, const Paint& paint) {
    Fill([=](float x, float y) { return RoundRectSdf(x, y, x0, y0, x1, y1, r); }, paint, x0, y0, x1, y1);
}

void SpriteCanvas::StrokeRoundRect(float x0, float y0, float x1, float y1, float r, float width, const Paint& paint) {
    float hw = width * 0.5f;
    // The absolute distance makes a band centred on the outline, half the width on either side, so
    // the box grows by hw.
    Fill([=](float x, float y) { return std::fabs(RoundRectSdf(x, y, x0, y0, x1, y1, r)) - hw; }, paint, x0 - hw,
         y0 - hw, x1 + hw, y1 + hw);
}

void SpriteCanvas::FillCircle(float cx, float cy, float r, const Paint& paint) {
    Fill([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, paint, cx - r, cy - r, cx + r, cy + r);
}

void SpriteCanvas::StrokeCircle(float cx, float cy, float r, float width, const Paint& paint) {
    float hw = width * 0.5f;
    Fill([=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - hw; }, paint, cx - r - hw,
         cy - r - hw, cx + r + hw, cy + r + hw);
}

namespace {
void BoundsOf(const std::vector<Vector2>& pts, float grow, float& x0, float& y0, float& x1, float& y1) {
    x0 = y0 = 1e9f;
    x1 = y1 = -1e9f;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    x0 -= grow, y0 -= grow, x1 += grow, y1 += grow;
}
}  // namespace

void SpriteCanvas::FillPolygon(const std::vector<Vector2>& pts, const Paint& paint) {
    if (pts.size() < 3) return;
    float x0, y0, x1, y1;
    BoundsOf(pts, 0.f, x0, y0, x1, y1);
    Fill([&](float x, float y) { return PolygonSdf(x, y, pts); }, paint, x0, y0, x1, y1);
}

void SpriteCanvas::OutlinePolygon(const std::vector<Vector2>& pts, float width, const Paint& paint) {
    if (pts.size() < 3) return;
    float x0, y0, x1, y1;
    BoundsOf(pts, width, x0, y0, x1, y1);
    // Subtracting the width inflates the whole polygon, interior included, which is why the fill
    // has to come afterwards.
    Fill([&](float x, float y) { return PolygonSdf(x, y, pts) - width; }, paint, x0, y0, x1, y1);
}

void SpriteCanvas::StrokePolyline(const std::vector<Vector2>& pts, float width, const Paint& paint, bool closed) {
    if (pts.size() < 2) return;
    float hw = width * 0.5f;
    float x0, y0, x1, y1;
    BoundsOf(pts, hw, x0, y0, x1, y1);
    Fill(
        [&](float x, float y) {
            float d = 1e9f;
            size_t n = pts.size();
            // Taking the nearest segment makes one shape of the line, so a translucent paint does
            // not darken at the joints.
            for (size_t i = 0; i + 1 < n; ++i) d = std::min(d, SegmentDistance(x, y, pts[i], pts[i + 1]));
            if (closed) d = std::min(d, SegmentDistance(x, y, pts[n - 1], pts[0]));
            return d - hw;
        },
        paint, x0, y0, x1, y1);
}

}  // namespace td
