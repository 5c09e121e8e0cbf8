// An offer panel for a car: close, restart the match, or take the car for watching an
// advertisement. The game shows no advertisements, so the offer button does nothing.
#pragma once

#include <string>

#include "ui/base_panel.h"

namespace td {

class Character;

class UpgradePanel : public BasePanel {
public:
    // The offered car's model and its catalogue id; nothing offers one yet.
    Ref<Character> purchaseChar;
    std::string purchaseCarId;

    void ButtonClose() { Hide(false); }
    void ButtonRestart();
    void ButtonAds() {}
    void PlayAdsSuccess();
};

}  // namespace td
