// The sound and vibration switches and the two legal pages, shared by the menu's settings view
// and the stand-alone settings panel. Both screens toggle the same class-wide flags, store them
// at once and apply the sound state at once.
#pragma once

#include <functional>
#include <string>

#include "ui/base_panel.h"

namespace td {

class DataNode;
class UISprite;

// The terms-of-service and privacy-policy pages, from settings.json ("links").
struct SettingLinks {
    std::string termsOfService;
    std::string privacyPolicy;
    // Throws DataError naming the file and field when a link is missing or not a web address.
    static SettingLinks Load(const DataNode& settings);
    static SettingLinks LoadDefault();
};

// The steps both screens share: flip the switch (PlayerSettings stores it, in one save, and
// applies it).
void ToggleSoundSetting();
void ToggleVibrateSetting();
// "Usage statistics": stored as "UsageStatistics" (1 on, the default; 0 off).
void ToggleUsageStatisticsSetting();
// Opens the page in the system browser; a refused or missing browser leaves a log line.
bool OpenSettingLink(const std::string& url);
// What the toast says when a page could not be opened: the reason and the address, so the
// player can type it elsewhere.
std::string LinkFailureText(const std::string& url);

// Asks the browser each frame whether a page it took could not be shown after all (the opener
// fails on its own, a moment later) and says so in the toast.
class LinkFailureWatch : public Behaviour {
public:
    std::function<void(const std::string&)> showToast;
    void Update() override;
};

class SettingPanel : public BasePanel {
public:
    UISprite* SoundIcon = nullptr;
    UISprite* VibrateIcon = nullptr;
    UISprite* StatsIcon = nullptr;
    // The main menu its close button returns to (a BasePanel, so the panel needs no menu code).
    Ref<BasePanel> menuPanel;
    // Opened over another panel (the pause panel): closing goes back to it, still open below,
    // instead of the menu. Cleared by the close.
    Ref<BasePanel> openedOver;
    SettingLinks links;
    // The menu's toast, for a page that could not be opened.
    std::function<void(const std::string&)> showToast;

    void Show(bool direct) override;
    void Hide(bool direct) override;
    void UpdateSetting();

    void ButtonClose();
    void ButtonSound();
    void ButtonVibrate();
    void ButtonStats();
    void BtnTermsOfService();
    void BtnPrivacyPolicy();

private:
    void OpenLink(const std::string& url);
};

}  // namespace td
