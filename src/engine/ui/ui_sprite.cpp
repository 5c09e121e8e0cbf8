/*
 * Turns a named atlas sprite into quads for the widget's rectangle. OnFill looks the sprite up,
 * then takes one of four paths: a stretched placeholder, a radial fan, a 9-slice through Sliced,
 * or one plain rectangle. Screen positions and texture coordinates are worked out side by side, so
 * a partial fill either cuts the picture or squeezes it. DrawnNow, FillInputsChanged and
 * RememberFillInputs keep a snapshot of what was last drawn, which tells whether the quads must be
 * built again.
 */
#include "engine/ui/ui_sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/sprite_atlas.h"

namespace td {

void UISprite::MakePixelPerfect(float scale) {
    const UISpriteData& s = SpriteAtlas::Current().Get(spriteName);
    width = s.width * scale;
    height = s.height * scale;
}

namespace {

void Sliced(UIGeometry& g, const UISpriteData& s, UIRect r, float scale, bool center, Color c) {
    float l = s.border.left * scale, rt = s.border.right * scale, t = s.border.top * scale, b = s.border.bottom * scale;
    // Borders shrink together when the widget is smaller than they are.
    if (l + rt > r.width && l + rt > 0) {
        // With borders of 20 and 20 in a width of 30, k is 0.75: each becomes 15 and the middle
        // column has no width.
        float k = r.width / (l + rt);
        l *= k, rt *= k;
    }
    if (t + b > r.height && t + b > 0) {
        float k = r.height / (t + b);
        t *= k, b *= k;
    }
    float xs[4] = {r.x, r.x + l, r.xMax() - rt, r.xMax()};
    float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
    float du = s.u1 - s.u0, dv = s.v1 - s.v0;
    // The texture cuts use the unscaled borders, so a shrunken border still shows its whole strip
    // of the sprite, only smaller.
    float us[4] = {s.u0, s.u0 + du * s.border.left / s.width, s.u1 - du * s.border.right / s.width, s.u1};
    // v runs top-down in the page while y runs bottom-up.
    float vs[4] = {s.v1, s.v1 - dv * s.border.bottom / s.height, s.v0 + dv * s.border.top / s.height, s.v0};
    for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
            if (xi == 1 && yi == 1 && !center) continue;
            g.AddRect(s.page, xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi + 1], us[xi + 1], vs[yi], c);
        }
}

// Point on the rectangle's edge in the direction `a` (radians, 0 = up, clockwise).
Vector2 EdgePoint(const UIRect& r, float a) {
    Vector2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    Vector2 d{std::sin(a), std::cos(a)};
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // The distance along `d` to the vertical sides; 1e30 stands in when `d` runs parallel to them,
    // avoiding a division by zero. The nearer of the two hits is the edge: in a 100 x 40 rectangle
    // at 45 degrees, ty (about 28) beats tx (about 71).
    float tx = std::fabs(d.x) > 1e-6f ? hx / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? hy / std::fabs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

}  // namespace

UISprite::Drawn UISprite::DrawnNow() const {
    // The atlas version is included so that a changed atlas counts as a change even when the
    // widget's own fields stand still.
    return {type, fillDirection, fillAmount, borderScale, invert, fillCenter, SpriteAtlas::Current().version()};
}

// The name is compared outside the snapshot, so a check copies no string.
bool UISprite::FillInputsChanged() const { return !(drawn_ == DrawnNow()) || drawnName_ != spriteName; }

void UISprite::RememberFillInputs() {
    drawn_ = DrawnNow();
    if (drawnName_ != spriteName) drawnName_ = spriteName;
}

void UISprite::OnFill(UIGeometry& g) {
    if (spriteName.empty()) return;  // no sprite chosen yet: nothing to show
    const UISpriteData& s = SpriteAtlas::Current().Get(spriteName);
    Color c = g.Final(color);
    UIRect r = localRect();
    float fill = Mathf::Clamp01(fillAmount);
    if (fill <= 0.f) return;
    // A Sliced sprite without borders takes the plain path below, where a partial fill cuts it.
    bool sliced = type == Type::Sliced && s.border.any() && !s.placeholder;
    if (s.placeholder) {
        Sliced(g, s, r, std::min(1.f, std::min(r.width, r.height) / 48.f), true, c);
        return;
    }

    // Tested before slicing, so a partial radial fill ignores borders. At a full 1 it falls
    // through and is drawn whole.
    if (fill < 1.f && fillDirection == FillDirection::Radial360) {
        Vector2 center{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        auto uvAt = [&](Vector2 p) {
            float fx = (p.x - r.x) / r.width, fy = (p.y - r.y) / r.height;
            return Vector2{s.u0 + (s.u1 - s.u0) * fx, s.v1 - (s.v1 - s.v0) * fy};
        };
        const int kSteps = 48;
        // A fill of 0.25 gives 12 steps of 7.5 degrees; rounding up keeps steps from getting wider
        // than that.
        int steps = std::max(1, int(std::ceil(kSteps * fill)));
        float total = fill * 2.f * Mathf::PI * (invert ? -1.f : 1.f);
        for (int i = 0; i < steps; ++i) {
            Vector2 p1 = EdgePoint(r, total * i / steps), p2 = EdgePoint(r, total * (i + 1) / steps);
            // The last corner is repeated to make a triangle out of a quad.
            const Vector2 pos[4] = {center, p1, p2, p2};
            const Vector2 uv[4] = {uvAt(center), uvAt(p1), uvAt(p2), uvAt(p2)};
            g.AddQuad(s.page, pos, uv, c);
        }
        return;
    }

    bool horizontal = fillDirection != FillDirection::Vertical;
    if (sliced) {
        // Squeezing narrows the rectangle before slicing, so the borders keep their size until
        // they no longer fit. At width 200 and fill 0.25 the part is 50 wide, starting 150 further
        // right when inverted.
        UIRect part = r;
        if (horizontal) {
            part.width = r.width * fill;
            if (invert) part.x = r.xMax() - part.width;
        } else {
            part.height = r.height * fill;
            if (invert) part.y = r.yMax() - part.height;
        }
        Sliced(g, s, part, borderScale, fillCenter, c);
        return;
    }
    float x0 = r.x, x1 = r.xMax(), y0 = r.y, y1 = r.yMax();
    float u0 = s.u0, u1 = s.u1, vTop = s.v0, vBottom = s.v1;
    // Position and texture are cut by the same fraction, so the visible part keeps its scale.
    if (fill < 1.f) {
        if (horizontal) {
            if (!invert) {
                x1 = x0 + r.width * fill;
                u1 = u0 + (s.u1 - s.u0) * fill;
            } else {
                x0 = x1 - r.width * fill;
                u0 = u1 - (s.u1 - s.u0) * fill;
            }
        } else {
            if (!invert) {
                y1 = y0 + r.height * fill;
                vTop = vBottom - (s.v1 - s.v0) * fill;
            } else {
                y0 = y1 - r.height * fill;
                vBottom = vTop + (s.v1 - s.v0) * fill;
            }
        }
    }
    g.AddRect(s.page, x0, y0, x1, y1, u0, vTop, u1, vBottom, c);
}

}  // namespace td
