// The menu's settings view: the same switches and links as the settings panel.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

class MenuPanel;

class MenuSettingView : public Behaviour {
public:
    // The menu this view sits in (its toast says when a page cannot be opened).
    Ref<MenuPanel> menu;
    // Shown while sound, respectively haptic feedback and usage statistics, is on.
    GameObject* audioSpriteON = nullptr;
    GameObject* shakeSpriteON = nullptr;
    GameObject* statsSpriteON = nullptr;
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;

    // The switches as the settings now stand.
    void UpdateSettingPanel();
    void ButtonAudioSet();
    void ButtonShakeSet();
    void ButtonStatsSet();
    void ButtonTermsOfService();
    void ButtonPrivacyPolicy();
};

}  // namespace td
