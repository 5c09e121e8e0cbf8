// UTF-8 text in DejaVu Sans Bold, rasterised at the size it lands on screen. It can be outlined
// (bold numbers on busy backgrounds), shadowed, aligned, wrapped, and shrunk to fit its box.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/ui_font.h"
#include "engine/ui/ui_widget.h"

namespace td {

class UILabel : public UIWidget {
public:
    enum class Alignment { Left, Center, Right };
    enum class Overflow {
        ShrinkContent,  // smaller font until it fits width × height
        ClampContent,   // lines that do not fit are dropped
        ResizeFreely,   // the widget takes the text's size
        ResizeHeight,   // wraps at the width, the height follows
    };

    std::string text;
    int fontSize = 32;
    Alignment alignment = Alignment::Center;
    Overflow overflow = Overflow::ShrinkContent;
    bool multiLine = true;  // wrap at the width (ShrinkContent, ClampContent, ResizeHeight)
    bool outline = false;
    Color outlineColor = Color::Black();
    bool shadow = false;
    Color shadowColor{0.f, 0.f, 0.f, 0.5f};
    float spacingY = 0.f;  // extra units between lines

    // A copy goes into the text's own room, so a label that has held a longer text allocates nothing.
    void SetText(const std::string& t) { text = t; }
    void SetText(std::string&& t) { text = std::move(t); }
    // Size of the laid-out text in local units, and the font size used after shrinking.
    Vector2 printedSize() const { return printed_; }
    float printedFontSize() const { return usedFontSize_; }

    void UpdateLayout(float pixelsPerUnit) override;
    void OnFill(UIGeometry& g) override;

protected:
    bool FillInputsChanged() const override;
    bool LayoutInputsChanged() const override;
    void RememberFillInputs() override;

private:
    struct Key {
        std::string text;
        int fontSize;
        float width, height, ppu, spacing;
        Overflow overflow;
        bool multiLine;
        bool operator==(const Key&) const = default;
    };
    Key key_{};
    bool laidOut_ = false;
    uint64_t layoutSerial_ = 0;  // bumped each time the text is laid out anew
    struct Drawn {
        uint64_t layoutSerial = 0;
        Alignment alignment = Alignment::Center;
        bool outline = false, shadow = false;
        Color outlineColor, shadowColor;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawn_;
    Drawn DrawnNow() const { return {layoutSerial_, alignment, outline, shadow, outlineColor, shadowColor}; }
    std::vector<UITextLine> lines_;
    int px_ = 0;          // pixel size of the atlas used
    float ppu_ = 1.f;     // pixels per unit at layout
    float usedFontSize_ = 0.f;
    Vector2 printed_{0.f};
};

}  // namespace td
