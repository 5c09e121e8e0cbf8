// Fonts through stb_truetype. Each pixel size has its own glyphs, rasterised on first use (so
// text is crisp at the size it is shown) into pages all sizes share. A glyph stores its fill in
// the red channel and a dilated copy for the outline in green. Code points the font lacks come from its fallback font
// (emoji and symbols); those neither has draw a visible box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/ui_types.h"

namespace td {

struct UIGlyph {
    float advance = 0.f;                        // pixels
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;  // quad around the pen on the baseline, y up
    float u0 = 0.f, v0 = 0.f, u1 = 0.f, v1 = 0.f;  // v0 is the top row
    const UITexturePage* page = nullptr;        // nullptr for empty glyphs (space)
    bool missing = false;                       // drawn as the fallback box
};

class UIFont;

class UIFontSize {
public:
    int pixelSize() const { return px_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  // negative
    float lineHeight() const { return lineHeight_; }
    int outlineRadius() const { return outline_; }
    const UIGlyph& Glyph(uint32_t cp);
    float Kerning(uint32_t a, uint32_t b) const;
    // Width in pixels of one line (no wrapping).
    float Measure(std::string_view utf8Line);

private:
    friend class UIFont;
    UIFontSize(UIFont& font, int px);
    // From `from` (this font or its fallback), scaled to this size's pixel height.
    UIGlyph Rasterize(uint32_t cp, const UIFont& from);
    bool Place(int w, int h, int& x, int& y, UITexturePage*& page);

    UIFont& font_;
    int px_;
    float scale_ = 1.f, ascent_ = 0.f, descent_ = 0.f, lineHeight_ = 0.f;
    int outline_ = 1;
    std::unordered_map<uint32_t, UIGlyph> glyphs_;
};

class UIFont {
public:
    // DejaVu Sans Bold from the system font folder; nullptr (logged once) when it cannot be read.
    static UIFont* Default();
    // The font every label uses (DejaVu Sans Bold).
    static std::filesystem::path DefaultFile();
    // Its fallback for what it lacks, emoji above all (Symbola, monochrome outlines that
    // stb_truetype draws); optional: without it those characters are refused in names.
    static std::filesystem::path FallbackFile();
    static std::unique_ptr<UIFont> Load(const std::filesystem::path& file, std::string* error = nullptr);
    ~UIFont();

    // Sizes are snapped (exact to 40 px, then in steps) so a tween of a label's scale does not
    // fill memory with atlases.
    static int SnapPixelSize(float px);
    UIFontSize& Size(int px);
    bool HasGlyph(uint32_t cp) const;
    // Characters this font lacks are drawn from `fallback` when it has them.
    void SetFallback(std::unique_ptr<UIFont> fallback) { fallback_ = std::move(fallback); }
    const UIFont* fallback() const { return fallback_.get(); }
    // Whether labels can draw this character (the default font has it, or it is a space); true
    // for everything when no font could be read, so nothing is refused for that.
    static bool CanDraw(uint32_t cp);

    const std::vector<std::unique_ptr<UITexturePage>>& pages() const { return pages_; }
    static constexpr int kPageSize = 1024;  // glyphs of every size share these pages
    // Frees every atlas (they are rebuilt on demand).
    void ClearAtlases();

private:
    friend class UIFontSize;
    UIFont();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<UIFont> fallback_;
    std::unordered_map<int, std::unique_ptr<UIFontSize>> sizes_;
    std::vector<std::unique_ptr<UITexturePage>> pages_;
    std::vector<UIShelfPacker> packers_;
};

// Lines of a text laid out in one font size: where each line starts and how wide it is.
struct UITextLine {
    std::string text;
    float width = 0.f;
};
// Splits at '\n' and, when maxWidth > 0, wraps at spaces (or inside a word too long for a line),
// into `lines` (its old lines reused).
void WrapText(UIFontSize& size, std::string_view text, float maxWidth, std::vector<UITextLine>& lines);

}  // namespace td
