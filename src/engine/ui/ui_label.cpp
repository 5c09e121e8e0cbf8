/*
 * Lays text out and turns it into glyph quads. UpdateLayout picks a pixel size, wraps the text and
 * stores lines, scale and printed size; OnFill later reads those results, so it draws nothing
 * until a layout has succeeded. Pixels per unit links the two: glyph measures are in pixels and
 * are divided by it to give local units. Copies of the inputs tell when either step has to run
 * again.
 */
#include "engine/ui/ui_label.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_tweener.h"
#include "engine/ui/utf8.h"

namespace td {

void UILabel::UpdateLayout(float ppu) {
    // Takes the scale of a running pop out of the pixel density, so text is laid out as if at
    // scale 1: a pop at 0.5 turns a density of 1 into 2. Scales of 0.05 or less are skipped, as
    // dividing by them would ask for huge glyphs.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const TweenScale* pop = t->gameObject().GetComponent<TweenScale>();
        const float s = t->localScale().x;
        if (pop && pop->scalesLaidOutText && pop->enabled() && s > 0.05f) ppu /= s;
    }
    ppu = std::max(ppu, 0.01f);
    // Rounded to hundredths for the comparison, so 1.498 and 1.502 count as the same and cause no
    // new layout.
    const float snappedPpu = std::round(ppu * 100.f) / 100.f;
    // Compared field by field: a steady label copies no text.
    if (laidOut_ && key_.fontSize == fontSize && key_.width == width && key_.height == height &&
        key_.ppu == snappedPpu && key_.spacing == spacingY && key_.overflow == overflow &&
        key_.multiLine == multiLine && key_.text == text)
        return;
    UIFont* font = UIFont::Default();
    // Leaves before the key is stored, so the next call tries again once a font exists.
    if (!font) return;
    key_.text = text;
    key_.fontSize = fontSize;
    key_.width = width;
    key_.height = height;
    key_.ppu = snappedPpu;
    key_.spacing = spacingY;
    key_.overflow = overflow;
    key_.multiLine = multiLine;
    laidOut_ = true;
    ++layoutSerial_;
    ppu_ = ppu;

    // Lays out at one font size and overwrites the lines, pixel size and printed size, so the last
    // call decides what is drawn. A wrap width of 0 means no wrapping.
    auto layout = [&](float fs, float wrapUnits) {
        px_ = UIFont::SnapPixelSize(fs * ppu);
        UIFontSize& size = font->Size(px_);
        WrapText(size, text, wrapUnits > 0.f ? wrapUnits * ppu : 0.f, lines_);
        float w = 0.f;
        for (auto& l : lines_) w = std::max(w, l.width);
        float lh = size.lineHeight() / ppu + spacingY;
        printed_ = {w / ppu, lh * float(lines_.size()) - spacingY};
        usedFontSize_ = fs;
    };

    switch (overflow) {
        case Overflow::ResizeFreely:
            layout(float(fontSize), 0.f);
            width = printed_.x;
            height = printed_.y;
            break;
        case Overflow::ResizeHeight:
            layout(float(fontSize), width);
            height = printed_.y;
            break;
        case Overflow::ClampContent: {
            layout(float(fontSize), multiLine ? width : 0.f);
            UIFontSize& size = font->Size(px_);
            float lh = size.lineHeight() / ppu + spacingY;
            // At least one line is kept, however low the box. A height of 100 with lines of 32 and
            // no extra spacing keeps 3.
            size_t fit = size_t(std::max(1.f, std::floor((height + spacingY) / lh)));
            if (lines_.size() > fit) lines_.resize(fit);
            printed_.y = std::min(printed_.y, lh * float(lines_.size()) - spacingY);
            break;
        }
        case Overflow::ShrinkContent: {
            // Largest size not above fontSize whose text fits the box (binary search on size).
            float lo = 4.f, hi = float(fontSize);
            layout(hi, multiLine ? width : 0.f);
            auto fits = [&] { return printed_.x <= width + 0.5f && printed_.y <= height + 0.5f; };
            if (!fits()) {
                // Eight halvings narrow a range of 28, for font size 32, to about 0.11. The
                // closing layout uses `lo` because the last size tried may have been too big; if
                // nothing fits, the size stays at 4.
                for (int i = 0; i < 8; ++i) {
                    float mid = (lo + hi) * 0.5f;
                    layout(mid, multiLine ? width : 0.f);
                    if (fits())
                        lo = mid;
                    else
                        hi = mid;
                }
                layout(lo, multiLine ? width : 0.f);
            }
            break;
        }
    }
}

// Must list the same fields as the key test in UpdateLayout, apart from the density.
bool UILabel::LayoutInputsChanged() const {
    // The scale comes from the transforms, which the layout's watch follows itself.
    return !laidOut_ || key_.fontSize != fontSize || key_.width != width || key_.height != height ||
           key_.spacing != spacingY || key_.overflow != overflow || key_.multiLine != multiLine || key_.text != text;
}

// A new layout raises the serial inside DrawnNow, so changed text counts here without comparing
// strings.
bool UILabel::FillInputsChanged() const { return !(drawn_ == DrawnNow()); }

void UILabel::RememberFillInputs() { drawn_ = DrawnNow(); }

void UILabel::OnFill(UIGeometry& g) {
    UIFont* font = UIFont::Default();
    if (!font || text.empty() || !laidOut_) return;
    UIFontSize& size = font->Size(px_);
    float ppu = ppu_;
    UIRect r = localRect();
    float lh = size.lineHeight() / ppu + spacingY;
    float blockH = lh * float(lines_.size()) - spacingY;
    float top = r.yMax() - (r.height - blockH) * 0.5f;

    struct Pass {
        UIChannel channel;
        Color color;
        Vector2 offset;
    };
    Pass passes[3];
    int n = 0;
    Color fill = g.Final(color);
    if (shadow) {
        float o = std::max(1.f, px_ * 0.06f) / ppu;
        // Under an outlined label the shadow uses the outline's channel, so it is as wide as the
        // outline. The text colour's alpha fades every pass. At 50 pixels the offset is 3 pixels
        // right and down.
        passes[n++] = {outline ? UIChannel::Green : UIChannel::Red, g.Final(shadowColor) * Color(1, 1, 1, color.a),
                       {o, -o}};
    }
    if (outline) passes[n++] = {UIChannel::Green, g.Final(outlineColor) * Color(1, 1, 1, color.a), {0.f, 0.f}};
    passes[n++] = {UIChannel::Red, fill, {0.f, 0.f}};

    // Each pass covers all lines before the next starts, so no outline lands on a neighbouring
    // letter's fill.
    for (int p = 0; p < n; ++p) {
        const Pass& pass = passes[p];
        for (size_t li = 0; li < lines_.size(); ++li) {
            const UITextLine& line = lines_[li];
            float lw = line.width / ppu;
            float x = r.x;
            if (alignment == Alignment::Center) x = r.x + (r.width - lw) * 0.5f;
            if (alignment == Alignment::Right) x = r.xMax() - lw;
            float baseline = top - size.ascent() / ppu - lh * float(li);
            float pen = 0.f;
            uint32_t prev = 0, cp;
            size_t i = 0;
            while (utf8::Next(line.text, i, cp)) {
                pen += size.Kerning(prev, cp);
                const UIGlyph& gl = size.Glyph(cp);
                // Glyphs without a page add no quad but still move the pen.
                if (gl.page) {
                    float gx = x + pass.offset.x + pen / ppu, gy = baseline + pass.offset.y;
                    g.AddRect(gl.page, gx + gl.x0 / ppu, gy + gl.y0 / ppu, gx + gl.x1 / ppu, gy + gl.y1 / ppu, gl.u0,
                              gl.v0, gl.u1, gl.v1, pass.color, pass.channel);
                }
                pen += gl.advance;
                prev = cp;
            }
        }
    }
}

}  // namespace td
