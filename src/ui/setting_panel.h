// The sound and vibration switches and the two legal pages, shared by the menu's settings view
// and the stand-alone settings panel. Both screens toggle the same class-wide flags, store them
// at once and apply the sound state at once.
#pragma once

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

// The steps both screens share: flip the flag, store it (and save), apply it.
void ToggleSoundSetting();
void ToggleVibrateSetting();
// Opens the page in the system browser; a refused or missing browser leaves a log line.
bool OpenSettingLink(const std::string& url);

class SettingPanel : public BasePanel {
public:
    UISprite* SoundIcon = nullptr;
    UISprite* VibrateIcon = nullptr;
    // The main menu its close button returns to (a BasePanel, so the panel needs no menu code).
    BasePanel* menuPanel = nullptr;
    SettingLinks links;

    void Show(bool direct) override;
    void Hide(bool direct) override;
    void UpdateSetting();

    void ButtonClose();
    void ButtonSound();
    void ButtonVibrate();
    void BtnTermsOfService();
    void BtnPrivacyPolicy();
};

}  // namespace td
