/*
 * Shows the seven-day gift ladder and pays out a claim. Show works out the day from the stored
 * claim count, GetDailyGift has DailyRewards pay and then closes the panel, and DailyLoginOpener
 * opens it when the menu starts.
 */
#include "ui/daily_login_panel.h"

#include <string>

#include "engine/ui/ui_label.h"
#include "match/game_manager.h"
#include "progress/daily_rewards.h"
#include "services/sound_manager.h"
#include "ui/menu_panel.h"

namespace td {

namespace {

void Activate(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

void DailyLoginPanel::Wire() { sound_.Take(*this); }

void DailyLoginPanel::Show(bool /*direct*/) {
    BasePanel::Show(false);
    gameObject().SetActive(true);
    storedClaims_ = DailyRewards::DailyGiftClaims();  // a damaged count starts the ladder over
    // The ladder repeats after seven claims: 9 stored claims give 2, so days 1 and 2 show as taken
    // and day 3 is today's, 600 gold with the default amounts.
    getGiftNums = storedClaims_ % 7;
    canClaim_ = true;
    UpdateDailyIcon();
}

void DailyLoginPanel::Hide(bool direct) {
    BasePanel::Hide(direct);
    canClaim_ = false;
}

void DailyLoginPanel::UpdateDailyIcon() {
    for (int i = 0; i < 7; ++i) {
        Activate(dailyIconGet[size_t(i)], i < getGiftNums);
        Activate(dailyIconUnGet[size_t(i)], i >= getGiftNums);
        Activate(dailyIconEffect[size_t(i)], i == getGiftNums);
    }
    // After the seventh claim getGiftNums is 7, which is past the ladder, so the label keeps its
    // text.
    if (claimGoldLabel && getGiftNums >= 0 && getGiftNums < 7)
        claimGoldLabel->text = "+" + std::to_string(giftNums[getGiftNums]);
}

void DailyLoginPanel::GetDailyGift(int doubleGet) {
    // One claim per show: a second tap before the next show would read past the ladder.
    if (!canClaim_ || getGiftNums < 0 || getGiftNums >= 7) return;
    canClaim_ = false;
    // The toast uses the amount returned here, so it shows what was paid, doubled or not.
    const int gold = DailyRewards::ClaimDailyGift(giftNums, doubleGet == 1);
    getGiftNums += 1;
    sound_->Play(&SoundManager::giftClaimSound);
    if (menuPanel) menuPanel->ShowMenuToast("Daily gift: +" + std::to_string(gold) + " gold");
    UpdateDailyIcon();
    Hide(false);
}

void DailyLoginOpener::Start() {
    if (!dailyLoginPanel || !Find<GameManager>(*this)) return;
    if (DailyRewards::CheckDailyGift()) dailyLoginPanel->Show(false);
}

}  // namespace td
