// The daily gift: seven day icons along the gold ladder, today's day highlighted, one claim per
// show. The opener shows the panel over the menu the first time the menu appears in a run and
// the gift is due.
#pragma once

#include <array>

#include "engine/core/wiring.h"
#include "ui/base_panel.h"

namespace td {

class UILabel;
class MenuPanel;
class SoundManager;

class DailyLoginPanel : public BasePanel {
public:
    std::array<GameObject*, 7> dailyIconUnGet{};
    std::array<GameObject*, 7> dailyIconGet{};
    std::array<GameObject*, 7> dailyIconEffect{};
    int getGiftNums = 0;
    // The gold of days 1 … 7 (scene data); the profile pays the step the stored claims reach.
    std::array<int, 7> giftNums{300, 500, 600, 800, 800, 900, 1000};

    // Optional: the claim button's amount and the menu whose toast reports the claim.
    UILabel* claimGoldLabel = nullptr;
    Ref<MenuPanel> menuPanel;

    void Wire() override;
    void Show(bool direct) override;
    void Hide(bool direct) override;
    void UpdateDailyIcon();
    void GetDailyGift(int doubleGet);

    void ButtonGetDailyGift() { GetDailyGift(0); }
    // There are no advertisements: the doubling button is never shown and does nothing itself.
    void ButtonDoubleGetDailyGift() {}
    // The rewarded-video success; a double claim.
    void PlayAdsSuccess() { GetDailyGift(1); }
    void ButtonClose() { Hide(false); }

    // Whether this show still has its claim.
    bool canClaim() const { return canClaim_; }

private:
    Required<SoundManager> sound_;
    bool canClaim_ = false;
    int storedClaims_ = 0;
};

// On the menu's object: the first time the menu appears, asks the match manager whether the
// daily gift is due and opens the panel when it is.
class DailyLoginOpener : public Behaviour {
public:
    Ref<DailyLoginPanel> dailyLoginPanel;
    void Start() override;
};

}  // namespace td
