// The daily-gift panel, the gifts pop-up and the lucky-wheel panel with their sprites, the
// battle view's wheel and gifts buttons, and the "daily" and "spin" screenshots.
#pragma once

namespace td {

class World;
class Transform;
class MenuPanel;
class DailyLoginPanel;
class GiftPackagePanel;
class LuckyWheelPanel;

struct DailyRefs {
    DailyLoginPanel* daily = nullptr;
    GiftPackagePanel* giftPackage = nullptr;
    LuckyWheelPanel* wheel = nullptr;
};

// "lucky_wheel" (eight segments in their prize colours), "wheel_pointer", "icon_wheel".
void RegisterDailySprites();

// The three panels under `canvas`, above whatever it already holds, all hidden. With `menu`:
// its battle view gets the wheel and gifts buttons, and the daily panel opens over the menu the
// first time it appears when the gift is due.
DailyRefs BuildDailyPanels(World& world, Transform& canvas, MenuPanel* menu);

void RegisterDailyScenarios();

}  // namespace td
