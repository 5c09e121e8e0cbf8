/*
 * Ticks the claimed day rows and sets the wheel button's look, reading the stored state afresh at
 * each Show.
 */
#include "ui/gift_package_panel.h"

#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"
#include "progress/daily_rewards.h"
#include "ui/lucky_wheel_panel.h"

namespace td {

// A multiple of seven can mean a full week or a new one, so the due flag decides: 14 claims give 7
// while no gift is due and 0 once one is; 9 give 2 either way.
int GiftPackagePanel::ClaimedDays(int storedClaims, bool giftDueToday) {
    if (storedClaims <= 0) return 0;
    const int week = storedClaims % 7;
    return week == 0 && !giftDueToday ? 7 : week;
}

void GiftPackagePanel::Show() {
    gameObject().SetActive(true);
    Refresh();
}

void GiftPackagePanel::Refresh() {
    const int claimed = ClaimedDays(DailyRewards::DailyGiftClaims(), DailyRewards::IsDailyGiftDue());
    for (size_t i = 0; i < dayClaimed.size(); ++i)
        if (dayClaimed[i]) dayClaimed[i]->SetActive(int(i) < claimed);

    const bool ready = wheel && wheel->IsFreeSpinReady();
    if (wheelButton) wheelButton->SetNormalSprite(ready ? "button_green" : "button_gray");
    if (wheelButtonLabel) wheelButtonLabel->SetText(ready ? "SPIN" : "WAIT");
}

}  // namespace td
