// Haptics through SDL game-controller rumble: a light impact is a short weak buzz, a heavy one a
// longer strong rumble. With no pad connected (or SDL's controller support not started, as in
// headless runs) nothing happens.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/haptics.h"

struct _SDL_GameController;

namespace td::platform {

struct RumbleShape {
    uint16_t low = 0;    // low-frequency (strong) motor, 0 … 65535
    uint16_t high = 0;   // high-frequency (weak) motor
    uint32_t milliseconds = 0;
};

class SdlHaptics : public Haptics {
public:
    static constexpr RumbleShape kLight{0x1800, 0x5000, 60};
    static constexpr RumbleShape kHeavy{0xD000, 0xFFFF, 280};

    ~SdlHaptics() override;
    void LightImpact() override { Rumble(kLight); }
    void HeavyImpact() override { Rumble(kHeavy); }
    // Pads that took the last rumble.
    int lastRumbled() const { return lastRumbled_; }

private:
    void Rumble(const RumbleShape& shape);
    void RefreshPads();

    std::vector<_SDL_GameController*> pads_;
    int lastRumbled_ = 0;
};

}  // namespace td::platform
