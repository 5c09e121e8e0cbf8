// The menu's settings view: the same switches and links as the settings panel.
#include "services/sdk_manager.h"
#include "progress/player_settings.h"
#include "ui/menu_panel.h"
#include "ui/setting_panel.h"

namespace td {

void MenuPanel::UpdateSettingPanel() {
    // The sound setting is stored as "off", so its mark is inverted, unlike the other two.
    if (audioSpriteON) audioSpriteON->SetActive(!PlayerSettings::SoundOff);
    if (shakeSpriteON) shakeSpriteON->SetActive(PlayerSettings::Vibrate);
    if (statsSpriteON) statsSpriteON->SetActive(SDKManager::UsageStatistics);
}

void MenuPanel::ButtonAudioSet() {
    // The toggle changes a setting held outside this panel, so the marks must be redrawn after it.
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
    // Says something only when the link could not be opened; a toast already showing keeps its
    // text.
    if (!OpenSettingLink(termsOfServiceUrl)) ShowMenuToast(LinkFailureText(termsOfServiceUrl));
}

void MenuPanel::ButtonPrivacyPolicy() {
    if (!OpenSettingLink(privacyPolicyUrl)) ShowMenuToast(LinkFailureText(privacyPolicyUrl));
}

}  // namespace td
