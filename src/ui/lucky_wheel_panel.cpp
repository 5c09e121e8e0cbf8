/*
 * Runs a free spin from the button press to the result box. ButtonSpin starts the roller, then
 * records the spin and pays its segment at once, and PaySegment leaves the sprite, texts and gold
 * figures in paid_. OnSpinResult later shows them and empties paid_, so it needs a payment before
 * it. Update meanwhile polls the wait and the wheel's angle to keep the button, the countdown and
 * the tick sound in step.
 */
#include "ui/lucky_wheel_panel.h"

#include <charconv>
#include <cstdio>

#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "progress/daily_rewards.h"
#include "progress/the_lucky_roller.h"
#include "services/sound_manager.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_panel.h"

namespace td {

namespace {

const char* BoxName(TreasureBoxType t) {
    switch (t) {
        case TypeGreen: return "Green box";
        case TypePurple: return "Purple box";
        case TypeOrange: return "Orange box";
        default: return "Box";
    }
}

const char* BoxSprite(TreasureBoxType t) {
    switch (t) {
        case TypeGreen: return "treasure_green";
        case TypePurple: return "treasure_purple";
        case TypeOrange: return "treasure_orange";
        default: return "treasure_gray";
    }
}

}  // namespace

// Fractions of a second are cut and a negative span shows as zero. 3725 s gives 1 hour, 62 % 60 =
// 2 minutes and 5 seconds, so 01:02:05.
std::string LuckyWheelPanel::FormatCountdown(TimeSpan t) {
    long long secs = std::chrono::duration_cast<std::chrono::seconds>(t).count();
    if (secs < 0) secs = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
    return text;
}

void LuckyWheelPanel::Wire() { sound_.Take(*this); }

bool LuckyWheelPanel::IsFreeSpinReady() { return TimeToFreeSpin() == TimeSpan::zero(); }

TimeSpan LuckyWheelPanel::TimeToFreeSpin() {
    if (!Find<GameManager>(*this)) return TimeSpan::zero();
    // Asking first records the very first stamp, which counts as one.
    const TimeSpan elapsed = DailyRewards::TimeSinceLastSpin();
    if (DailyRewards::SpinCount() <= 1) return TimeSpan::zero();  // only the first stamp: no spin taken yet
    // Going through a double keeps part hours: 1.5 gives 5400 s. An elapsed time equal to the
    // interval already counts as ready.
    const TimeSpan interval = std::chrono::duration_cast<TimeSpan>(std::chrono::duration<double>(freeSpinHours * 3600.0));
    return elapsed >= interval ? TimeSpan::zero() : interval - elapsed;
}

void LuckyWheelPanel::Show(bool direct) {
    BasePanel::Show(direct);
    if (resultObj && !(roller && roller->IsRolling())) resultObj->SetActive(false);
    RefreshSpinButton();
}

void LuckyWheelPanel::Hide(bool direct) {
    // The wheel finishes its spin before the panel goes, so the prize is always paid.
    if (roller && roller->IsRolling()) return;
    BasePanel::Hide(direct);
}

void LuckyWheelPanel::Update() {
    TickPastSegments();
    // The wait is looked up about every half second, not each frame. Code that changes the spin's
    // state calls RefreshSpinButton itself, so the button does not lag behind it.
    refreshTimer_ -= Time::deltaTime;
    if (refreshTimer_ > 0.f) return;
    refreshTimer_ = 0.5f;
    RefreshSpinButton();
}

void LuckyWheelPanel::RefreshSpinButton() {
    const bool rolling = roller && roller->IsRolling();
    const TimeSpan wait = rolling ? TimeSpan::zero() : TimeToFreeSpin();
    const bool ready = !rolling && wait == TimeSpan::zero();
    if (spinButton) spinButton->isEnabled = ready;
    if (closeButton) closeButton->isEnabled = !rolling;
    if (spinLabel) spinLabel->text = rolling ? "SPINNING" : ready ? "SPIN" : "WAIT";
    if (statusLabel)
        statusLabel->text = rolling ? "Good luck!" : ready ? "Free spin ready!" : "Next free spin in " + FormatCountdown(wait);
}

void LuckyWheelPanel::TickPastSegments() {
    if (!roller || !roller->IsRolling()) {
        tickSegment_ = -1;
        return;
    }
    // Each segment spans 45 degrees, so an angle of 100 is segment 2, and % 8 folds 360 back to 0.
    // The -1 set while the wheel rests makes the first frame of a roll only note its segment,
    // without a tick. A frame that crosses several edges plays one tick.
    const int segment = int(roller->WheelAngle() / 45.f) % 8;
    if (tickSegment_ >= 0 && segment != tickSegment_)
        sound_->Play(&SoundManager::spinTickSound);
    tickSegment_ = segment;
}

void LuckyWheelPanel::PlayClip(bool wrong) {
    sound_->Play(wrong ? &SoundManager::buttonWrongSound : &SoundManager::gachaRewardSound);
}

void LuckyWheelPanel::ButtonSpin() {
    if (!roller || roller->IsRolling()) return;  // one spin at a time
    if (!IsFreeSpinReady()) {
        PlayClip(true);
        return;
    }
    if (resultObj) resultObj->SetActive(false);
    // The roll starts before the payment, because PaySegment is given the randIndex of this roll.
    roller->StartMove(false);
    {
        // The spin and its prize are one save, made now: the wheel only shows what was won, so a
        // quit while it turns leaves the prize paid.
        ProfileChange change;
        DailyRewards::RecordSpin();
        PaySegment(roller->randIndex);
    }
    RefreshSpinButton();
}

void LuckyWheelPanel::ButtonClose() {
    // Hide would refuse as well; the test here adds the sound that tells the player so.
    if (roller && roller->IsRolling()) {
        PlayClip(true);
        return;
    }
    Hide(false);
}

void LuckyWheelPanel::ButtonResultClose() {
    if (resultObj) resultObj->SetActive(false);
}

void LuckyWheelPanel::PaySegment(int index) {
    if (index < 0 || index >= int(segmentRewards.size())) return;
    const WheelSegmentReward& reward = segmentRewards[size_t(index)];
    const WheelPayout out = DailyRewards::PayWheelPrize(reward, fullSlotsGold);
    // Cleared first so that nothing of an earlier prize remains. The sprite goes back to its coin
    // default, which a gold prize without a box relies on.
    paid_ = {};
    paid_.segment = index;
    paid_.asGold = out.boxAsGold;
    if (out.box != TypeNull) {
        paid_.sprite = BoxSprite(out.box);
        paid_.text = BoxName(out.box);
        paid_.note = "Open it in the gift view";
    } else if (out.boxAsGold) {
        // out.box is TypeNull in this branch, so the name has to come from the segment's own
        // reward.
        paid_.note = std::string("Box slots full: ") + BoxName(reward.box) + " paid in gold";
    }
    if (out.gold > 0) {
        // Stored now; the gold counter counts up when the wheel shows the prize.
        paid_.goldBefore = out.goldBefore;
        paid_.gold = out.gold;
        paid_.text = "+" + std::to_string(out.gold) + " gold";
        if (paid_.note.empty()) paid_.note = "Added to your gold";
    }
}

void LuckyWheelPanel::OnSpinResult(int index, bool /*byAds*/) {
    if (index < 0 || index >= int(segmentRewards.size())) return;
    // Paid when SPIN was pressed; a result nothing paid for shows nothing.
    if (paid_.segment != index) return;
    lastResult_ = index;
    lastPaidAsGold_ = paid_.asGold;
    // Copied out because paid_ is emptied before the result box is filled. Emptying it puts its
    // segment back to -1, so a repeated call for the same index returns early.
    const std::string sprite = paid_.sprite, text = paid_.text, note = paid_.note;
    if (!paid_.asGold && segmentRewards[size_t(index)].box != TypeNull && menuPanel && menuPanel->giftView)
        menuPanel->giftView->UpdateGiftPanel();
    // Sends the balance before the prize, from which a counter runs to the stored one: with 100
    // before and 50 won, from 100 to 150.
    if (paid_.gold > 0) DataManager::goldChangeShown.Emit(paid_.goldBefore);
    paid_ = {};
    PlayClip(false);
    if (resultIcon) {
        resultIcon->spriteName = sprite;
        // Coins are round, boxes a little wider than tall.
        sprite == "coin" ? resultIcon->SetDimensions(124.f, 124.f) : resultIcon->SetDimensions(160.f, 140.f);
    }
    if (resultLabel) resultLabel->text = text;
    if (resultNoteLabel) resultNoteLabel->text = note;
    if (resultObj) {
        resultObj->SetActive(true);
        if (auto* pop = resultObj->GetComponent<TweenScale>()) {
            pop->SetEnabled(true);
            pop->ResetToBeginning();
        }
    }
    RefreshSpinButton();
}

}  // namespace td
