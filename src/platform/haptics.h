// Short vibrations for big moments. The real one rumbles an SDL gamepad when there is one.
#pragma once

namespace td::platform {

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void LightImpact() = 0;
    virtual void HeavyImpact() = 0;
};

}  // namespace td::platform
