// The match manager's base: the game-wide sound, battery-saving and vibration flags.
#pragma once

#include "engine/core/engine.h"

namespace td {

class VeloGameManager : public Behaviour {
public:
    static inline bool SoundOff = false;
    static inline bool BatterySave = false;
    static inline bool Vibrate = true;
};

}  // namespace td
