// Holds a car's wheel trails back while the car is being placed, then restarts them where the
// wheels now stand, so no stripe runs from where the car was made.
#pragma once

#include <vector>

#include "weapons/skidmarks.h"

namespace td {

class WheelSkidmarks : public Behaviour {
public:
    std::vector<Ref<Skidmarks>> wheelSkidmarks;

    void SetSkidmarks(bool show, float alpha);

    void Start() override;
};

}  // namespace td
