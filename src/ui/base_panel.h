// Every full screen derives from BasePanel: showing switches the panel on and replays its entry
// tweens; while shown, the ad buttons are restyled once a second.
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace td {

class UISprite;
class UITweener;

// One ad button: its background and, optionally, its attention animation.
struct ButtonAdsUI {
    UISprite* buttonAdsBg = nullptr;
    GameObject* buttonAdsBgAnim = nullptr;
};

class BasePanel : public Behaviour {
public:
    static constexpr const char* kAdsRestyleKey = "UpdateBtnAdsBgByAds";

    std::vector<UITweener*> commonTweens;
    std::vector<ButtonAdsUI> buttonAdsUI;

    virtual void Show(bool direct);
    virtual void Hide(bool direct);

    void UpdateBtnAdsBgByAds();
};

}  // namespace td
