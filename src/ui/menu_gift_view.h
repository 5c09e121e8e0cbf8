// The menu's gift view: four box slots, the opening area with the selected box, the open button,
// the buy buttons (also on the shop view) and the reveal that pays the cards.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"
#include "progress/game_config.h"

namespace td {

class MenuPanel;
class SDKManager;
class SoundManager;
class UIButton;
class UISprite;

class MenuGiftView : public Behaviour {
public:
    static constexpr int kSlots = 4;
    static constexpr int kGreenPrice = 100, kPurplePrice = 300, kOrangePrice = 600;
    static constexpr float kOpenWait = 1.6f, kCardGap = 0.3f;
    // When the reveal's box model throws off its lid (its "bx_open" state), heard as the box opening.
    static constexpr float kLidOff = 0.85f;

    // The slots as last read from the store.
    std::array<int, kSlots> treasureData{0, 0, 0, 0};
    std::array<std::string, kSlots> treasureSpriteNames{"treasure_green", "treasure_green", "treasure_purple",
                                                        "treasure_orange"};
    std::array<UISprite*, kSlots> treasureSprites{};
    std::array<GameObject*, kSlots> treasureUnlockAnchor{};
    std::array<GameObject*, kSlots> treasureLockAnchor{};
    UISprite* selectTreasureSprite = nullptr;
    // The opening area's two looks: a box chosen, and none.
    GameObject* openingUnlockAnchor = nullptr;
    GameObject* openingLockAnchor = nullptr;
    // Green with a box chosen, grey without (pressed then, it only sounds wrong).
    UIButton* openButton = nullptr;
    // The slots' buttons: an empty slot is passed over by the keys.
    std::array<UIButton*, kSlots> slotButtons{};
    // The reveal: an overlay of the whole menu, above every view, so not under this one.
    Ref<GameObject> rewardResultPanel;
    Ref<GameObject> closeResultButton;
    Ref<Transform> rewardCardAnchor;
    // Box models with an Animator holding "bx_open": 0 green, 1 purple, 2 orange.
    std::vector<Ref<GameObject>> treasureBoxes;
    // The card template (its root carries a UITreasureReward).
    const Prefab* rewardCardTemplate = nullptr;
    // The menu that shows the toasts.
    Ref<MenuPanel> menuPanel;
    // The garage's refresh after chips change, wired by the scene once the garage exists.
    std::function<void()> updateCarUIItemSelect;

    void Wire() override;
    void Start() override;
    void OnDisable() override;

    void UpdateGiftPanel();
    void ButtonBuyGreenBox() { BuyBox(TypeGreen, kGreenPrice, "BuyGreenBox"); }
    void ButtonBuyPurpleBox() { BuyBox(TypePurple, kPurplePrice, "BuyPurpleBox"); }
    void ButtonBuyOrangeBox() { BuyBox(TypeOrange, kOrangePrice, "BuyOrangeBox"); }
    // `index` ends in the slot number 1 … 4 ("Slot3").
    void ButtonTreasureBox(const std::string& index);
    void ButtonOpenTreasureBox();
    void HideRewardResult();

    // A reveal has started and not yet shown its close button.
    bool isRevealing() const { return revealing_; }
    // The slot 0 … 3 whose box sits in the opening area, −1 for none.
    int selectedSlot() const { return selectedSlot_; }

private:
    void BuyBox(TreasureBoxType type, int price, const char* eventKey);
    void Toast(const std::string& text);
    Routine ShowRewardResult();
    bool HasSelection() const { return selectedSlot_ >= 0 && selectedSlot_ < kSlots; }
    int selectedSlot_ = -1;
    bool revealing_ = false;
    Required<SoundManager> sound_;
    Required<SDKManager> sdk_;
};

// Where the cards of a reveal sit under the card anchor, by card count.
std::vector<Vector3> TreasureCardPositions(int cards);

}  // namespace td
