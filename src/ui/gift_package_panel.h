// The gifts overview: what the daily gift pays, with this week's claimed days ticked, and the way
// on to the wheel, whose button is green only while a free spin is ready.
#pragma once

#include <array>

#include "engine/core/engine.h"

namespace td {

class LuckyWheelPanel;
class UIButton;
class UILabel;

class GiftPackagePanel : public Behaviour {
public:
    // A tick on each day's row, shown once that day is claimed.
    std::array<GameObject*, 7> dayClaimed{};
    UIButton* wheelButton = nullptr;
    UILabel* wheelButtonLabel = nullptr;
    Ref<LuckyWheelPanel> wheel;

    void Show();
    void Hide() { gameObject().SetActive(false); }
    void ButtonClose() { Hide(); }
    // Reads the claims and the wheel again.
    void Refresh();

    // Days of this week claimed, from the stored claim count: a week just completed today shows
    // all seven until the next day's gift is due.
    static int ClaimedDays(int storedClaims, bool giftDueToday);
};

}  // namespace td
