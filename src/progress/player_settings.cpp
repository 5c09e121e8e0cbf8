/*
 * Keeps the sound and vibration switches in memory, stores them through DataManager, and passes
 * changes on to the audio state, the haptics and the SDK manager.
 */
#include "progress/player_settings.h"

#include "engine/core/engine.h"
#include "platform/services.h"
#include "progress/data_manager.h"
#include "services/sdk_manager.h"

namespace td {

TD_STATIC_RESET([] {
    PlayerSettings::SoundOff = false;
    PlayerSettings::Vibrate = true;
});

void PlayerSettings::Load() {
    // The fallbacks leave sound and vibration on for a profile without these keys.
    SoundOff = DataManager::StoredInt("SoundOff", 0) > 0;
    Vibrate = DataManager::StoredInt("Vibrate", 1) > 0;
    DataManager::ApplySoundState(SoundOff);
}

void PlayerSettings::SetSoundOff(bool off) {
    SoundOff = off;
    DataManager::StoreInt("SoundOff", off ? 1 : 0);
    DataManager::ApplySoundState(off);
}

void PlayerSettings::SetVibrate(bool on) {
    Vibrate = on;
    DataManager::StoreInt("Vibrate", on ? 1 : 0);
}

// Has no field here: the value is only stored and handed on.
void PlayerSettings::SetUsageStatistics(bool on) {
    DataManager::StoreInt("UsageStatistics", on ? 1 : 0);
    SDKManager::SetUsageStatistics(on);
}

// Values of 0 or less give the light impact, 1 and up the heavy one. Without a haptics service the
// call does nothing.
void PlayerSettings::HandheldVibrate(int vibrate) {
    if (!Vibrate) return;
    auto* haptics = platform::Services::Current().haptics.get();
    if (!haptics) return;
    if (vibrate <= 0)
        haptics->LightImpact();
    else
        haptics->HeavyImpact();
}

}  // namespace td
