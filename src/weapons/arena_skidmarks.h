// Gives a car's wheel trails the colours of the arena it drives in: dark ruts on grass and sand,
// pale grooves on snow. Read on the car's first frame, when the match's arena is known.
#pragma once

#include <array>
#include <vector>

#include "engine/core/engine.h"

namespace td {

class WheelSkidmarks;

struct SkidmarkLook {
    float width = 0.3f;
    float lifetime = 1.f;
    float maxSegmentLength = 1.f;
    // New to old, per arena style (grass, snow, desert).
    std::array<std::vector<Color>, 3> colors;
};

class ArenaSkidmarks : public Behaviour {
public:
    SkidmarkLook look;
    WheelSkidmarks* wheels = nullptr;

    void Start() override;
};

}  // namespace td
