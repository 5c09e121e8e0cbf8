// A small anti-aliased CPU painter for sprite recipes: shapes are signed distance functions, so
// rounded boxes, circles, polygons and strokes all share one coverage rule. Coordinates are
// pixels with y down (row 0 at the top), like the image itself.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace td {

// A solid colour or a vertical gradient between two rows.
struct Paint {
    Color top = Color::White(), bottom = Color::White();
    float y0 = 0.f, y1 = 1.f;
    static Paint Solid(Color c) { return {c, c, 0.f, 1.f}; }
    static Paint Vertical(Color top, Color bottom, float y0, float y1) { return {top, bottom, y0, y1}; }
    Color At(float y) const { return y1 == y0 ? top : Color::Lerp(top, bottom, (y - y0) / (y1 - y0)); }
};

class SpriteCanvas {
public:
    SpriteCanvas(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    // Straight (not premultiplied) RGBA8, row 0 at the top.
    const std::vector<uint8_t>& rgba() const { return px_; }
    std::vector<uint8_t>& rgba() { return px_; }

    // Signed distance in pixels (negative inside) of any shape.
    using Sdf = std::function<float(float x, float y)>;
    // Composites `paint` where the shape covers, within the box [x0,x1]×[y0,y1].
    void Fill(const Sdf& sdf, const Paint& paint, float x0, float y0, float x1, float y1);

    void FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Paint& paint);
    void StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width, const Paint& paint);
    void FillCircle(float cx, float cy, float r, const Paint& paint);
    void StrokeCircle(float cx, float cy, float r, float width, const Paint& paint);
    void FillPolygon(const std::vector<Vector2>& pts, const Paint& paint);
    // Round-capped line through the points.
    void StrokePolyline(const std::vector<Vector2>& pts, float width, const Paint& paint, bool closed = false);
    // Outline `width` pixels around a filled polygon, drawn under nothing (call before the fill).
    void OutlinePolygon(const std::vector<Vector2>& pts, float width, const Paint& paint);
    void Clear(Color c = Color::Clear());

    // Distance helpers, also handy for custom recipes.
    static float RoundRectSdf(float x, float y, float x0, float y0, float x1, float y1, float r);
    static float PolygonSdf(float x, float y, const std::vector<Vector2>& pts);
    static float SegmentDistance(float x, float y, Vector2 a, Vector2 b);

    // Colour and shape helpers the recipes share: darker (k < 1) or lighter toward white by k, and
    // the ten corners of a five-pointed star pointing up.
    static Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
    static Color Tint(Color c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }
    static std::vector<Vector2> Star(float cx, float cy, float outer, float inner);

private:
    void Blend(int x, int y, Color c, float coverage);
    int w_, h_;
    std::vector<uint8_t> px_;
};

}  // namespace td
