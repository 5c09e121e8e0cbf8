// The player's switches kept in the profile: sound ("SoundOff", 1 silences the game at the
// listener) and vibration ("Vibrate", 1 by default). The usage-statistics switch is the SDK hub's
// (`SDKManager::UsageStatistics`). Read once when the profile loads.
#pragma once

namespace td {

class PlayerSettings {
public:
    static inline bool SoundOff = false;
    static inline bool Vibrate = true;

    // From the stored profile, and the sound applied.
    static void Load();
    // A light (vibrate <= 0) or heavy buzz of the device, when vibration is on.
    static void HandheldVibrate(int vibrate);
};

}  // namespace td
