/*
 * Handles the buttons of the menu's settings view. Each switch handler calls a shared toggle and
 * then redraws the indicators from the static flags, so the view keeps no state of its own that
 * could drift from them.
 */
#include "ui/menu_setting_view.h"

#include "progress/player_settings.h"
#include "services/sdk_manager.h"
#include "ui/menu_panel.h"
#include "ui/setting_panel.h"

namespace td {

void MenuSettingView::UpdateSettingPanel() {
    if (audioSpriteON) audioSpriteON->SetActive(!PlayerSettings::SoundOff);
    if (shakeSpriteON) shakeSpriteON->SetActive(PlayerSettings::Vibrate);
    if (statsSpriteON) statsSpriteON->SetActive(SDKManager::UsageStatistics);
}

void MenuSettingView::ButtonAudioSet() {
    ToggleSoundSetting();
    UpdateSettingPanel();
}

void MenuSettingView::ButtonShakeSet() {
    ToggleVibrateSetting();
    UpdateSettingPanel();
}

void MenuSettingView::ButtonStatsSet() {
    ToggleUsageStatisticsSetting();
    UpdateSettingPanel();
}

void MenuSettingView::ButtonTermsOfService() {
    // The link is tried first; the toast follows only when opening fails and a menu is set.
    if (!OpenSettingLink(termsOfServiceUrl) && menu) menu->ShowMenuToast(LinkFailureText(termsOfServiceUrl));
}

void MenuSettingView::ButtonPrivacyPolicy() {
    if (!OpenSettingLink(privacyPolicyUrl) && menu) menu->ShowMenuToast(LinkFailureText(privacyPolicyUrl));
}

}  // namespace td
