// The menu's settings view: the same switches and links as the settings panel.
#include "services/sdk_manager.h"
#include "state/velo_game_manager.h"
#include "ui/menu_panel.h"
#include "ui/setting_panel.h"

namespace td {

// The sound setting is stored as "off", hence the negation; the other two are stored as "on".
void MenuPanel::UpdateSettingPanel() {
    if (audioSpriteON) audioSpriteON->SetActive(!VeloGameManager::SoundOff);
    if (shakeSpriteON) shakeSpriteON->SetActive(VeloGameManager::Vibrate);
    if (statsSpriteON) statsSpriteON->SetActive(SDKManager::UsageStatistics);
}

// The sprites are redrawn from the stored setting after the toggle rather than flipped themselves,
// so they cannot drift from it.
void MenuPanel::ButtonAudioSet() {
    ToggleSoundSetting();
    UpdateSettingPanel();
}

void MenuPanel::ButtonShakeSet() {
    ToggleVibrateSetting();
    UpdateSettingPanel();
}

void MenuPanel::ButtonStatsSet() {
    ToggleUsageStatisticsSetting();
    UpdateSettingPanel();
}

void MenuPanel::ButtonTermsOfService() {
    // The toast appears only when OpenSettingLink reports failure, with a text chosen from the
    // same address.
    if (!OpenSettingLink(termsOfServiceUrl)) ShowMenuToast(LinkFailureText(termsOfServiceUrl));
}

void MenuPanel::ButtonPrivacyPolicy() {
    if (!OpenSettingLink(privacyPolicyUrl)) ShowMenuToast(LinkFailureText(privacyPolicyUrl));
}

}  // namespace td
