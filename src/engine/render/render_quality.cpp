/*
 * Turns a quality level into concrete drawing numbers and holds the one set in force. For builds a
 * preset without applying it; SetCurrent takes a copy, forces each number into range and stores
 * it. A version counter moves with the stored set, so readers can compare counters. Nothing here
 * locks the shared state.
 */
#include "engine/render/render_quality.h"

#include <algorithm>

#include "engine/core/static_reset.h"

namespace td {

namespace {

RenderQuality gCurrent;
uint32_t gVersion = 0;

// The counter moves on instead of returning to 0, so a version remembered from before the reset
// does not match afterwards.
TD_STATIC_RESET([] {
    gCurrent = RenderQuality{};
    ++gVersion;
});

// Rounds up to the next supported count: 2 gives 4, 5 gives 9, and anything larger stays 9.
int ValidTaps(int taps) { return taps <= 1 ? 1 : taps <= 4 ? 4 : 9; }

}  // namespace

RenderQuality RenderQuality::For(QualityLevel level) {
    RenderQuality q;
    switch (level) {
        case QualityLevel::Low:
            // No shadow pass at all: under a software rasteriser it is most of a match frame.
            q.shadowMapSize = 0;
            q.shadowFilterTaps = 1;
            q.particleScale = 0.35f;
            q.skidLengthScale = 0.35f;
            q.backdropDetail = 0;
            break;
        case QualityLevel::Medium:
            q.shadowMapSize = 1024;
            q.shadowFilterTaps = 4;
            q.particleScale = 0.65f;
            q.skidLengthScale = 0.65f;
            q.backdropDetail = 1;
            break;
        // High is the struct's member defaults, so editing those changes this preset too.
        case QualityLevel::High: break;
    }
    return q;
}

const RenderQuality& RenderQuality::Current() { return gCurrent; }

void RenderQuality::SetCurrent(const RenderQuality& in) {
    RenderQuality q = in;
    // Power-of-two sides the driver always takes; nonsense falls back to the nearest sane number.
    if (q.shadowMapSize > 0) {
        // Rounds up by doubling: 1500 becomes 2048, 1 becomes 256, 5000 stops at 4096.
        int side = 256;
        while (side < q.shadowMapSize && side < 4096) side *= 2;
        q.shadowMapSize = side;
    } else {
        q.shadowMapSize = 0;
    }
    q.shadowFilterTaps = ValidTaps(q.shadowFilterTaps);
    q.particleScale = std::clamp(q.particleScale, 0.f, 1.f);
    q.skidLengthScale = std::clamp(q.skidLengthScale, 0.f, 1.f);
    q.backdropDetail = std::clamp(q.backdropDetail, 0, 2);
    // Compared after correction, so asking for 1500 while 2048 is in force changes nothing.
    if (q == gCurrent) return;
    gCurrent = q;
    ++gVersion;
}

uint32_t RenderQuality::Version() { return gVersion; }

std::string_view QualityLevelName(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low: return "low";
        case QualityLevel::Medium: return "medium";
        case QualityLevel::High: return "high";
    }
    return "high";
}

// Matches exact lowercase names only; on failure `out` keeps its old value.
bool ParseQualityLevel(std::string_view name, QualityLevel& out) {
    for (QualityLevel l : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High})
        if (name == QualityLevelName(l)) {
            out = l;
            return true;
        }
    return false;
}

}  // namespace td
