#include "progress/player_settings.h"

#include "engine/core/engine.h"
#include "platform/services.h"
#include "progress/data_manager.h"

namespace td {

TD_STATIC_RESET([] {
    PlayerSettings::SoundOff = false;
    PlayerSettings::Vibrate = true;
});

void PlayerSettings::Load() {
    SoundOff = DataManager::StoredInt("SoundOff", 0) > 0;
    Vibrate = DataManager::StoredInt("Vibrate", 1) > 0;
    DataManager::ApplySoundState(SoundOff);
}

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
