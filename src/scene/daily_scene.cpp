/*
 * Builds the menu's daily gift, gifts overview and lucky wheel pop-ups, the battle view's buttons
 * that open them, some of their sprites and the screenshot scenes that show them. BuildDailyPanels
 * sets the order: sprites, wheel, the overview that links to the wheel, then the daily gift, with
 * all three switched off at the end. Each builder makes an object tree, hands the parts to its
 * panel component and ties the buttons to that panel's methods. One segment table feeds the
 * wheel's rewards, icons, captions and colours, so a segment's index means the same place
 * throughout.
 */
#include "progress/daily_rewards.h"
#include "scene/daily_scene.h"

#include <cmath>
#include <string>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "platform/memory_preference_store.h"
#include "platform/services.h"
#include "progress/the_lucky_roller.h"
#include "scene/game_scene.h"
#include "scene/scenes.h"
#include "scene/panels_scene.h"
#include "ui/daily_login_panel.h"
#include "ui/gift_package_panel.h"
#include "ui/lucky_wheel_panel.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_panel.h"

namespace td {

namespace {

const Color kGold = UIBuilder::Gold();
constexpr float kPi = 3.14159265f;
// Above the menu and its dialogs.
constexpr int kPopupDepth = 40;

// What each segment pays, clockwise from the top; the art below shows the same.
struct SegmentArt {
    // A segment pays either gold with TypeNull or a box with gold 0; BuildWheel tells the two
    // apart by the box type.
    WheelSegmentReward reward;
    const char* color;
    const char* icon;
    const char* caption;
};
// The index is the segment number: it fixes the angle on the face, the place in segmentRewards and
// the result the roller reports. Swapping two rows moves prize and picture together, while the
// text "Gold up to 2000" on the side card has to be kept in step by hand.
const SegmentArt kSegments[8] = {
    {{2000, TypeNull}, "#f2473f", "coin", "2000"},  {{0, TypePurple}, "#9b4dff", "treasure_purple", "BOX"},
    {{0, TypeOrange}, "#ff8a1f", "treasure_orange", "BOX"}, {{100, TypeNull}, "#2f8cff", "coin", "100"},
    {{500, TypeNull}, "#ff5fa8", "coin", "500"},    {{50, TypeNull}, "#22c7e0", "coin", "50"},
    {{1000, TypeNull}, "#ffb000", "coin", "1000"},  {{0, TypeGreen}, "#3fbf3a", "treasure_green", "BOX"},
};
// Labels in the overview and on the side card spell out "6 hours", so they need changing along
// with this.
constexpr float kFreeSpinHours = 6.f;

// The red round close button in a card's corner.
UIButton& CloseButton(Transform& parent, Vector2 pos, std::function<void()> onClick) {
    UIButton& close =
        UIBuilder::Button("ButtonClose", parent, "button_red", "", pos, {84.f, 84.f}, 20, std::move(onClick), 6);
    UIBuilder::Sprite("Icon", close.transform(), "icon_close", {0.f, 2.f}, {44.f, 44.f}, 1);
    return close;
}

// Direction `deg` degrees clockwise from straight up, in the sprite's pixels (y down).
Vector2 Clockwise(float cx, float cy, float r, float deg) {
    // Swapping the usual sine and cosine starts the angle at the top. 0 degrees gives (cx, cy -
    // r), the top edge, and 90 gives (cx + r, cy), the right edge.
    const float a = deg * kPi / 180.f;
    return {cx + r * std::sin(a), cy - r * std::cos(a)};
}

// ---------------------------------------------------------------------------------------------
// The daily gift

DailyLoginPanel& BuildDaily(UIBuilder& ui, Transform& canvas, Vector2 size, MenuPanel* menu) {
    GameObject& root = ui.Group("DailyLoginPanel", canvas, {0.f, 0.f}, kPopupDepth).gameObject();
    root.GetComponent<UIWidget>()->SetDimensions(size.x, size.y);
    ui.Fill(root, {0.f, 0.f}, UIAnchor::Relative::Canvas);
    DailyLoginPanel& panel = root.AddComponent<DailyLoginPanel>();
    panel.menuPanel = menu;
    ui.Fill(ui.Blocker(root.transform(), size, 0.72f).gameObject());

    GameObject& card = ui.Group("Card", root.transform(), {0.f, 10.f}, 1).gameObject();
    panel.commonTweens.push_back(&ui.Pop(card));
    ui.Sliced("Bg", card.transform(), "panel_blue", {0.f, 0.f}, {1040.f, 540.f}, 0);
    ui.Sliced("Header", card.transform(), "panel_orange", {0.f, 250.f}, {480.f, 100.f}, 1);
    ui.Label("Title", card.transform(), "DAILY GIFT", {0.f, 254.f}, {440.f, 70.f}, 54, Color::White(), 3);
    ui.Label("Hint", card.transform(), "Come back every day: the gold grows for seven days!", {0.f, 168.f},
             {900.f, 40.f}, 28, Color::Hex("#cfe0ff"));

    for (int i = 0; i < 7; ++i) {
        // Centres seven tiles on the card: the first lies at -420, the fourth at 0 and the last at
        // 420. Tiles are 124 wide, which leaves gaps of 16.
        const float x = (float(i) - 3.f) * 140.f;
        const bool big = i == 6;
        const std::string day = "DAY " + std::to_string(i + 1);
        // Read from the panel's own amounts, so the tiles show the numbers the panel holds.
        const std::string gold = std::to_string(panel.giftNums[i]);
        GameObject& slot = ui.Group("Day" + std::to_string(i + 1), card.transform(), {x, 30.f}, 2).gameObject();

        // Today's day: a pulsing frame behind the tile.
        GameObject& effect = ui.Group("Effect", slot.transform(), {0.f, 0.f}, 0).gameObject();
        // Ten units larger than the 124 by 192 tile on each side, so it shows as a frame around
        // it.
        ui.Sliced("Glow", effect.transform(), "frame_select", {0.f, 0.f}, {144.f, 212.f}, 0, kGold);
        TweenScale& pulse = effect.AddComponent<TweenScale>();
        pulse.from = Vector3(1.f);
        pulse.to = Vector3(1.07f, 1.07f, 1.f);
        pulse.duration = 0.6f;
        // Running back along the same path avoids a jump from 1.07 to 1 at the end of each pulse.
        pulse.style = UITweener::Style::PingPong;
        pulse.method = UITweener::Method::EaseInOut;
        // The glow, unclaimed and claimed groups lie on top of one another in the slot. The panel
        // gets all three under the same zero-based day index, so day 1 is index 0, and can show a
        // day's state by switching them.
        panel.dailyIconEffect[size_t(i)] = &effect;

        // Unclaimed: a dark tile with the coins to come.
        GameObject& unget = ui.Group("UnGet", slot.transform(), {0.f, 0.f}, 1).gameObject();
        ui.Sliced("Tile", unget.transform(), big ? "panel_orange" : "panel_dark", {0.f, 0.f}, {124.f, 192.f}, 0);
        ui.Label("Day", unget.transform(), day, {0.f, 68.f}, {110.f, 34.f}, 26, Color::White());
        if (big) {
            // The week's best day: a heap of coins.
            ui.Sprite("Coin", unget.transform(), "coin", {-22.f, -10.f}, {54.f, 54.f}, 1);
            ui.Sprite("Coin", unget.transform(), "coin", {22.f, -10.f}, {54.f, 54.f}, 2);
            ui.Sprite("Coin", unget.transform(), "coin", {0.f, 16.f}, {56.f, 56.f}, 3);
        } else {
            ui.Sprite("Coin", unget.transform(), "coin", {0.f, 6.f}, {66.f, 66.f}, 1);
        }
        // Depth 4 keeps the amount above the heap of coins, which uses depths 1 to 3.
        ui.Label("Gold", unget.transform(), gold, {0.f, -60.f}, {110.f, 40.f}, 34, big ? Color::White() : kGold, 4);
        panel.dailyIconUnGet[size_t(i)] = &unget;

        // Claimed: the tile greys and carries a tick.
        GameObject& get = ui.Group("Get", slot.transform(), {0.f, 0.f}, 1).gameObject();
        ui.Sliced("Tile", get.transform(), "panel_dark", {0.f, 0.f}, {124.f, 192.f}, 0, Color(0.55f, 0.6f, 0.7f, 0.9f));
        ui.Label("Day", get.transform(), day, {0.f, 68.f}, {110.f, 34.f}, 26, Color(0.75f, 0.8f, 0.88f, 1.f));
        ui.Sprite("Coin", get.transform(), "coin", {0.f, 6.f}, {66.f, 66.f}, 1, Color(0.5f, 0.5f, 0.55f, 0.8f));
        ui.Sprite("Tick", get.transform(), "icon_check", {0.f, 6.f}, {84.f, 84.f}, 2, Color::Hex("#5fe03a"));
        ui.Label("Gold", get.transform(), gold, {0.f, -60.f}, {110.f, 40.f}, 34, Color(0.7f, 0.72f, 0.78f, 1.f));
        // The claimed look starts hidden, so until the panel updates the slot it shows the
        // unclaimed tile alone, not both at once.
        get.SetActive(false);
        panel.dailyIconGet[size_t(i)] = &get;
    }

    // Claim: the button names today's gold. No advertisements, so no doubling button.
    UIButton& claim = ui.Button("ButtonGetDailyGift", card.transform(), "button_green", "", {0.f, -190.f},
                                {340.f, 110.f}, 40, [&panel] { panel.ButtonGetDailyGift(); }, 3);
    ui.Label("Caption", claim.transform(), "CLAIM", {-52.f, 5.f}, {160.f, 60.f}, 44);
    ui.Sprite("Coin", claim.transform(), "coin", {46.f, 4.f}, {44.f, 44.f}, 1);
    // The text given here is just a starting value; the label is handed to the panel so it can put
    // in the day's amount.
    panel.claimGoldLabel = &ui.Label("Gold", claim.transform(), "+300", {114.f, 5.f}, {90.f, 50.f}, 34, kGold, 3);
    // The callback holds a plain reference because the button is a child of the panel's own object
    // and goes when the panel does. Links to other panels use Ref instead.
    CloseButton(card.transform(), {490.f, 240.f}, [&panel] { panel.ButtonClose(); });
    return panel;
}

// ---------------------------------------------------------------------------------------------
// The gifts pop-up: what the daily gift and the wheel pay, and the way to the wheel.

GiftPackagePanel& BuildGiftPackage(UIBuilder& ui, Transform& canvas, Vector2 size, LuckyWheelPanel& wheel) {
    GameObject& root = ui.Group("GiftPackagePanel", canvas, {0.f, 0.f}, kPopupDepth).gameObject();
    root.GetComponent<UIWidget>()->SetDimensions(size.x, size.y);
    ui.Fill(root, {0.f, 0.f}, UIAnchor::Relative::Canvas);
    GiftPackagePanel& panel = root.AddComponent<GiftPackagePanel>();
    ui.Fill(ui.Blocker(root.transform(), size, 0.72f).gameObject());
    GameObject& card = ui.Group("Card", root.transform(), {0.f, 0.f}, 1).gameObject();
    ui.Sliced("Bg", card.transform(), "panel_blue", {0.f, 0.f}, {1000.f, 520.f}, 0);
    ui.Sliced("Header", card.transform(), "panel_orange", {0.f, 240.f}, {400.f, 96.f}, 1);
    ui.Label("Title", card.transform(), "GIFTS", {0.f, 244.f}, {360.f, 66.f}, 52, Color::White(), 3);

    // Left: the seven-day ladder.
    ui.Label("DailyTitle", card.transform(), "Daily gift", {-240.f, 150.f}, {420.f, 46.f}, 36, kGold);
    // The amounts are written out here, while the daily panel's tiles read giftNums, so a change
    // to the ladder has to be made in both for them to agree.
    const int ladder[7] = {300, 500, 600, 800, 800, 900, 1000};
    for (int i = 0; i < 7; ++i) {
        // Rows 40 high at steps of 46 run from 96 for day 1 down to -180 for day 7, which leaves
        // room for the note at -230.
        const float y = 96.f - float(i) * 46.f;
        UISprite& row =
            ui.Sliced("Day" + std::to_string(i + 1), card.transform(), "panel_dark", {-240.f, y}, {400.f, 40.f}, 1);
        ui.Label("Day", row.transform(), "Day " + std::to_string(i + 1), {-100.f, 1.f}, {160.f, 30.f}, 24);
        ui.Sprite("Coin", row.transform(), "coin", {60.f, 0.f}, {30.f, 30.f}, 1);
        ui.Label("Gold", row.transform(), std::to_string(ladder[i]), {130.f, 1.f}, {110.f, 30.f}, 24, kGold);
        GameObject& tick =
            ui.Sprite("Claimed", row.transform(), "icon_check", {-175.f, 0.f}, {34.f, 34.f}, 2, Color::Hex("#5fe03a"))
                .gameObject();
        tick.SetActive(false);
        // Ticks start hidden and are stored by zero-based day, for the panel to show on the days
        // already claimed.
        panel.dayClaimed[size_t(i)] = &tick;
    }
    ui.Label("DailyNote", card.transform(), "Opens by itself each day until you claim it", {-240.f, -230.f},
             {440.f, 28.f}, 19, Color::Hex("#cfe0ff"));

    // Right: the wheel.
    ui.Label("WheelTitle", card.transform(), "Lucky wheel", {240.f, 150.f}, {420.f, 46.f}, 36, kGold);
    ui.Sprite("Wheel", card.transform(), "lucky_wheel", {240.f, 0.f}, {230.f, 230.f}, 1);
    ui.Label("WheelNote", card.transform(), "A free spin every 6 hours: gold or a box", {240.f, -140.f},
             {440.f, 30.f}, 22, Color::White());
    panel.wheel = &wheel;
    UIButton& open = ui.Button("ButtonOpenWheel", card.transform(), "button_green", "SPIN", {240.f, -205.f}, {220.f, 84.f}, 38,
              // The wheel is another panel: held weakly.
              [&panel, wheelRef = Ref<LuckyWheelPanel>(wheel)] {
                  // This panel is hidden before the wheel opens, since both sit at the same pop-up
                  // depth and would otherwise overlap.
                  panel.Hide();
                  if (wheelRef) wheelRef->Show(false);
              },
              2);
    panel.wheelButton = &open;
    // Picks up the label that ui.Button made for "SPIN", so the panel can change the text without
    // building one of its own.
    panel.wheelButtonLabel = open.GetComponentInChildren<UILabel>();
    CloseButton(card.transform(), {470.f, 230.f}, [&panel] { panel.ButtonClose(); });
    return panel;
}

// ---------------------------------------------------------------------------------------------
// The lucky wheel

LuckyWheelPanel& BuildWheel(UIBuilder& ui, Transform& canvas, Vector2 size, MenuPanel* menu) {
    GameObject& root = ui.Group("LuckyWheelPanel", canvas, {0.f, 0.f}, kPopupDepth).gameObject();
    root.GetComponent<UIWidget>()->SetDimensions(size.x, size.y);
    ui.Fill(root, {0.f, 0.f}, UIAnchor::Relative::Canvas);
    LuckyWheelPanel& panel = root.AddComponent<LuckyWheelPanel>();
    panel.menuPanel = menu;
    panel.freeSpinHours = kFreeSpinHours;
    // Copied index by index from the table that also draws the face, so the prize paid is the one
    // under the pointer.
    for (int i = 0; i < 8; ++i) panel.segmentRewards[size_t(i)] = kSegments[i].reward;
    // The green, purple and orange amounts are MenuGiftView's prices, so a change there carries
    // over to the wheel.
    panel.fullSlotsGold = {0, MenuGiftView::kGreenPrice, MenuGiftView::kPurplePrice, MenuGiftView::kOrangePrice};
    ui.Fill(ui.Blocker(root.transform(), size, 0.7f).gameObject());

    // The wheel: its own object turns; segment i sits 45·i degrees clockwise from the top, so a
    // stop with the wheel turned counter-clockwise by 45·i brings it under the pointer.
    const float R = 265.f;
    GameObject& stand = ui.Group("Stand", root.transform(), {-200.f, -20.f}, 1).gameObject();
    ui.Pop(stand, 0.8f);
    panel.commonTweens.push_back(stand.GetComponent<TweenScale>());
    // Shadow, hub, star and pointer hang on the stand and not on the wheel object, so they keep
    // still while the face and its segments turn.
    ui.Sprite("Shadow", stand.transform(), "circle", {8.f, -12.f}, {2.f * R + 16.f, 2.f * R + 16.f}, 0,
              Color(0.f, 0.f, 0.f, 0.45f));
    GameObject& wheelGo = ui.Group("Wheel", stand.transform(), {0.f, 0.f}, 1).gameObject();
    ui.Sprite("Face", wheelGo.transform(), "lucky_wheel", {0.f, 0.f}, {2.f * R, 2.f * R}, 0);
    for (int i = 0; i < 8; ++i) {
        const float deg = 45.f * float(i);
        GameObject& seg = ui.Group("Segment" + std::to_string(i), wheelGo.transform(), {0.f, 0.f}, 1).gameObject();
        // Turns the whole group about the wheel's centre, so the icon and caption below need only
        // a distance upwards. Segment 2 is turned 90 degrees clockwise and its icon, placed 132.5
        // up, ends at the right of the face. The minus sign is there because positive z turns
        // counter-clockwise.
        seg.transform().SetLocalEulerAngles({0.f, 0.f, -deg});
        // Treasure boxes get a larger, wider picture than the square coin.
        const bool box = kSegments[i].reward.box != TypeNull;
        ui.Sprite("Icon", seg.transform(), kSegments[i].icon, {0.f, R * 0.5f}, box ? Vector2{96.f, 84.f} : Vector2{62.f, 62.f},
                  1);
        ui.Label("Caption", seg.transform(), kSegments[i].caption, {0.f, R * 0.75f}, {130.f, 44.f}, 36,
                 Color::White(), 2);
    }
    ui.Sprite("Hub", stand.transform(), "button_round", {0.f, 0.f}, {96.f, 96.f}, 3);
    ui.Sprite("Star", stand.transform(), "star", {0.f, 2.f}, {58.f, 58.f}, 4);
    // Centred just above the wheel's edge so that its tip reaches down to the face. The sprite's
    // lowest point is 4 above its bottom edge, at 273 - 46 + 4 = 231, a little inside the coloured
    // part, whose radius is 226 / 512 * 530, about 234.
    ui.Sprite("Pointer", stand.transform(), "wheel_pointer", {0.f, R + 8.f}, {72.f, 92.f}, 5);
    TheLuckyRoller& roller = wheelGo.AddComponent<TheLuckyRoller>();
    // The roller reports a segment index, which the panel can look up in the rewards copied above.
    // It lives under the panel's object, so the reference does not outlast the panel.
    roller.resultCallback = [&panel](int index, bool byAds) { panel.OnSpinResult(index, byAds); };
    panel.roller = &roller;

    // The side card: title, free-spin status, spin button.
    GameObject& side = ui.Group("Side", root.transform(), {350.f, 0.f}, 1).gameObject();
    ui.Sliced("Bg", side.transform(), "panel_blue", {0.f, 0.f}, {470.f, 520.f}, 0);
    ui.Sliced("Header", side.transform(), "panel_orange", {0.f, 240.f}, {380.f, 96.f}, 1);
    ui.Label("Title", side.transform(), "LUCKY WHEEL", {0.f, 244.f}, {340.f, 60.f}, 44, Color::White(), 3);
    ui.Label("Prizes", side.transform(), "Gold up to 2000 or a treasure box", {0.f, 150.f}, {420.f, 34.f}, 24,
             Color::Hex("#cfe0ff"));
    panel.statusLabel = &ui.Label("Status", side.transform(), "Free spin ready!", {0.f, 70.f}, {420.f, 44.f}, 32, kGold);
    UIButton& spin = ui.Button("ButtonSpin", side.transform(), "button_green", "", {0.f, -60.f}, {300.f, 130.f}, 56,
                               [&panel] { panel.ButtonSpin(); }, 2);
    panel.spinLabel = &ui.Label("Label", spin.transform(), "SPIN", {0.f, 6.f}, {260.f, 90.f}, 60);
    panel.spinButton = &spin;
    ui.Label("Every", side.transform(), "One free spin every 6 hours", {0.f, -175.f}, {420.f, 30.f}, 22, Color::White());

    // What was won, over the side card.
    GameObject& result = ui.Group("Result", side.transform(), {0.f, 0.f}, 5).gameObject();
    ui.Pop(result, 0.5f);
    // The prize card takes the taps that land on it: the spin button lies under it.
    ui.Sliced("Bg", result.transform(), "panel_orange", {0.f, -10.f}, {440.f, 470.f}, 0).raycastTarget = true;
    ui.Label("Won", result.transform(), "YOU WON", {0.f, 170.f}, {380.f, 60.f}, 48, Color::White(), 2);
    ui.Sprite("Glow", result.transform(), "circle", {0.f, 50.f}, {200.f, 200.f}, 1, Color(1.f, 0.95f, 0.6f, 0.45f));
    panel.resultIcon = &ui.Sprite("Icon", result.transform(), "coin", {0.f, 50.f}, {140.f, 124.f}, 2);
    // Icon, prize and note are left for the panel to fill in, as they depend on the segment that
    // comes up.
    panel.resultLabel = &ui.Label("Prize", result.transform(), "", {0.f, -60.f}, {400.f, 60.f}, 46, kGold, 3);
    panel.resultNoteLabel = &ui.Label("Note", result.transform(), "", {0.f, -110.f}, {410.f, 30.f}, 22, Color::White(), 3);
    ui.Button("ButtonCollect", result.transform(), "button_green", "OK", {0.f, -180.f}, {220.f, 84.f}, 40,
              [&panel] { panel.ButtonResultClose(); }, 3);
    panel.resultObj = &result;
    // Hidden until there is a prize to show. While visible it covers the side card, and its OK
    // button is tied to ButtonResultClose.
    result.SetActive(false);

    panel.closeButton = &CloseButton(side.transform(), {215.f, 250.f}, [&panel] { panel.ButtonClose(); });
    return panel;
}

// The battle view's round buttons: the wheel and the gifts pop-up.
void BuildBattleButtons(UIBuilder& ui, MenuPanel& menu, Vector2, const DailyRefs& refs) {
    // A menu without a battle view gets no buttons. The size is tested before the element, so a
    // short list is never indexed past its end.
    if (menu.panelViews.size() <= size_t(MenuPanel::kBattle) || !menu.panelViews[MenuPanel::kBattle]) return;
    Transform& battle = menu.panelViews[MenuPanel::kBattle]->transform();
    struct Entry {
        const char* name;
        const char* sprite;
        const char* icon;
        const char* caption;
        float x;
    };
    // From the view's left edge, under the level card.
    const Entry entries[] = {{"ButtonLuckyWheel", "button_purple", "icon_wheel", "WHEEL", 110.f},
                             {"ButtonGifts", "button_orange", "icon_gift", "GIFTS", 260.f}};
    for (const Entry& e : entries) {
        // Other panels than the menu these buttons sit on: held weakly.
        const Ref<LuckyWheelPanel> wheel = refs.wheel;
        const Ref<GiftPackagePanel> gifts = refs.giftPackage;
        // Compared as a std::string because comparing two char pointers would compare addresses.
        // The answer is worked out once and stored in the callback.
        const bool isWheel = std::string(e.name) == "ButtonLuckyWheel";
        const Ref<DailyLoginPanel> daily = refs.daily;
        UIButton& b = ui.Button(e.name, battle, e.sprite, "", {e.x, -80.f}, {136.f, 128.f}, 20,
                                [isWheel, wheel, gifts, daily] {
                                    // WHEEL ends here even if its panel is gone, so it never falls
                                    // through to the gifts. For GIFTS the conditions are tested
                                    // from left to right: DailyRewards is asked only when the
                                    // daily panel still exists and a GameManager is found, and in
                                    // all other cases the overview opens if it still exists.
                                    if (isWheel) {
                                        if (wheel) wheel->Show(false);
                                        return;
                                    }
                                    // While today's gift waits (closed with its X), GIFTS brings
                                    // back the panel with its claim.
                                    if (daily && Find<GameManager>(*daily) && DailyRewards::IsDailyGiftDue())
                                        daily->Show(false);
                                    else if (gifts)
                                        gifts->Show();
                                },
                                3);
        // Tied to the left edge, x counts from there: the buttons cover 42 to 178 and 192 to 328,
        // with a gap of 14 between them.
        ui.Pin(b, UIBuilder::kLeft);
        ui.Sprite("Icon", b.transform(), e.icon, {0.f, 14.f}, {66.f, 66.f}, 1);
        ui.Label("Caption", b.transform(), e.caption, {0.f, -38.f}, {120.f, 30.f}, 24, Color::White(), 2);
    }
}

// A screenshot shows the screen it names; the daily panel opens only in the game or its own.
bool OpensWhenDue() {
    // For a "spin" or "gifts" screenshot this is false, so no opener is added and the daily panel
    // cannot cover what the picture is of.
    const CommandLine& o = Application::options();
    return o.screenshot.empty() || o.scenario == "daily" || o.scenario == "daily-claimed";
}

}  // namespace

// Each sprite is registered only if its name is still free, so building the panels again does no
// harm and a sprite registered earlier under the same name is kept.
void RegisterDailySprites() {
    if (!SpriteFactory::Has("lucky_wheel")) {
        SpriteRecipe r;
        r.width = r.height = 512;
        r.draw = [](SpriteCanvas& c) {
            // Coordinates are pixels with y down. A rim of 252 around the centre at 256 leaves 4
            // pixels to the image's edge, and the band from 226 to 252 is the frame that carries
            // the bulbs.
            const float cx = 256.f, cy = 256.f, rim = 252.f, face = 226.f;
            c.FillCircle(cx, cy, rim, Paint::Solid(Color::Hex("#6b3a12")));
            c.FillCircle(cx, cy, rim - 6.f, Paint::Vertical(Color::Hex("#ffe07a"), Color::Hex("#d08a1a"), 0.f, 512.f));
            for (int i = 0; i < 8; ++i) {
                // A fan from the centre along 17 points of the arc. Segment 0 runs from -22.5 to
                // 22.5 degrees, so its middle is straight up, under the pointer when the wheel is
                // not turned; segment 1 follows from 22.5 to 67.5.
                std::vector<Vector2> wedge{{cx, cy}};
                for (int k = 0; k <= 16; ++k)
                    wedge.push_back(Clockwise(cx, cy, face, 45.f * float(i) - 22.5f + 45.f * float(k) / 16.f));
                const Color col = Color::Hex(kSegments[i].color);
                const Color dark{col.r * 0.72f, col.g * 0.72f, col.b * 0.72f, 1.f};
                // The shading runs over the height of the whole face, not of each wedge, so upper
                // wedges are lighter than lower ones.
                c.FillPolygon(wedge, Paint::Vertical(col, dark, 40.f, 470.f));
            }
            // Bright inner band and the white dividers.
            c.StrokeCircle(cx, cy, face * 0.62f, 3.f, Paint::Solid(Color(1.f, 1.f, 1.f, 0.25f)));
            // Drawn in a second pass, after all wedges, or the next wedge would paint over half of
            // each line. They lie on the borders, half a segment before each middle.
            for (int i = 0; i < 8; ++i)
                c.StrokePolyline({{cx, cy}, Clockwise(cx, cy, face, 45.f * float(i) - 22.5f)}, 5.f,
                                 Paint::Solid(Color(1.f, 1.f, 1.f, 0.9f)));
            // Comes after the dividers so that it covers their outer ends.
            c.StrokeCircle(cx, cy, face, 5.f, Paint::Solid(Color::Hex("#6b3a12")));
            // Bulbs on the rim.
            for (int i = 0; i < 24; ++i) {
                // The bulbs sit at radius (252 + 226) / 2 + 1 = 240, in the middle of the frame.
                // There are 24 at 15 degrees, and since that is an even number the two colours
                // still alternate where the circle closes.
                Vector2 p = Clockwise(cx, cy, (rim + face) * 0.5f + 1.f, 15.f * float(i));
                c.FillCircle(p.x, p.y, 6.5f, Paint::Solid(i % 2 ? Color::Hex("#fff6c8") : Color::Hex("#ff6a3a")));
            }
        };
        SpriteFactory::Register("lucky_wheel", std::move(r));
    }
    if (!SpriteFactory::Has("wheel_pointer")) {
        SpriteRecipe r;
        r.width = 72;
        r.height = 92;
        r.draw = [](SpriteCanvas& c) {
            // With y down, the point at 88 is the lowest, so the arrow points down at the wheel.
            const std::vector<Vector2> tip{{8.f, 18.f}, {64.f, 18.f}, {36.f, 88.f}};
            c.OutlinePolygon(tip, 5.f, Paint::Solid(Color::Hex("#102040")));
            c.FillPolygon(tip, Paint::Vertical(Color::Hex("#ff6a5a"), Color::Hex("#c81e1e"), 18.f, 88.f));
            // A dark disc of radius 20 under a gold one of 16 gives the knob an outline 4 pixels
            // wide.
            c.FillCircle(36.f, 22.f, 20.f, Paint::Solid(Color::Hex("#102040")));
            c.FillCircle(36.f, 22.f, 16.f, Paint::Vertical(Color::Hex("#fff1a8"), Color::Hex("#f0b020"), 6.f, 38.f));
        };
        SpriteFactory::Register("wheel_pointer", std::move(r));
    }
    if (!SpriteFactory::Has("icon_wheel")) {
        SpriteRecipe r;
        r.width = r.height = 96;
        r.draw = [](SpriteCanvas& c) {
            // The centre is 2 pixels below the middle, so the dark ring spans 6 to 94 of the 96
            // and the white marker fits in at the top, reaching from 2 to 20 over the edge of the
            // face.
            const float cx = 48.f, cy = 50.f, face = 38.f;
            c.FillCircle(cx, cy, face + 6.f, Paint::Solid(Color::Hex("#102040")));
            for (int i = 0; i < 8; ++i) {
                std::vector<Vector2> wedge{{cx, cy}};
                // Eight steps to a wedge are enough at this size; the full face uses sixteen. The
                // colours come from the same table, so the icon matches the wheel.
                for (int k = 0; k <= 8; ++k)
                    wedge.push_back(Clockwise(cx, cy, face, 45.f * float(i) - 22.5f + 45.f * float(k) / 8.f));
                c.FillPolygon(wedge, Paint::Solid(Color::Hex(kSegments[i].color)));
            }
            c.FillCircle(cx, cy, 9.f, Paint::Solid(Color::Hex("#ffd23f")));
            const std::vector<Vector2> tip{{38.f, 2.f}, {58.f, 2.f}, {48.f, 20.f}};
            c.FillPolygon(tip, Paint::Solid(Color::Hex("#ffffff")));
        };
        SpriteFactory::Register("icon_wheel", std::move(r));
    }
}

DailyRefs BuildDailyPanels(World&, Transform& canvas, MenuPanel* menu) {
    // Done before the builders, which refer to these sprites by name.
    RegisterDailySprites();
    UIBuilder ui;
    const Vector2 size = UIBuilder::CanvasSize(canvas);
    DailyRefs refs;
    refs.wheel = &BuildWheel(ui, canvas, size, menu);
    // Needs the finished wheel panel for its SPIN button, so the wheel has to be built first.
    refs.giftPackage = &BuildGiftPackage(ui, canvas, size, *refs.wheel);
    refs.daily = &BuildDaily(ui, canvas, size, menu);
    refs.wheel->gameObject().SetActive(false);
    refs.giftPackage->gameObject().SetActive(false);
    refs.daily->gameObject().SetActive(false);
    // The menu may be null: the panels are still built and returned, but nothing here opens them.
    // The buttons come after the panels because their callbacks copy the references.
    if (menu) {
        BuildBattleButtons(ui, *menu, size, refs);
        // The opener sits on the menu's object and not on the daily panel, which has just been
        // switched off.
        if (OpensWhenDue()) menu->gameObject().AddComponent<DailyLoginOpener>().dailyLoginPanel = refs.daily;
    }
    return refs;
}

// ---------------------------------------------------------------------------------------------
// Screenshots

namespace {

// A throwaway profile, so a screenshot never touches the player's own.
UIScriptedSteps& BuildDailyScenario(World& world, int claims, bool wheelWaits = false) {
    auto& services = platform::Services::Current();
    // Must come before the first SetInt and before the scene is built, or the values below would
    // be written to the real profile. The replacement stays in place after this function returns.
    services.preferences = std::make_unique<platform::MemoryPreferenceStore>();
    services.analytics.reset();
    services.attribution.reset();
    services.social.reset();
    services.preferences->SetInt("Gold", 1250);
    // Counts the gifts already claimed, so 3 makes day 4 the next one.
    services.preferences->SetInt("GetDailyGiftNum", claims);
    services.preferences->SetString("PlayerTreasures", "1,0,0,0");
    if (wheelWaits) {
        // Today's gift claimed, and a spin taken already (the stamp is set to now the first time
        // the wheel is asked).
        services.preferences->SetString("GetDailyGiftDay", Calendar::FormatShortDate(Calendar::TrustedNow()));
        // Both entries go together: with today's claim recorded, the GIFTS button leads to the
        // overview instead of the claim panel.
        services.preferences->SetString("TotalSpinsCount", "2");
    }
    // A fixed seed before the scene is built makes random draws, such as the wheel's result,
    // repeat from one run to the next.
    Random::InitState(7);
    BuildGameScene(world);
    // Returns the script component so that the caller can chain its taps onto it.
    return world.CreateGameObject("DailyScript").AddComponent<UIScriptedSteps>();
}

}  // namespace

void RegisterDailyScenarios() {
    // Three claims with none recorded for today leave the gift due. After the X closes the panel,
    // the GIFTS tap therefore takes the branch that shows the daily panel again, not the overview.
    Scenarios::Register({"daily",
                         "the daily gift over the menu on day 4, closed with its X and brought back by GIFTS: three "
                         "days claimed, today highlighted",
                         [](World& w) { BuildDailyScenario(w, 3).TapAt(10, "ButtonClose").TapAt(20, "ButtonGifts"); },
                         40});
    Scenarios::Register({"daily-claimed", "the battle view just after the daily claim: its toast above every button",
                         [](World& w) { BuildDailyScenario(w, 3).TapAt(10, "ButtonGetDailyGift"); }, 40});
    Scenarios::Register({"gifts",
                         "the gifts overview after day 4's claim: four days ticked, the wheel's button grey while "
                         "it waits",
                         [](World& w) {
                             // Four claims with today's recorded leave no gift due, so the same
                             // tap opens the overview with its ticks.
                             BuildDailyScenario(w, 4, true).TapAt(20, "ButtonGifts");
                         },
                         40});
    // The gift is due here too, but OpensWhenDue is false for this scenario, so the daily panel
    // stays closed and the first tap reaches the battle view's wheel button.
    Scenarios::Register({"spin", "the lucky wheel after a free spin, its prize shown beside it",
                         [](World& w) {
                             // Open the wheel from the battle view, then spin.
                             BuildDailyScenario(w, 0).TapAt(10, "ButtonLuckyWheel").TapAt(30, "ButtonSpin");
                         },
                         // The spin runs at least 3 s and slows down onto its segment.
                         1000});
}

}  // namespace td
