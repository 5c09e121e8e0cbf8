/*
 * Implements the settings switches and legal links as free functions, with the stand-alone panel
 * as a thin layer over them. Links are checked when loaded, so an address that is not a web link
 * fails there and not at the button. A toggle writes through PlayerSettings, after which the icon
 * is redrawn from the flag. A page that fails to open is reported at once through the toast, or
 * later by LinkFailureWatch when the browser notices afterwards.
 */
#include "ui/setting_panel.h"

#include "engine/core/json_data.h"
#include "engine/core/log.h"
#include "engine/ui/ui_sprite.h"
#include "progress/player_settings.h"
#include "platform/services.h"
#include "platform/xdg_browser.h"
#include "services/sdk_manager.h"

namespace td {

namespace {

std::string WebLink(const DataNode& node) {
    std::string url = node.String();
    if (!platform::XdgBrowser::IsWebUrl(url))
        throw DataError(Concat(node.file(), ": ", node.path(), ": '", url, "' is not an http or https address"));
    return url;
}

void SetShown(UISprite* sprite, bool shown) {
    if (sprite) sprite->gameObject().SetActive(shown);
}

}  // namespace

SettingLinks SettingLinks::Load(const DataNode& settings) {
    DataNode links = settings["links"];
    SettingLinks out;
    out.termsOfService = WebLink(links["termsOfService"]);
    out.privacyPolicy = WebLink(links["privacyPolicy"]);
    return out;
}

SettingLinks SettingLinks::LoadDefault() { return Load(DataFiles::Load("settings.json")); }

void ToggleSoundSetting() { PlayerSettings::SetSoundOff(!PlayerSettings::SoundOff); }

void ToggleVibrateSetting() { PlayerSettings::SetVibrate(!PlayerSettings::Vibrate); }

// Unlike the other two, this flag is read from SDKManager while the change goes through
// PlayerSettings.
void ToggleUsageStatisticsSetting() { PlayerSettings::SetUsageStatistics(!SDKManager::UsageStatistics); }

bool OpenSettingLink(const std::string& url) {
    platform::Browser* browser = platform::Services::Current().browser.get();
    if (!browser) {
        Debug::LogWarning(Concat("no browser to open ", url));
        return false;
    }
    // Success here means only that the browser took the request; LinkFailureWatch reports a
    // failure that comes later.
    if (!browser->Open(url)) {
        Debug::LogWarning(Concat("the browser did not open '", url, "'"));
        return false;
    }
    return true;
}

std::string LinkFailureText(const std::string& url) { return "The page could not be opened: " + url; }

void LinkFailureWatch::Update() {
    platform::Browser* browser = platform::Services::Current().browser.get();
    std::string url;
    // TakeFailure fills url, and && runs it before the toast text is built from it.
    if (browser && browser->TakeFailure(url) && showToast) showToast(LinkFailureText(url));
}

void SettingPanel::Show(bool direct) {
    BasePanel::Show(direct);
    // The flags may have been changed from another screen while this one was hidden, so the icons
    // are redrawn on every show.
    UpdateSetting();
}

void SettingPanel::Hide(bool direct) { BasePanel::Hide(direct); }

void SettingPanel::UpdateSetting() {
    SetShown(SoundIcon, !PlayerSettings::SoundOff);
    SetShown(VibrateIcon, PlayerSettings::Vibrate);
    SetShown(StatsIcon, SDKManager::UsageStatistics);
}

void SettingPanel::ButtonClose() {
    Hide(false);
    if (openedOver) {
        // Cleared so that the next close returns to the menu, unless the panel is opened over
        // another one again.
        openedOver = {};
        return;
    }
    if (menuPanel) menuPanel->Show(false);
}

void SettingPanel::ButtonSound() {
    ToggleSoundSetting();
    SetShown(SoundIcon, !PlayerSettings::SoundOff);
}

void SettingPanel::ButtonVibrate() {
    ToggleVibrateSetting();
    SetShown(VibrateIcon, PlayerSettings::Vibrate);
}

void SettingPanel::ButtonStats() {
    ToggleUsageStatisticsSetting();
    SetShown(StatsIcon, SDKManager::UsageStatistics);
}

void SettingPanel::BtnTermsOfService() { OpenLink(links.termsOfService); }

void SettingPanel::BtnPrivacyPolicy() { OpenLink(links.privacyPolicy); }

void SettingPanel::OpenLink(const std::string& url) {
    if (!OpenSettingLink(url) && showToast) showToast(LinkFailureText(url));
}

}  // namespace td
