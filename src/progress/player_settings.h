// The player's switches kept in the profile: sound ("SoundOff", 1 silences the game at the
// listener) and vibration ("Vibrate", 1 by default). The usage-statistics switch is the SDK hub's
// (`SDKManager::UsageStatistics`), stored here too ("UsageStatistics", 1 by default). Read once when
// the profile loads; each setter stores its switch as 1 or 0, in the player action's one save.
#pragma once

namespace td {

class PlayerSettings {
public:
    static inline bool SoundOff = false;
    static inline bool Vibrate = true;

    // From the stored profile, and the sound applied.
    static void Load();
    // Stored and applied at once: sound off silences everything already playing too.
    static void SetSoundOff(bool off);
    static void SetVibrate(bool on);
    // Off stops the journal and every analytics, attribution and social call.
    static void SetUsageStatistics(bool on);
    // A light (vibrate <= 0) or heavy buzz of the device, when vibration is on.
    static void HandheldVibrate(int vibrate);
};

}  // namespace td
