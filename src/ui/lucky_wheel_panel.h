// The lucky wheel's panel: hosts TheLuckyRoller, offers a free spin every few hours, pays the
// segment the wheel stops on and shows what was won.
#pragma once

#include <array>
#include <string>

#include "engine/core/wiring.h"
#include "progress/calendar.h"
#include "progress/daily_rewards.h"
#include "progress/data_manager.h"
#include "ui/base_panel.h"

namespace td {

class TheLuckyRoller;
class UIButton;
class UILabel;
class UISprite;
class MenuPanel;
class SoundManager;

class LuckyWheelPanel : public BasePanel {
public:
    TheLuckyRoller* roller = nullptr;
    UIButton* spinButton = nullptr;
    UILabel* spinLabel = nullptr;
    UILabel* statusLabel = nullptr;
    UIButton* closeButton = nullptr;
    GameObject* resultObj = nullptr;
    UISprite* resultIcon = nullptr;
    UILabel* resultLabel = nullptr;
    UILabel* resultNoteLabel = nullptr;
    // Optional: the menu, whose gift view shows a won box at once.
    Ref<MenuPanel> menuPanel;

    // Segment i of the wheel, as its art shows it (scene data).
    std::array<WheelSegmentReward, 8> segmentRewards{};
    // Hours between free spins.
    float freeSpinHours = 6.f;
    // Gold paid instead of a box when every slot is full, by box type (scene data).
    std::array<int, 4> fullSlotsGold{0, 0, 0, 0};

    void Wire() override;
    void Show(bool direct) override;
    void Hide(bool direct) override;
    void Update() override;

    // Free when no spin has been taken yet, or when freeSpinHours have passed since the stamp.
    bool IsFreeSpinReady();
    // Time until the next free spin; zero when one is ready.
    TimeSpan TimeToFreeSpin();

    void ButtonSpin();
    void ButtonClose();
    void ButtonResultClose();
    // Pays segment `index` through the profile (gold, or a box; gold for a box when every slot is
    // full) and keeps what it paid for the result. Part of SPIN's one save.
    void PaySegment(int index);
    // The roller's result: shows what SPIN paid for this segment.
    void OnSpinResult(int index, bool byAds);

    // The segment paid last (-1 before any) and whether a box came as gold for full slots.
    int lastResult() const { return lastResult_; }
    bool lastPaidAsGold() const { return lastPaidAsGold_; }

    // "05:59:59" for a span; hours may pass 99.
    static std::string FormatCountdown(TimeSpan t);

private:
    void RefreshSpinButton();
    void PlayClip(bool wrong);
    // A tick each time a segment's edge passes the pointer while the wheel turns.
    void TickPastSegments();
    struct Paid {
        int segment = -1;
        bool asGold = false;
        int gold = 0, goldBefore = 0;
        std::string sprite = "coin", text, note;
    };
    Paid paid_;
    Required<SoundManager> sound_;
    int lastResult_ = -1;
    int tickSegment_ = -1;
    bool lastPaidAsGold_ = false;
    float refreshTimer_ = 0.f;
};

}  // namespace td
