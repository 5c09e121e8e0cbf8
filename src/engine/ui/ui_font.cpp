/*
 * Turns TrueType files into glyph quads and wrapped lines of text. A label gets a font from
 * Default, a pixel size from Size, and then asks Measure or WrapText, which add up kerning and
 * glyph advances. The first request for a glyph rasterises it: Place finds room in a page,
 * Rasterize writes the pixels there, and the size caches the result. Pages and packers belong to
 * the font and are shared by its sizes. ClearAtlases destroys sizes, glyphs and pages together, so
 * no reference to any of them may be kept across it.
 */
#include "engine/ui/ui_font.h"

#include <cstdint>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/ui/utf8.h"

#ifndef TD_FONT_DIR
#define TD_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif
#ifndef TD_FALLBACK_FONT
#define TD_FALLBACK_FONT "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"
#endif

namespace td {

// `info` keeps a raw pointer into `data`, so the bytes must stay unchanged and in place once the
// font has been initialised.
struct UIFont::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    // Kerning of printable ASCII pairs in font units, looked up once (the font's kerning tables
    // are slow to search, and every glyph of every label asks). kUnknown: not yet looked up.
    static constexpr int kFirst = 32, kCount = 95;
    static constexpr int16_t kUnknown = INT16_MIN;
    std::vector<int16_t> asciiKerning = std::vector<int16_t>(size_t(kCount) * kCount, kUnknown);
};

namespace {
// Lies above the last Unicode code point (0x10FFFF), so the box can sit in the same glyph map as
// real characters.
constexpr uint32_t kMissingKey = 0xFFFFFFFFu;

// A function-local static is built on first call, so other static initialisers can use it whatever
// order they run in.
std::unique_ptr<UIFont>& DefaultSlot() {
    static std::unique_ptr<UIFont> font;
    return font;
}
// Stays true after a failed load, so the file is not opened and the error not logged again on
// later calls.
bool& DefaultTried() {
    static bool tried = false;
    return tried;
}
TD_STATIC_RESET([] {
    // The font file stays loaded; its atlases start fresh.
    if (DefaultSlot()) DefaultSlot()->ClearAtlases();
});
}  // namespace

UIFont::UIFont() : impl_(std::make_unique<Impl>()) {}
UIFont::~UIFont() = default;

std::unique_ptr<UIFont> UIFont::Load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<UIFont> f(new UIFont());
    f->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const unsigned char* d = f->impl_->data.data();
    // A file of 12 bytes or fewer never reaches the parser; it takes the same -1 path as an
    // unrecognised format. Index 0 picks the first font of a collection.
    int offset = f->impl_->data.size() > 12 ? stbtt_GetFontOffsetForIndex(d, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&f->impl_->info, d, offset)) {
        if (error) *error = file.string() + " is not a TrueType font";
        return nullptr;
    }
    return f;
}

std::filesystem::path UIFont::DefaultFile() { return std::filesystem::path(TD_FONT_DIR) / "DejaVuSans-Bold.ttf"; }
std::filesystem::path UIFont::FallbackFile() { return TD_FALLBACK_FONT; }

UIFont* UIFont::Default() {
    if (!DefaultSlot() && !DefaultTried()) {
        DefaultTried() = true;
        std::string err;
        DefaultSlot() = Load(DefaultFile(), &err);
        if (!DefaultSlot()) Debug::LogError("UI: font not loaded (" + err + "); labels will not show");
        if (DefaultSlot()) {
            if (std::unique_ptr<UIFont> fallback = Load(FallbackFile(), &err))
                DefaultSlot()->SetFallback(std::move(fallback));
            else
                Debug::LogWarning("UI: no fallback font (" + err + "); names refuse the emoji it would draw");
        }
    }
    return DefaultSlot().get();
}

// Sizes between steps round up: 41 gives 42, 81 gives 84, and everything above 160 gives 160. A
// snapped size maps to itself, so Size may safely snap again what a caller has already snapped.
int UIFont::SnapPixelSize(float px) {
    int p = int(std::lround(px));
    if (p < 6) return 6;
    if (p <= 40) return p;
    if (p <= 80) return (p + 1) / 2 * 2;
    if (p <= 160) return (p + 3) / 4 * 4;
    return 160;
}

// The map holds pointers, so a returned size keeps its address while other sizes are added.
UIFontSize& UIFont::Size(int px) {
    px = SnapPixelSize(float(px));
    auto& slot = sizes_[px];
    if (!slot) slot.reset(new UIFontSize(*this, px));
    return *slot;
}

// Glyph index 0 is the font's own "not defined" glyph. The fallback is not asked here.
bool UIFont::HasGlyph(uint32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, int(cp)) != 0; }

bool UIFont::CanDraw(uint32_t cp) {
    const UIFont* font = Default();
    return !font || cp == ' ' || font->HasGlyph(cp) || (font->fallback() && font->fallback()->HasGlyph(cp));
}

// Glyphs point into the pages, and packers_[i] describes the room left in pages_[i], so the three
// containers have to be emptied together.
void UIFont::ClearAtlases() {
    sizes_.clear();
    packers_.clear();
    pages_.clear();
}

UIFontSize::UIFontSize(UIFont& font, int px) : font_(font), px_(px) {
    const stbtt_fontinfo& info = font.impl_->info;
    scale_ = stbtt_ScaleForPixelHeight(&info, float(px));
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale_;
    descent_ = desc * scale_;
    // `desc` is negative, so subtracting it adds the depth below the baseline.
    lineHeight_ = (asc - desc + gap) * scale_;
    // The outline grows with the text but is at least one pixel: 32 px gives 2.88, so 3; 10 px
    // gives 0.9, so 1.
    outline_ = std::max(1, int(std::lround(px * 0.09f)));
}

float UIFontSize::Kerning(uint32_t a, uint32_t b) const {
    // Zero stands for "no previous character", as at the start of a line.
    if (!a) return 0.f;
    UIFont::Impl& font = *font_.impl_;
    // The subtraction is unsigned, so codes below 32 wrap to huge values and the single
    // upper-bound test rejects them too.
    const uint32_t ia = a - UIFont::Impl::kFirst, ib = b - UIFont::Impl::kFirst;
    if (ia >= uint32_t(UIFont::Impl::kCount) || ib >= uint32_t(UIFont::Impl::kCount))
        return float(stbtt_GetCodepointKernAdvance(&font.info, int(a), int(b))) * scale_;
    // One row per left character: 'A' then 'V' is 33 * 95 + 54 = 3189. Values are in font units,
    // so one table serves every pixel size.
    int16_t& k = font.asciiKerning[size_t(ia) * UIFont::Impl::kCount + ib];
    if (k == UIFont::Impl::kUnknown) k = int16_t(stbtt_GetCodepointKernAdvance(&font.info, int(a), int(b)));
    return float(k) * scale_;
}

// Looks in the cache, then the font, then its fallback, and last takes the box. Insertion does not
// move elements of an unordered_map, so returned references stay valid as more glyphs arrive.
const UIGlyph& UIFontSize::Glyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    if (cp != kMissingKey && !font_.HasGlyph(cp) && cp != ' ') {
        if (const UIFont* fallback = font_.fallback(); fallback && fallback->HasGlyph(cp))
            return glyphs_.emplace(cp, Rasterize(cp, *fallback)).first->second;
        // The recursion is one level deep, since kMissingKey skips this branch. Each absent
        // character gets a copy of the box's entry, so they all share one patch of the page.
        const UIGlyph& box = Glyph(kMissingKey);
        return glyphs_.emplace(cp, box).first->second;
    }
    return glyphs_.emplace(cp, Rasterize(cp, font_)).first->second;
}

bool UIFontSize::Place(int w, int h, int& x, int& y, UITexturePage*& page) {
    // Every size packs into the font's shared pages, so a screen's text needs a page or two, not one
    // per size.
    std::vector<std::unique_ptr<UITexturePage>>& pages = font_.pages_;
    std::vector<UIShelfPacker>& packers = font_.packers_;
    // The first page with room wins; packers[i] and pages[i] must stay paired.
    for (size_t i = 0; i < packers.size(); ++i)
        if (packers[i].Pack(w, h, x, y)) {
            page = pages[i].get();
            return true;
        }
    constexpr int dim = UIFont::kPageSize;
    // Checked before a page is added, so a glyph that could never fit does not leave an empty page
    // behind.
    if (w + 4 > dim || h + 4 > dim) return false;
    pages.push_back(std::make_unique<UITexturePage>(dim, dim));
    packers.emplace_back(dim, dim, 1);
    page = pages.back().get();
    return packers.back().Pack(w, h, x, y);
}

// Builds the fill bitmap, reserves a padded rectangle, spreads the fill into an outline and writes
// both channels. A glyph with no pixels or no room still returns its advance, with a null page.
UIGlyph UIFontSize::Rasterize(uint32_t cp, const UIFont& from) {
    const stbtt_fontinfo& info = from.impl_->info;
    // The same pixel height in the other font keeps its glyphs within the line.
    const float scale = &from == &font_ ? scale_ : stbtt_ScaleForPixelHeight(&info, float(px_));
    UIGlyph g;
    int bw = 0, bh = 0, ix0 = 0, iy0 = 0;
    std::vector<uint8_t> fill;
    if (cp == kMissingKey) {
        // The fallback: a hollow box the size of a capital letter.
        g.missing = true;
        g.advance = std::round(px_ * 0.62f);
        bw = std::max(3, int(px_ * 0.48f));
        bh = std::max(4, int(ascent_ * 0.82f));
        ix0 = int(px_ * 0.07f);
        // Bitmap y runs downwards from the baseline, so minus the height stands the box on it.
        iy0 = -bh;
        int t = std::max(1, px_ / 12);
        fill.assign(size_t(bw) * bh, 0);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (x < t || y < t || x >= bw - t || y >= bh - t) fill[size_t(y) * bw + x] = 255;
    } else {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&info, int(cp), &adv, &lsb);
        g.advance = adv * scale;
        int x1, y1;
        stbtt_GetCodepointBitmapBox(&info, int(cp), scale, scale, &ix0, &iy0, &x1, &y1);
        bw = x1 - ix0;
        bh = y1 - iy0;
        if (bw > 0 && bh > 0) {
            fill.assign(size_t(bw) * bh, 0);
            stbtt_MakeCodepointBitmap(&info, fill.data(), bw, bh, bw, scale, scale, int(cp));
        }
    }
    if (bw <= 0 || bh <= 0) return g;

    // The outline reaches outline_ pixels past the fill; the extra pixel stays empty and keeps the
    // writes below inside `grown`.
    int pad = outline_ + 1;
    int w = bw + 2 * pad, h = bh + 2 * pad;
    int px, py;
    UITexturePage* page = nullptr;
    if (!Place(w, h, px, py, page)) return g;

    // Fill in red; the outline is the fill grown by the radius (soft edge) in green.
    std::vector<float> grown(size_t(w) * h, 0.f);
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    float r = float(outline_);
    for (int dy = -outline_ - 1; dy <= outline_ + 1; ++dy)
        for (int dx = -outline_ - 1; dx <= outline_ + 1; ++dx) {
            // Weight falls from 1 to 0 around the radius. With radius 3, a distance of 2.5 or less
            // gives 1, 3 gives 0.5, and 4 is dropped.
            float wgt = Mathf::Clamp01(r + 0.5f - std::sqrt(float(dx * dx + dy * dy)));
            if (wgt > 0.f) taps.push_back({dx, dy, wgt});
        }
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            float a = fill[size_t(y) * bw + x] / 255.f;
            if (a <= 0.f) continue;
            for (const Tap& t : taps) {
                float& dst = grown[size_t(y + pad + t.dy) * w + size_t(x + pad + t.dx)];
                // Taking the maximum rather than a sum keeps overlapping taps at 1 or below, so
                // the conversion to a byte cannot overflow.
                dst = std::max(dst, a * t.weight);
            }
        }
    uint8_t* dst = page->pixels();
    int pw = page->width();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &dst[(size_t(py + y) * pw + size_t(px + x)) * 4];
            int fx = x - pad, fy = y - pad;
            p[0] = (fx >= 0 && fy >= 0 && fx < bw && fy < bh) ? fill[size_t(fy) * bw + fx] : 0;
            p[1] = uint8_t(std::lround(grown[size_t(y) * w + x] * 255.f));
            p[2] = 0;
            p[3] = 255;
        }
    page->MarkDirty(px, py, w, h);

    g.page = page;
    g.x0 = float(ix0 - pad);
    g.x1 = float(ix0 + bw + pad);
    // Flips bitmap y to y up. With iy0 = -20, bh = 20 and pad = 4 the quad runs from -4 to 24: 28
    // pixels, the same as the padded height h.
    g.y1 = float(-iy0 + pad);
    g.y0 = float(-(iy0 + bh) - pad);
    g.u0 = float(px) / page->width();
    g.u1 = float(px + w) / page->width();
    g.v0 = float(py) / page->height();
    g.v1 = float(py + h) / page->height();
    return g;
}

// Goes through Glyph, so measuring also rasterises characters not seen before at this size.
float UIFontSize::Measure(std::string_view line) {
    float w = 0.f;
    uint32_t prev = 0, cp;
    size_t i = 0;
    while (utf8::Next(line, i, cp)) {
        w += Kerning(prev, cp) + Glyph(cp).advance;
        prev = cp;
    }
    return w;
}

// Each '\n' ends a paragraph, and an empty paragraph still yields a line; empty text therefore
// gives one line of width 0.
void WrapText(UIFontSize& size, std::string_view text, float maxWidth, std::vector<UITextLine>& lines) {
    // Lines already there are written over in place, so a label laid out again keeps its strings' room.
    size_t used = 0;
    auto push = [&](std::string_view part, float width) {
        if (used == lines.size()) lines.emplace_back();
        lines[used].text.assign(part.data(), part.size());
        lines[used].width = width;
        ++used;
    };
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (maxWidth <= 0.f) {
            push(para, size.Measure(para));
        } else {
            // Greedy wrap: break at the last space that fits, else inside the word.
            size_t lineStart = 0, lastSpace = std::string_view::npos, i = 0;
            float width = 0.f, widthAtSpace = 0.f;
            uint32_t prev = 0, cp;
            while (i < para.size()) {
                size_t at = i;
                utf8::Next(para, i, cp);
                float adv = size.Kerning(prev, cp) + size.Glyph(cp).advance;
                if (cp == ' ') {
                    lastSpace = at;
                    // Taken before the space is added, so a line broken here does not count it.
                    widthAtSpace = width;
                }
                // Requiring at > lineStart puts at least one character on every line, so the loop
                // advances even when a single glyph is wider than maxWidth. Spaces may hang over
                // the edge.
                if (width + adv > maxWidth && at > lineStart && cp != ' ') {
                    if (lastSpace != std::string_view::npos && lastSpace > lineStart) {
                        push(para.substr(lineStart, lastSpace - lineStart), widthAtSpace);
                        // Drops the space itself. With 10-pixel characters and maxWidth 50, "aaa
                        // bbb" overflows at the second 'b', pushes "aaa" with width 30 and
                        // restarts at the first 'b'.
                        lineStart = lastSpace + 1;
                    } else {
                        push(para.substr(lineStart, at - lineStart), width);
                        lineStart = at;
                    }
                    lastSpace = std::string_view::npos;
                    // Characters after the break are read again, because their widths and kerning
                    // now count from the new line's start.
                    i = lineStart;
                    width = 0.f;
                    prev = 0;
                    continue;
                }
                width += adv;
                prev = cp;
            }
            std::string_view rest = para.substr(lineStart);
            push(rest, size.Measure(rest));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // Removes lines left over from an earlier, longer layout.
    lines.resize(used);
}

}  // namespace td
