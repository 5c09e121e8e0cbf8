// A named sprite from the atlas, tinted by the widget colour: drawn whole, 9-sliced (borders keep
// their size, the middle stretches) or filled part way (bars, radial timers).
#pragma once

#include <string>

#include "engine/ui/ui_widget.h"

namespace td {

class UISprite : public UIWidget {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillDirection { Horizontal, Vertical, Radial360 };

    std::string spriteName;  // empty draws nothing; an unknown name draws the placeholder
    Type type = Type::Simple;
    FillDirection fillDirection = FillDirection::Horizontal;
    // 0 … 1 of the sprite shown; a Sliced sprite squeezes instead of being cut.
    float fillAmount = 1.f;
    // Fill from the right (or top; counter-clockwise for radial) instead.
    bool invert = false;
    // Sliced: draw the middle too.
    bool fillCenter = true;
    // Sliced: units per sprite pixel for the borders.
    float borderScale = 0.5f;

    void SetSprite(std::string name) { spriteName = std::move(name); }
    // Width and height become the sprite's pixel size (times `scale`).
    void MakePixelPerfect(float scale = 1.f);
    void OnFill(UIGeometry& g) override;

protected:
    bool FillInputsChanged() const override;
    void RememberFillInputs() override;

private:
    struct Drawn {
        Type type = Type::Simple;
        FillDirection fillDirection = FillDirection::Horizontal;
        float fillAmount = 0.f, borderScale = 0.f;
        bool invert = false, fillCenter = false;
        uint64_t atlasVersion = 0;
        bool operator==(const Drawn&) const = default;
    };
    Drawn DrawnNow() const;
    Drawn drawn_;
    std::string drawnName_;
};

}  // namespace td
