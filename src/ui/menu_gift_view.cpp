/*
 * Runs the box slots from purchase to payout. UpdateGiftPanel copies the stored slots into
 * treasureData and draws the whole view from that copy and selectedSlot_, so a change to either is
 * followed by a call to it. ButtonTreasureBox chooses a full slot, then ButtonOpenTreasureBox
 * starts the ShowRewardResult coroutine, which plays the box, pays through DataManager, drops the
 * selection and deals the cards. While that coroutine runs, revealing_ refuses new selections and
 * a second opening.
 */
#include "ui/menu_gift_view.h"

#include <algorithm>

#include "engine/core/animator.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_sprite.h"
#include "progress/data_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "ui/menu_panel.h"
#include "ui/ui_treasure_reward.h"

namespace td {

namespace {

void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// Passes the raw pointer on, so the null check above covers Ref fields too.
void SetActive(const Ref<GameObject>& go, bool on) { SetActive(go.get(), on); }

// The analytics event for an opened box. Another type gives nullptr, and the reveal then reports
// nothing.
const char* OpenEventOf(int type) {
    switch (type) {
        case TypeGreen: return "OpenGreenBox";
        case TypePurple: return "OpenPurpleBox";
        case TypeOrange: return "OpenOrangeBox";
        default: return nullptr;
    }
}

}  // namespace

void MenuGiftView::Wire() {
    // The buttons and the reveal use sound_ and sdk_ without a null check, so both must be taken
    // before any of them runs.
    sound_.Take(*this);
    sdk_.Take(*this);
}

std::vector<Vector3> TreasureCardPositions(int cards) {
    std::vector<float> xs;
    switch (cards) {
        case 2: xs = {-120.f, 120.f}; break;
        case 3: xs = {-220.f, 0.f, 220.f}; break;
        case 5: xs = {-220.f, 0.f, 220.f, -120.f, 120.f}; break;
        default:
            // No box pays another count; keep any such cards on rows of three rather than stacked.
            for (int i = 0; i < cards; ++i) xs.push_back(-220.f + 220.f * float(i % 3));
    }
    std::vector<Vector3> out;
    // The integer division starts a new row after three cards: of five, cards 0 to 2 lie at y 0
    // and cards 3 and 4 at y -240, at x -120 and 120. A count of zero gives an empty list.
    for (int i = 0; i < cards; ++i) out.emplace_back(xs[size_t(i)], float(i / 3) * -240.f, 0.f);
    return out;
}

void MenuGiftView::Start() { UpdateGiftPanel(); }

void MenuGiftView::OnDisable() {
    // Switching the view off ends the reveal's routine; the buttons must not stay locked.
    revealing_ = false;
}

// Without a profile store it returns early and leaves the view as last drawn.
void MenuGiftView::UpdateGiftPanel() {
    DataManager* data = Find<DataManager>(*this);
    if (!data) return;
    treasureData = data->GetPlayerTreasures();
    // The stored value indexes the sprite names directly, so 2 gives treasure_purple. The clamp
    // keeps an unexpected value inside the array: 9 would draw as 3, treasure_orange.
    auto spriteOf = [&](int value) -> const std::string& {
        return treasureSpriteNames[size_t(std::clamp(value, 0, kSlots - 1))];
    };
    for (int i = 0; i < kSlots; ++i) {
        const bool holds = treasureData[size_t(i)] > 0;
        if (UISprite* s = treasureSprites[size_t(i)]) {
            s->gameObject().SetActive(holds);
            if (holds) s->SetSprite(spriteOf(treasureData[size_t(i)]));
        }
        SetActive(treasureUnlockAnchor[size_t(i)], holds);
        if (UIButton* b = slotButtons[size_t(i)]) b->focusable = holds;
        SetActive(treasureLockAnchor[size_t(i)], !holds);
    }
    if (openButton)
        openButton->SetNormalSprite(HasSelection() ? "button_green" : "button_gray");
    // This has to follow the loop, which has just drawn the chosen slot as holding its box; here
    // that slot is made to look empty again.
    if (HasSelection()) {
        const size_t at = size_t(selectedSlot_);
        if (selectTreasureSprite) {
            selectTreasureSprite->gameObject().SetActive(true);
            selectTreasureSprite->SetSprite(spriteOf(treasureData[at]));
        }
        // The box has moved to the opening area.
        if (treasureSprites[at]) treasureSprites[at]->gameObject().SetActive(false);
        SetActive(treasureUnlockAnchor[at], false);
        SetActive(treasureLockAnchor[at], true);
        SetActive(openingUnlockAnchor, true);
        SetActive(openingLockAnchor, false);
    } else {
        if (selectTreasureSprite) selectTreasureSprite->gameObject().SetActive(false);
        SetActive(openingUnlockAnchor, false);
        SetActive(openingLockAnchor, true);
    }
}

void MenuGiftView::Toast(const std::string& text) {
    if (menuPanel) menuPanel->ShowMenuToast(text);
}

// Shared by the three buy buttons. Each refusal returns early, so the event is reported for
// completed purchases only.
void MenuGiftView::BuyBox(TreasureBoxType type, int price, const char* eventKey) {
    if (!Find<DataManager>(*this)) {
        Debug::LogError("a box cannot be bought without the profile store");
        sound_->Play(&SoundManager::buttonWrongSound);
        return;
    }
    switch (DataManager::BuyTreasureBox(type, price)) {
        case DataManager::BoxPurchase::NotEnoughGold:
            Toast("Not enough gold");
            sound_->Play(&SoundManager::buttonWrongSound);
            return;
        case DataManager::BoxPurchase::NoFreeSlot:
            Toast("No free box slot: open a box first");
            sound_->Play(&SoundManager::buttonWrongSound);
            return;
        case DataManager::BoxPurchase::Bought: break;
    }
    sound_->Play(&SoundManager::newBoxSound);
    // Bought from the shop the box lands out of sight, in the gift view's slots: say so.
    Toast("Box bought: open it in the Gift view");
    sdk_->ReportGameEvent(eventKey);
    // The player must see the box land in its slot, or the next refusal makes no sense.
    UpdateGiftPanel();
}

void MenuGiftView::ButtonTreasureBox(const std::string& index) {
    // Only the last character counts: "Slot3" gives 3, which is slot 2 in the array. An empty
    // string gives 0 and fails the range check below.
    int k = index.empty() ? 0 : index.back() - '0';
    // The reveal reads selectedSlot_ again after its waits, so a selection changed meanwhile would
    // open a different box from the one shown. An empty slot or the one already chosen is refused
    // as well.
    if (!revealing_ && k >= 1 && k <= kSlots && treasureData[size_t(k - 1)] > 0 && k - 1 != selectedSlot_) {
        selectedSlot_ = k - 1;
        UpdateGiftPanel();
        return;
    }
    sound_->Play(&SoundManager::buttonWrongSound);
}

void MenuGiftView::ButtonOpenTreasureBox() {
    // One reveal at a time: until it has emptied the slot the same box could be opened again.
    if (!HasSelection() || revealing_) {
        sound_->Play(&SoundManager::buttonWrongSound);
        return;
    }
    if (selectTreasureSprite) selectTreasureSprite->gameObject().SetActive(false);
    StartCoroutine(ShowRewardResult());
}

Routine MenuGiftView::ShowRewardResult() {
    revealing_ = true;
    // Read once up front, because the slot is zeroed before the type is needed again for the
    // event.
    const int t = treasureData[size_t(selectedSlot_)];
    SetActive(rewardResultPanel, true);
    SetActive(closeResultButton, false);
    sound_->Play(&SoundManager::gachaRewardSound);

    if (rewardCardAnchor) {
        // The cards of the previous reveal are still here, since HideRewardResult only hides the
        // panel. The list is a copy, so destroying cards cannot disturb the loop over it.
        std::vector<Transform*> old = rewardCardAnchor->children();
        for (Transform* card : old) World::Current()->Destroy(&card->gameObject());
    }
    for (size_t j = 0; j < treasureBoxes.size(); ++j) {
        GameObject* box = treasureBoxes[j].get();
        if (!box) continue;
        // The models start at index 0 and the box types at 1, so type 2 shows model 1.
        const bool shown = int(j) + 1 == t;
        box->SetActive(shown);
        if (shown)
            if (auto* animator = box->GetComponent<Animator>()) animator->Play("bx_open");
    }

    co_await WaitForSeconds(kLidOff);
    sound_->Play(&SoundManager::boxOpenSound);
    // The rest of the opening time: 0.85 s to the lid and 0.75 s after it make 1.6 s before the
    // box is paid.
    co_await WaitForSeconds(kOpenWait - kLidOff);

    std::vector<TreasureResultData> cards;
    {
        // The box's pay and whatever the garage's refresh stores are one save, made before any
        // card shows, so quitting now loses nothing.
        ProfileChange change;
        // Without a store cards stays empty, and the reveal goes straight on to its close button.
        if (DataManager* data = Find<DataManager>(*this)) cards = data->OpenTreasureBox(selectedSlot_);
        treasureData[size_t(selectedSlot_)] = 0;
        if (updateCarUIItemSelect) updateCarUIItemSelect();
        if (const char* key = OpenEventOf(t)) sdk_->ReportGameEvent(key);
    }
    // Must be cleared before the redraw, which fills the opening area from selectedSlot_.
    selectedSlot_ = -1;
    // The opening area goes back to its empty look; left as it was it would offer a box that
    // is gone.
    UpdateGiftPanel();

    const std::vector<Vector3> at = TreasureCardPositions(int(cards.size()));
    // Display only, as the cards are already paid. One appears every 0.3 s, and the gap also
    // follows the last, so five cards take 1.5 s before the close button shows.
    for (size_t i = 0; i < cards.size(); ++i) {
        if (rewardCardTemplate && rewardCardAnchor) {
            GameObject* card = Instantiate(*rewardCardTemplate, kVec3Zero, kQuatIdentity, rewardCardAnchor.get());
            if (card) {
                card->transform().SetLocalScale(Vector3(1.f));
                card->transform().SetLocalPosition(at[i]);
                card->transform().SetLocalRotation(kQuatIdentity);
                if (auto* reward = card->GetComponent<UITreasureReward>())
                    reward->InitTreasureReward(cards[i].carChipId, cards[i].carChipNum);
            }
        }
        sound_->Play(&SoundManager::cardRevealSound);
        co_await WaitForSeconds(kCardGap);
    }
    SetActive(closeResultButton, true);
    // Released last, so another box can be chosen only once the cards are all out.
    revealing_ = false;
}

void MenuGiftView::HideRewardResult() { SetActive(rewardResultPanel, false); }

}  // namespace td
