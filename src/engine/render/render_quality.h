// How hard drawing works the machine: the numbers a quality level stands for, read by the
// renderer (shadow map), particle systems, skid trails and the menu's backdrop. One current set,
// changed at any time; readers take the new numbers at their next frame, no restart.
#pragma once

#include <cstdint>
#include <string_view>

namespace td {

enum class QualityLevel { Low, Medium, High };

struct RenderQuality {
    int shadowMapSize = 2048;       // texels per side; 0 draws no shadows
    int shadowFilterTaps = 9;       // 1 (one filtered compare), 4 (2x2) or 9 (3x3)
    float particleScale = 1.f;      // share of each effect's particles that are emitted, 0 … 1
    float skidLengthScale = 1.f;    // share of a skid trail's length (how long marks stay), 0 … 1
    int backdropDetail = 2;         // the menu's scenery: 0 bare ground, 1 main pieces, 2 all

    static RenderQuality For(QualityLevel level);

    // The set everything draws with (High until told otherwise).
    static const RenderQuality& Current();
    static void SetCurrent(const RenderQuality& q);
    // Bumped by every SetCurrent that changes a number, so readers can tell without comparing.
    static uint32_t Version();

    bool operator==(const RenderQuality&) const = default;
};

std::string_view QualityLevelName(QualityLevel level);  // "low", "medium", "high"
bool ParseQualityLevel(std::string_view name, QualityLevel& out);

}  // namespace td
