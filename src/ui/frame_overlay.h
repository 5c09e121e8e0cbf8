// The frame-time overlay (F3, or the settings' switch): frames per second, milliseconds per
// frame and draw calls, in the top-left corner over everything. Off by default.
// And the Auto quality's measurement at the first start: the frame times of the first seconds
// decide the level, which is kept so later starts need not measure again.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace td {

class UILabel;

class FrameTimeOverlay : public Behaviour {
public:
    Ref<UILabel> label;
    // F3 flips the option (stored like the settings' switch).
    void Update() override;
    // What the label reads for these averages (tests).
    static std::string Text(float fps, float frameMs, int draws);

private:
    float elapsed_ = 0.f;
    int frames_ = 0;
    bool shown_ = false;
};

class AutoQualityProbe : public Behaviour {
public:
    // Frames before this much real time are loading hitches, not the machine's pace.
    static constexpr float kSettle = 1.f;
    static constexpr float kMeasure = 3.f;
    // Median frame times at or under these pick High, then Medium; slower picks Low.
    static constexpr float kHighMs = 22.f, kMediumMs = 40.f;

    // The level for these frame times (seconds each).
    static int Pick(std::vector<float> frameTimes);  // a QualityLevel as int
    void Update() override;

private:
    float clock_ = 0.f;
    std::vector<float> times_;
};

}  // namespace td
