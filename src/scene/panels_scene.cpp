/*
 * Builds the menu, the HUD, the result screen and the pause and quit panels under one canvas,
 * connects them to the match, and registers scenarios that play the scene by scripted input. Each
 * builder creates the objects, stores pointers to the parts in the panel component and binds the
 * buttons to its methods. BuildPanels runs the builders in order, since sprites must be registered
 * before use and the pause panel needs the HUD. WirePanels then lets the match's signals show and
 * hide the panels, while the scenarios tap buttons by object name, so renaming a button breaks its
 * scenario.
 */
#include "scene/panels_scene.h"

#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/particle_system.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "match/game_manager.h"
#include "scene/daily_scene.h"
#include "scene/game_scene.h"
#include "scene/garage_scene.h"
#include "scene/gift_scene.h"
#include "scene/scenes.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_garage_view.h"
#include "ui/menu_gift_view.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_death_links.h"
#include "vehicles/car_health.h"
#include "ui/end_panel.h"
#include "ui/game_panel.h"
#include "ui/menu_panel.h"
#include "ui/pause_panel.h"
#include "ui/press_button.h"
#include "ui/quit_panel.h"
#include "ui/setting_panel.h"
#include "ui/ui_joystick.h"
#include "ui/ui_kill_record.h"
#include "ui/ui_mode_car.h"
#include "ui/ui_rank_item.h"

namespace td {

namespace {

const Color kGold = UIBuilder::Gold();
// Above every other canvas (the settings panel's is 10), the keyboard highlight's included: the
// highlight may ring a button under the toast, and must not draw over its text.
constexpr int kToastSortingOrder = UIFocusNavigator::kHighlightSortingOrder + 1;

// ---------------------------------------------------------------------------------------------
// The menu

MenuPanel& BuildMenu(UIBuilder& b, Transform& canvas, Vector2 size) {
    // The world is needed besides the canvas because the toast's root, made further down, is an
    // object of its own outside this canvas.
    World& world = canvas.gameObject().world();
    const float W = size.x, H = size.y;
    GameObject& root = b.Node("MenuPanel", canvas);
    root.AddComponent<UIWidget>().SetDimensions(W, H);
    MenuPanel& menu = root.AddComponent<MenuPanel>();
    // The menu fills the canvas; its views take the canvas's size and space out with its width.
    b.Fill(root, {0.f, 0.f}, UIAnchor::Relative::Canvas).onApplied = [&menu](Vector2 canvasSize) {
        // The builder's size is the one at creation. This callback passes on the canvas size
        // whenever the anchor reports one, so the views can be laid out for another window shape.
        menu.FitViews(canvasSize);
    };

    // The strip: view i sits at (i − 2) × gap, so moving the strip to point i centres view i.
    GameObject& strip = b.Node("CharacterAnchor", root.transform());
    menu.characterAnchor = &strip.transform();
    // The order of these names is a contract: `views` is indexed with MenuPanel's constants below,
    // and the icons, navigation buttons, highlights and handlers use the same index. Adding or
    // moving a view means changing them all together.
    const char* titles[] = {"Shop", "Garage", "Battle", "Gift", "Settings"};
    const char* icons[] = {"icon_shop", "icon_garage", "icon_battle", "icon_gift", "icon_gear"};
    std::vector<GameObject*> views;
    for (int i = 0; i < 5; ++i) {
        // With five views the middle one, index 2, sits at 0, and the first and last lie two gaps
        // to either side.
        GameObject& view = b.Node(std::string("View_") + titles[i], strip.transform(), {(i - 2) * menu.charGap, 0.f});
        view.AddComponent<UIWidget>().SetDimensions(W, H);
        // The title on a plate of its own: the arena behind the menu never runs into its letters,
        // whatever stands where on any window. Clear of the garage's tabs below it.
        b.Pin(b.Sliced("TitlePlate", view.transform(), "panel_dark", {0.f, -46.f}, {320.f, 70.f}, 3), b.kTop);
        b.Pin(b.Label("Title", view.transform(), titles[i], {0.f, -46.f}, {290.f, 62.f}, 52, Color::White(), 4),
              b.kTop);
        views.push_back(&view);
        // The four views named here get their contents further down, so they skip the placeholder
        // card.
        if (i == MenuPanel::kBattle || i == MenuPanel::kGift || i == MenuPanel::kShop || i == MenuPanel::kGarage) continue;
        // Views still to be furnished show their title over a card with their icon.
        UISprite& card = b.Sliced("Card", view.transform(), "panel_blue", {0.f, 10.f}, {560.f, 360.f}, 0);
        b.Sprite("Icon", card.transform(), icons[i], {0.f, 20.f}, {170.f, 170.f}, 1);
        b.Label("Caption", card.transform(), titles[i], {0.f, -120.f}, {480.f, 60.f}, 44, kGold, 2);
    }
    // Stored in strip order, matching the buttons and highlights that are collected with the
    // navigation bar.
    menu.panelViews = views;

    // The gift view (its reveal goes above the whole menu) and the shop with the same boxes.
    MenuGiftView& gift = BuildGiftView(views[MenuPanel::kGift]->transform(), root.transform(), &menu);
    // The shop is handed the gift view, so the gift view has to be built first.
    BuildShopView(views[MenuPanel::kShop]->transform(), gift);
    menu.giftView = &gift;

    // The garage (its car list is the area that holds swipes back).
    BuildGarageView(world, views[MenuPanel::kGarage]->transform(), menu, size);

    // Battle view.
    Transform& battle = views[MenuPanel::kBattle]->transform();
    MenuBattleView& battleView = battle.gameObject().AddComponent<MenuBattleView>();
    // The view and the menu point at each other: the battle view's buttons reach the menu through
    // `menu`, and the menu reaches the view through `battle`.
    battleView.menu = &menu;
    menu.battle = &battleView;
    {
        // Name plate and level card at the top left.
        UISprite& plate = b.Sliced("NamePlate", battle, "panel_dark", {250.f, -64.f}, {440.f, 84.f}, 1);
        b.Pin(plate, b.kTopLeft);
        // A long name shrinks to end clear of EDIT.
        battleView.playerNameLabel = &b.Label("PlayerName", plate.transform(), "Player", {-54.f, 2.f}, {280.f, 52.f}, 36,
                                        Color::White(), 2, UILabel::Alignment::Left);
        // Measured from the plate's centre, the button covers 108 to 212 and the name label ends
        // at 86, which leaves 22 units between them.
        b.Button("EditName", plate.transform(), "button_orange", "EDIT", {160.f, 0.f}, {104.f, 70.f}, 22,
                 [&battleView] { battleView.ButtonEditNameShow(); }, 2);

        UISprite& levelCard = b.Sliced("LevelCard", battle, "panel_dark", {250.f, -196.f}, {440.f, 160.f}, 1);
        b.Pin(levelCard, b.kTopLeft);
        // "Amateur" is a level title used as a sprite name. It resolves through the aliases made
        // by RegisterPanelSprites, so that must have run before the menu is built.
        battleView.playerLevelSprite = &b.Sprite("LevelBadge", levelCard.transform(), "Amateur", {-150.f, 0.f},
                                           {104.f, 117.f}, 2);
        battleView.playerLevelLabel = &b.Label("LevelTitle", levelCard.transform(), "Amateur", {50.f, 36.f},
                                         {280.f, 50.f}, 38, kGold, 2, UILabel::Alignment::Left);
        UISlider& slider = b.Bar("ExpBar", levelCard.transform(), "bar_fill_green", {50.f, -24.f}, {280.f, 40.f}, 2);
        battleView.playerLevelProgress = &slider;
        battleView.playerLevelProgressLabel =
            &b.Label("Percent", slider.transform(), "0%", {0.f, 1.f}, {200.f, 34.f}, 26, Color::White(), 3);

        // The selected car as its 3D model on a stage, big and centred.
        GameObject& spot = b.Node("BattleModeCar", battle, {0.f, -10.f});
        // The garage gets the same stage just below, which works because BuildGarageView has run
        // by now; built the other way round, `menu.garage` would not be there to receive it.
        battleView.battleModeCar = BuildShowroom(world, spot.transform(), "BattleShowroom");
        // The garage keeps this stage on its selection too.
        if (menu.garage) menu.garage->battleModeCar = battleView.battleModeCar;

        b.Pin(b.Button(
                  "StartButton", battle, "button_green", "START", {-210.f, 200.f}, {340.f, 128.f}, 62,
                  [&battleView] { battleView.ButtonStartGame(); }, 3),
              b.kBottomRight);
    }

    // Navigation bar: one button per view, with its highlight.
    {
        // Along the bottom, its band as wide as the canvas.
        GameObject& bar = b.Group("NavBar", root.transform(), {0.f, 62.f}, 0, {W, 124.f}).gameObject();
        b.Pin(bar, b.kBottom).stretchWidth = true;
        UIAnchor& band =
            b.Pin(b.Sliced("BarBg", bar.transform(), "panel_dark", {0.f, -10.f}, {W + 40.f, 124.f}, 0), b.kCenter);
        band.stretchWidth = true;
        band.inset = {-40.f, 0.f};
        std::vector<UISprite*> highlights;
        for (int i = 0; i < 5; ++i) {
            // The places run from -336 to 336 in steps of 168. A button is 140 wide and its
            // highlight 160, so neighbouring highlights stay 8 units apart.
            const float x = (i - 2) * 168.f;
            highlights.push_back(&b.Sliced(std::string("Highlight_") + titles[i], bar.transform(), "frame_select",
                                           {x, 2.f}, {160.f, 108.f}, 1));
            void (MenuPanel::*handlers[])() = {&MenuPanel::ButtonShop, &MenuPanel::ButtonGarage,
                                                &MenuPanel::ButtonBattle, &MenuPanel::ButtonGift,
                                                &MenuPanel::ButtonSetting};
            // The table is local to one pass of the loop, so the chosen member pointer is copied
            // into the button's lambda; a reference to the table would dangle by the time of a
            // click.
            auto handler = handlers[i];
            UIButton& button = b.Button(std::string("Nav_") + titles[i], bar.transform(),
                                        menu.panelButtonIdleSprite, "", {x, 2.f}, {140.f, 92.f}, 24,
                                        [&menu, handler] { (menu.*handler)(); }, 2);
            // Pushed in index order, so button i, highlight i and view i belong together.
            menu.panelButtons.push_back(&button);
            b.Sprite("Icon", button.transform(), icons[i], {0.f, 10.f}, {52.f, 52.f}, 1);
            b.Label("Caption", button.transform(), titles[i], {0.f, -26.f}, {130.f, 26.f}, 20, Color::White(), 2);
        }
        menu.panelButtonSprites = highlights;
    }

    // The toast: fades in, holds, fades out, then hides itself. It has a canvas of its own, drawn
    // after every other, so no panel, pop-up or button can cover a message.
    {
        GameObject& toastRoot = world.CreateGameObject("Toast Root");
        UIRoot& canvasRoot = toastRoot.AddComponent<UIRoot>();
        // The toast's canvas takes over the main canvas's scaling, so that sizes and offsets mean
        // the same on both. Without a UIRoot on the main canvas it keeps its defaults.
        if (const UIRoot* main = canvas.gameObject().GetComponent<UIRoot>()) {
            canvasRoot.mode = main->mode;
            canvasRoot.virtualHeight = main->virtualHeight;
        }
        canvasRoot.sortingOrder = kToastSortingOrder;
        // A page the browser took and then failed to show is reported here, whichever screen
        // asked for it.
        toastRoot.AddComponent<LinkFailureWatch>().showToast = [menu = Ref<MenuPanel>(menu)](const std::string& text) {
            // The watch sits on the toast's own root, which is not a child of the menu and may
            // outlast it. That is why the menu is held through a Ref and tested before the call.
            if (menu) menu->ShowMenuToast(text);
        };
        GameObject& toast =
            b.Sliced("Toast", toastRoot.transform(), "panel_dark", {0.f, 190.f}, {640.f, 84.f}, 20).gameObject();
        b.Pin(toast, b.kBottom);
        // Short messages sit on one line; a long one (a page address) wraps onto a second.
        menu.toastLabel = &b.Label("Text", toast.transform(), "", {0.f, 2.f}, {604.f, 66.f}, 32, Color::White(), 1);
        menu.toastLabel->multiLine = true;
        TweenAlpha& fade = toast.AddComponent<TweenAlpha>();
        fade.from = 0.f;
        fade.to = 1.f;
        fade.duration = 2.2f;
        // Over 2.2 s the toast fades in for the first 0.22 s, holds until 1.76 s and fades out in
        // the last 0.44 s. The curve returns to 0 at its end, so the toast is already invisible
        // when the finish callback hides it.
        fade.animationCurve = [](float f) { return f < 0.1f ? f / 0.1f : f < 0.8f ? 1.f : 1.f - (f - 0.8f) / 0.2f; };
        fade.SetOnFinished([&menu] { menu.HideMenuToast(); });
        // The menu keeps the whole plate besides the label, so that hiding a message takes its
        // background away too.
        menu.toastObj = &toast;

        // Why progress is not being saved, for as long as the menu shows; on the same canvas.
        // Between the level card and the settings button, clear of the title.
        GameObject& notice =
            b.Sliced("ProfileNotice", toastRoot.transform(), "panel_dark", {215.f, -128.f}, {600.f, 84.f}, 18)
                .gameObject();
        b.Pin(notice, b.kTop);
        menu.profileNoticeLabel =
            &b.Label("Text", notice.transform(), "", {0.f, 1.f}, {570.f, 68.f}, 24, Color(1.f, 0.85f, 0.3f, 1.f), 1);
        menu.profileNoticeLabel->multiLine = true;
        menu.profileNoticeObj = &notice;
        // The notice starts switched off, and the menu has both the object and the label it needs
        // to bring it up with a reason.
        notice.SetActive(false);
    }

    // The edit-name dialog.
    {
        GameObject& dialog = b.Group("EditNamePanel", root.transform(), {0.f, 0.f}, 30).gameObject();
        // The shade fills the canvas instead of the card, so it covers the rest of the menu around
        // the dialog at any window size.
        b.Fill(b.Blocker(dialog.transform(), size, 0.6f, 0).gameObject(), {0.f, 0.f}, UIAnchor::Relative::Canvas);
        GameObject& anchor = b.Group("Anchor", dialog.transform(), {0.f, 0.f}, 1).gameObject();
        b.Pop(anchor, 0.6f, 0.25f);
        b.Sliced("Card", anchor.transform(), "panel_blue", {0.f, 0.f}, {620.f, 340.f}, 0);
        b.Label("Title", anchor.transform(), "Your name", {0.f, 110.f}, {500.f, 60.f}, 44, kGold, 2);
        UISprite& field = b.Sliced("Input", anchor.transform(), "panel", {0.f, 10.f}, {500.f, 78.f}, 2);
        UILabel& text = b.Label("Text", field.transform(), "", {0.f, 0.f}, {460.f, 50.f}, 36, Color::White(), 1);
        text.outline = false;
        UIInput& input = field.gameObject().AddComponent<UIInput>();
        input.label = &text;
        // The name is capped at 16 characters while it is typed; the label it is typed into is 460
        // wide.
        input.characterLimit = 16;
        // Return in the field confirms, as the OK button does.
        input.onSubmit.push_back([&battleView] { battleView.ButtonEditNameClose(); });
        // The battle view reads the name from this input, so Return and OK can share one closing
        // method without passing the text along.
        battleView.editNameInput = &input;
        battleView.editNameMessageLabel = &b.Label("Refused", anchor.transform(), "", {0.f, -48.f}, {560.f, 30.f}, 22,
                                             Color::Hex("#ffb36b"), 2);
        // The line that tells why a name was refused starts hidden, and its place between the
        // field and the buttons is kept free for it.
        battleView.editNameMessageLabel->gameObject().SetActive(false);
        b.Button("Cancel", anchor.transform(), "button_red", "CANCEL", {-125.f, -110.f}, {220.f, 88.f}, 34,
                 [&battleView] { battleView.ButtonEditNameCancel(); }, 2);
        b.Button("Confirm", anchor.transform(), "button_green", "OK", {125.f, -110.f}, {220.f, 88.f}, 44,
                 [&battleView] { battleView.ButtonEditNameClose(); }, 2);
        battleView.editNamePanel = &dialog;
        battleView.editNameAnchor = &anchor;
        // Switched off once the tree below it is complete; `editNamePanel` is the handle for
        // switching it on again.
        dialog.SetActive(false);
    }
    menu.toastObj->SetActive(false);
    // The gift view put the reveal under the menu's root early on, and the navigation bar and the
    // name dialog were added after it. Moving it to the end of the siblings restores its place
    // above them.
    if (GameObject* reveal = gift.rewardResultPanel.get()) reveal->transform().SetAsLastSibling();
    return menu;
}

// ---------------------------------------------------------------------------------------------
// The match HUD

const Prefab* KillRecordPrefab() {
    // The registry serves as the cache: the first call registers the prefab and later calls return
    // the registered one, so building the HUD again does not register a second.
    if (const Prefab* p = Prefabs::Find("UIKillRecord")) return p;
    Prefab p;
    p.name = "UIKillRecord";
    // The recipe runs once for each feed line, so the pointers and the callback below belong to
    // that line's own component. It captures nothing from this function, which has long returned
    // when a line is built.
    p.build = [](GameObject& root) {
        UIBuilder b;
        UIKillRecord& line = root.AddComponent<UIKillRecord>();
        root.AddComponent<UIWidget>().SetDimensions(460.f, 50.f);
        TweenScale& pop = b.Pop(root, 0.4f, 0.25f);
        pop.scalesLaidOutText = true;  // a feed line pops in many times a match
        line.tweenScale = &pop;
        // The slide-out moves the content sideways, so the line keeps its place in the feed.
        GameObject& content = b.Node("Content", root.transform());
        content.AddComponent<UIWidget>();
        TweenPosition& slide = content.AddComponent<TweenPosition>();
        slide.from = kVec3Zero;
        slide.to = Vector3(900.f, 0.f, 0.f);
        slide.duration = 0.35f;
        slide.method = UITweener::Method::EaseIn;
        // The slide is off at first, because a new line should pop in and stay. Once it is
        // enabled, it carries the content 900 units to the right, and OnHideResult runs when it is
        // done.
        slide.SetEnabled(false);
        slide.SetOnFinished([&line] { line.OnHideResult(); });
        line.tweenPosition = &slide;
        b.Sliced("Bg", content.transform(), "panel_dark", {0.f, 0.f}, {460.f, 50.f}, 0);
        // The two names close in on the icon from both sides: the killer's label ends at -20, the
        // victim's starts at 20, and the 34 wide icon reaches 17 each way, which leaves 3 units on
        // either side.
        line.killerLabel = &b.Label("Killer", content.transform(), "", {-115.f, 1.f}, {190.f, 38.f}, 28,
                                    Color::Hex("#ff9a1f"), 2, UILabel::Alignment::Right);
        b.Sprite("Icon", content.transform(), "arrow", {0.f, 0.f}, {34.f, 34.f}, 1, Color::Hex("#f2473f"));
        line.killedLabel = &b.Label("Killed", content.transform(), "", {115.f, 1.f}, {190.f, 38.f}, 28,
                                    Color::White(), 2, UILabel::Alignment::Left);
    };
    return Prefabs::Register(std::move(p));
}

// Builds the HUD's parts and gives GamePanel a handle to each one it changes during a match. The
// numbers and texts set here are first values for the panel to replace. The hint and the
// sudden-death banner are switched off at the end of their blocks, while the other parts are left
// on.
GamePanel& BuildHud(UIBuilder& b, Transform& canvas, Vector2 size) {
    const float W = size.x, H = size.y;
    GameObject& root = b.Node("GamePanel", canvas);
    root.AddComponent<UIWidget>().SetDimensions(W, H);
    b.Fill(root, {0.f, 0.f}, UIAnchor::Relative::Canvas);
    GamePanel& hud = root.AddComponent<GamePanel>();

    // Cars left, top left.
    UISprite& plate = b.Sliced("CarsLeft", root.transform(), "panel_dark", {150.f, -56.f}, {260.f, 84.f}, 1);
    b.Pin(plate, b.kTopLeft);
    b.Sprite("Icon", plate.transform(), "flag", {-90.f, 0.f}, {52.f, 52.f}, 1);
    b.Label("Caption", plate.transform(), "LEFT", {-10.f, 0.f}, {90.f, 34.f}, 26, Color::White(), 2);
    // Kept apart from its "LEFT" caption, so that a new count changes this label alone.
    hud.leftAINumLabel = &b.Label("LeftNum", plate.transform(), "1", {80.f, 2.f}, {90.f, 64.f}, 54, kGold, 2);

    // Kill feed, top centre: the newest line at the anchor's y + 55.
    GameObject& tips = b.Group("TopTipAnchor", root.transform(), {0.f, -110.f}, 5).gameObject();
    b.Pin(tips, b.kTop);
    hud.topTipAnchor = &tips.transform();
    // The panel gets the prefab, not a finished line, since each kill needs a line of its own
    // under `topTipAnchor`.
    hud.killRecordPrefab = KillRecordPrefab();

    // The joystick, shown while the match runs.
    GameObject& stick = b.Group("JoystickUI", root.transform(), {0.f, 0.f}, 3).gameObject();
    // The component sits on the group and the two sprites are its children, so switching off
    // `JoystickUI` removes picture and input together.
    UIJoystick& joy = stick.AddComponent<UIJoystick>();
    joy.baseWidget = &b.Sprite("Base", stick.transform(), "joystick_base", {0.f, 0.f}, {200.f, 200.f}, 0);
    joy.knobWidget = &b.Sprite("Knob", stick.transform(), "joystick_knob", {0.f, 0.f}, {100.f, 100.f}, 1);
    hud.JoystickUI = &stick;

    // The countdown overlay.
    GameObject& loading = b.Group("LoadingObj", root.transform(), {0.f, 0.f}, 10).gameObject();
    UIAnchor& band = b.Pin(
        b.Sprite("Band", loading.transform(), "white", {0.f, 20.f}, {W, 230.f}, 0, Color(0.02f, 0.05f, 0.12f, 0.45f)),
        b.kCenter, UIAnchor::Relative::Canvas);
    // The band is laid out across the whole canvas, so its dark strip reaches both edges of a
    // window wider than the one at creation.
    band.stretchWidth = true;
    b.Label("Ready", loading.transform(), "GET READY", {0.f, 150.f}, {600.f, 56.f}, 40, Color::White(), 1);
    UILabel& num = b.Label("LoadingNum", loading.transform(), "3", {0.f, 10.f}, {520.f, 220.f}, 190, kGold, 2);
    num.outlineColor = Color::Hex("#7a2e00");
    b.Pop(num.gameObject(), 2.2f, 0.35f);
    hud.loadingObj = &loading;
    hud.loadingNumLabel = &num;

    // The first-match hint, under the count; not part of the countdown, as it stays into the fight.
    GameObject& hint = b.Node("FirstMatchHint", root.transform(), {0.f, -212.f});
    // Depth 11 puts the hint over the countdown group, which has 10. It spans -300 to -124
    // vertically and the count's label ends at -100, so they are 24 units apart and can show
    // together.
    hint.AddComponent<UIWidget>().depth = 11;
    b.Sliced("Bg", hint.transform(), "panel_dark", {0.f, 0.f}, {860.f, 176.f}, 0);
    // Left empty because the text is the panel's to fill in; the other three lines are fixed.
    hud.firstMatchHintSteerLabel = &b.Label("Steer", hint.transform(), "", {0.f, 54.f}, {800.f, 40.f}, 30, kGold, 1);
    b.Label("Drive", hint.transform(), "Your car always drives: you only choose where", {0.f, 14.f},
            {800.f, 36.f}, 26, Color::White(), 1);
    b.Label("Gun", hint.transform(), "Your gun aims and fires by itself", {0.f, -24.f}, {800.f, 36.f}, 26,
            Color::White(), 1);
    b.Label("Heal", hint.transform(), "Drive over the first-aid boxes to heal", {0.f, -62.f}, {800.f, 36.f}, 26,
            Color::White(), 1);
    hint.SetActive(false);
    hud.firstMatchHint = &hint;

    // The closing phase's banner, under the kill feed.
    GameObject& banner = b.Group("SuddenDeathBanner", root.transform(), {0.f, -235.f}, 6).gameObject();
    b.Pin(banner, b.kTop);
    b.Sliced("Bg", banner.transform(), "panel_dark", {0.f, 0.f}, {620.f, 96.f}, 0);
    UILabel& sudden = b.Label("Text", banner.transform(), "Sudden death", {0.f, 16.f}, {580.f, 56.f}, 50,
                              Color::Hex("#ff5a3c"), 1);
    sudden.outlineColor = Color::Hex("#3a0800");
    b.Label("Rule", banner.transform(), "No more first-aid boxes, and every hit grows", {0.f, -26.f}, {580.f, 30.f},
            22, Color::White(), 1);
    b.Pop(banner, 1.6f, 0.35f);
    // The banner waits switched off until the panel is told of the closing phase through
    // ShowSuddenDeath.
    banner.SetActive(false);
    hud.suddenDeathBanner = &banner;
    return hud;
}

// ---------------------------------------------------------------------------------------------
// Over the match and the menu: the pause panel and the quit question

// A card over a shade, popping in on real time so it also plays over a frozen match.
GameObject& DialogCard(UIBuilder& b, GameObject& root, Vector2 size, Vector2 card, BasePanel& panel) {
    // The shared frame of the pause and quit panels: a shade over the whole canvas and a popping
    // card, whose anchor is returned for the caller to fill. Depth 60 is above the 30 of the name
    // dialog.
    root.AddComponent<UIWidget>().depth = 60;
    b.Fill(b.Blocker(root.transform(), size, 0.55f, 0).gameObject(), {0.f, 0.f}, UIAnchor::Relative::Canvas);
    GameObject& anchor = b.Group("Anchor", root.transform(), {0.f, 0.f}, 1).gameObject();
    TweenScale& pop = b.Pop(anchor, 0.7f, 0.22f);
    pop.ignoreTimeScale = true;
    // The panel is given the card's tween, so the base class can drive it together with the
    // panel's showing and hiding.
    panel.commonTweens.push_back(&pop);
    b.Sliced("Card", anchor.transform(), "panel_blue", {0.f, 0.f}, card, 0);
    return anchor;
}

// Needs a finished HUD, both for the panel's link to it and because PauseKeys is added to the
// HUD's object. The keys have to live there, as the pause panel itself is hidden for most of the
// time and is what they bring up.
PausePanel& BuildPause(UIBuilder& b, Transform& canvas, Vector2 size, GamePanel& hud) {
    GameObject& root = b.Node("PausePanel", canvas);
    PausePanel& pause = root.AddComponent<PausePanel>();
    pause.gamePanel = &hud;
    GameObject& anchor = DialogCard(b, root, size, {520.f, 500.f}, pause);
    b.Sliced("Header", anchor.transform(), "panel_orange", {0.f, 230.f}, {380.f, 96.f}, 1);
    b.Label("Title", anchor.transform(), "PAUSED", {0.f, 234.f}, {340.f, 70.f}, 56, Color::White(), 3);
    b.Button("ButtonResume", anchor.transform(), "button_green", "RESUME", {0.f, 90.f}, {360.f, 104.f}, 44,
             [&pause] { pause.ButtonResume(); }, 2);
    b.Button("ButtonLeave", anchor.transform(), "button_red", "LEAVE MATCH", {0.f, -30.f}, {360.f, 104.f}, 40,
             [&pause] { pause.ButtonLeaveMatch(); }, 2);
    UIButton& sound = b.Button("ButtonSound", anchor.transform(), "button_gray", "", {0.f, -160.f}, {360.f, 96.f}, 30,
                               [&pause] { pause.ButtonSound(); }, 2);
    // The two icons below are placed on the same spot, so one at a time may show. The panel holds
    // both objects and the label, and can change them together when the sound is switched.
    pause.soundButton = &sound;
    pause.soundOffSprite = &b.Sprite("IconOff", sound.transform(), "icon_sound_off", {-120.f, 6.f}, {60.f, 60.f}, 1)
                                .gameObject();
    pause.soundOnSprite = &b.Sprite("IconOn", sound.transform(), "icon_sound_on", {-120.f, 6.f}, {60.f, 60.f}, 1)
                               .gameObject();
    pause.soundLabel = &b.Label("Label", sound.transform(), "SOUND ON", {36.f, 5.f}, {230.f, 50.f}, 34,
                                Color::White(), 3);
    // The card alone is recorded here, not the panel's root, so hiding it leaves the shade and the
    // question below in place.
    pause.card = &anchor;
    // "Leave the match?" in the card's place (the card hides while it asks).
    GameObject& ask = b.Node("LeaveQuestion", root.transform());
    // The question hangs from the panel's root and not from the card's anchor, otherwise it would
    // vanish with the card.
    ask.AddComponent<UIWidget>().depth = 10;
    b.Fill(b.Blocker(ask.transform(), size, 0.35f, 0).gameObject(), {0.f, 0.f}, UIAnchor::Relative::Canvas);
    GameObject& askCard = b.Group("Anchor", ask.transform(), {0.f, 0.f}, 1).gameObject();
    b.Sliced("Card", askCard.transform(), "panel_blue", {0.f, 0.f}, {600.f, 320.f}, 0);
    b.Label("Title", askCard.transform(), "Leave the match?", {0.f, 60.f}, {540.f, 70.f}, 50, Color::White(), 2);
    b.Button("ButtonLeaveYes", askCard.transform(), "button_red", "YES", {-130.f, -70.f}, {220.f, 96.f}, 44,
             [&pause] { pause.ButtonLeaveYes(); }, 2);
    b.Button("ButtonLeaveNo", askCard.transform(), "button_green", "NO", {130.f, -70.f}, {220.f, 96.f}, 44,
             [&pause] { pause.ButtonLeaveNo(); }, 2);
    // Off until LEAVE MATCH is pressed, so the panel opens on its main card.
    ask.SetActive(false);
    pause.leaveQuestion = &ask;
    // P and pad Start on the HUD.
    hud.gameObject().AddComponent<PauseKeys>().pausePanel = &pause;
    return pause;
}

// Uses the same frame as the pause panel, with a smaller card and two buttons. The menu does not
// know this panel until BuildPanels stores it in `quitPanel`.
QuitPanel& BuildQuit(UIBuilder& b, Transform& canvas, Vector2 size) {
    GameObject& root = b.Node("QuitPanel", canvas);
    QuitPanel& quit = root.AddComponent<QuitPanel>();
    GameObject& anchor = DialogCard(b, root, size, {600.f, 320.f}, quit);
    b.Label("Title", anchor.transform(), "Quit the game?", {0.f, 60.f}, {520.f, 70.f}, 50, Color::White(), 2);
    b.Button("ButtonYes", anchor.transform(), "button_red", "YES", {-130.f, -70.f}, {220.f, 96.f}, 44,
             [&quit] { quit.ButtonYes(); }, 2);
    b.Button("ButtonNo", anchor.transform(), "button_green", "NO", {130.f, -70.f}, {220.f, 96.f}, 44,
             [&quit] { quit.ButtonNo(); }, 2);
    return quit;
}

// ---------------------------------------------------------------------------------------------
// The result screen

EndPanel& BuildResult(UIBuilder& b, Transform& canvas, Vector2 size) {
    // One card with two layouts, podium and single rank. They overlap in the same place, so
    // EndPanel is given both anchors to choose between, while the title, the experience and
    // CONTINUE are on the card itself and serve either.
    GameObject& root = b.Node("EndPanel", canvas);
    root.AddComponent<UIWidget>().SetDimensions(size.x, size.y);
    b.Fill(root, {0.f, 0.f}, UIAnchor::Relative::Canvas);
    EndPanel& end = root.AddComponent<EndPanel>();
    b.Fill(b.Blocker(root.transform(), size, 0.55f, 0).gameObject());

    GameObject& card = b.Group("Card", root.transform(), {0.f, 20.f}, 1).gameObject();
    TweenScale& pop = b.Pop(card, 0.7f, 0.3f);
    end.commonTweens.push_back(&pop);
    b.Sliced("Bg", card.transform(), "panel_blue", {0.f, 0.f}, {820.f, 540.f}, 0);
    b.Sliced("Header", card.transform(), "panel_orange", {0.f, 250.f}, {440.f, 100.f}, 1);
    end.titleLabel = &b.Label("Title", card.transform(), "Success!", {0.f, 254.f}, {400.f, 74.f}, 60, Color::White(), 3);

    // Podium layout.
    GameObject& podium = b.Group("RewardSuccess", card.transform(), {0.f, 0.f}, 2).gameObject();
    for (int slot = 0; slot < 3; ++slot) {
        // The rows stand at 120, 24 and -72. Each is 82 high and the step is 96, which leaves 14
        // units between them.
        GameObject& row = b.Node("Rank" + std::to_string(slot + 1), podium.transform(), {-120.f, 120.f - slot * 96.f});
        UIRankItem& item = row.AddComponent<UIRankItem>();
        item.rankBgSprite = &b.Sliced("Bg", row.transform(), "round_rect", {0.f, 0.f}, {500.f, 82.f}, 0);
        b.Sprite("Medal", row.transform(), slot == 0 ? "badge_gold" : slot == 1 ? "badge_silver" : "badge_bronze",
                 {-205.f, 0.f}, {60.f, 68.f}, 1);
        item.rankIndexLabel = &b.Label("Index", row.transform(), std::to_string(slot + 1), {-205.f, 4.f},
                                       {50.f, 40.f}, 30, Color::White(), 2);
        item.rankPlayerNameLabel = &b.Label("Name", row.transform(), "", {-30.f, 2.f}, {250.f, 48.f}, 34,
                                            Color::White(), 2, UILabel::Alignment::Left);
        // The kill label goes into the array at the same index as its row in `rankItems`; slot 0
        // is first place in both.
        end.rankSuccessKillLabel[size_t(slot)] = &b.Label("Kills", row.transform(), "x0 kills", {175.f, 2.f},
                                                          {130.f, 44.f}, 30, kGold, 2);
        end.rankItems.push_back(&item);
    }
    end.treasureGameIcon = &b.Sprite("Treasure", podium.transform(), "treasure_green", {270.f, 80.f}, {200.f, 175.f}, 2);
    b.Sprite("Coin", podium.transform(), "coin", {215.f, -60.f}, {60.f, 60.f}, 2);
    end.coinGameSuccessLabel = &b.Label("Gold", podium.transform(), "+0", {330.f, -58.f}, {150.f, 60.f}, 50, kGold, 3,
                                        UILabel::Alignment::Left);
    end.rewardSuccessAnchor = &podium;

    // Rank 4 or worse.
    GameObject& fail = b.Group("RewardFail", card.transform(), {0.f, 0.f}, 2).gameObject();
    b.Label("Place", fail.transform(), "RANK", {-150.f, 150.f}, {260.f, 44.f}, 34, Color::White(), 2);
    end.rankFailIndexLabel = &b.Label("Rank", fail.transform(), "10", {-150.f, 60.f}, {260.f, 140.f}, 130, kGold, 2);
    end.rankFailNameLabel = &b.Label("Name", fail.transform(), "", {-150.f, -40.f}, {340.f, 50.f}, 38, Color::White(), 2);
    end.rankFailKillLabel = &b.Label("Kills", fail.transform(), "x0 kills", {-150.f, -95.f}, {300.f, 46.f}, 34, kGold, 2);
    b.Sprite("Coin", fail.transform(), "coin", {130.f, 40.f}, {84.f, 84.f}, 2);
    end.coinGameFailLabel = &b.Label("Gold", fail.transform(), "+0", {250.f, 40.f}, {180.f, 80.f}, 64, kGold, 3,
                                     UILabel::Alignment::Left);
    // This layout has its own name, kill and gold labels, so the panel must fill the set that
    // belongs to the layout it shows.
    end.rewardFailAnchor = &fail;

    // The experience, in both layouts, in the right column under the gold.
    end.expLabel = &b.Label("Experience", card.transform(), "+0 XP", {250.f, -128.f}, {300.f, 50.f}, 38,
                            Color(0.55f, 0.95f, 0.45f, 1.f), 3);

    // The button goes through EndPanel and does not touch the match itself.
    b.Button("ResetButton", card.transform(), "button_green", "CONTINUE", {0.f, -205.f}, {340.f, 104.f}, 46,
             [&end] { end.ButtonReset(); }, 4);

    // Confetti in front of the camera when the match was won.
    if (GameObject* cam = GameObject::FindWithTag("MainCamera")) {
        // As a child of the camera the effect stays 12 units away from it however the camera
        // moves. Without a tagged camera none is made and `rewardSuccessEffect` stays unset.
        GameObject& fx = b.Node("RewardSuccessEffect", cam->transform());
        fx.transform().SetLocalPosition({0.f, 3.f, 12.f});
        fx.transform().SetLocalEulerAngles({-90.f, 0.f, 0.f});
        ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
        // It must not start when it is built, long before a match is won; EndPanel holds the
        // pointer to play it.
        ps.playOnAwake = false;
        ps.loop = false;
        ps.duration = 0.5f;
        ps.rateOverTime = 0.f;
        // With a rate of 0 the bursts are the sole source: 80 and 60 make 140 pieces. The second
        // comes at 0.25 s, inside the 0.5 s duration, and its longest-lived pieces are gone 2.25 s
        // after the start.
        ps.bursts = {{0.f, 80}, {0.25f, 60}};
        ps.startLifetime = {1.2f, 2.f};
        ps.startSpeed = {5.f, 9.f};
        ps.startSize = {0.18f, 0.32f};
        ps.shapeAngle = 50.f;
        ps.gravityModifier = 0.6f;
        ps.startColor = kGold;
        // The alpha falls to 0 over the last 30 percent of a piece's life, so the confetti fades
        // out instead of popping away.
        ps.colorOverLifetime =
            Gradient{{0.f, Color::White()}, {0.7f, Color::Hex("#ff7ac8")}, {1.f, Color(0.4f, 0.8f, 1.f, 0.f)}};
        end.rewardSuccessEffect = &ps;
    }
    return end;
}

}  // namespace

// Registers the sprite names that the panels look up. Both the aliases and the car pictures are
// added on condition that the name is not taken, so sprites registered earlier win, and a repeated
// call does not replace an alias.
void RegisterPanelSprites() {
    RegisterTreasureSprites();
    // Level badges carry the level titles as their names.
    const char* badges[] = {"badge_bronze", "badge_silver", "badge_blue", "badge_gold",
                            "badge_purple", "badge_red",    "badge_gold", "badge_purple"};
    // Paired with the badges by index, so both lists need eight entries in the same order. Two
    // pictures serve twice: gold for Pro and Master, purple for Elite and G.O.A.T.
    const char* titles[] = {"Amateur", "Challenger", "Rookie", "Pro", "Elite", "Star", "Master", "G.O.A.T"};
    for (int i = 0; i < 8; ++i)
        if (!SpriteFactory::Has(titles[i])) SpriteFactory::Alias(titles[i], badges[i]);
    // Car pictures for the showroom, unless thumbnails of the real models are registered.
    if (!SpriteFactory::Has("car_001")) {
        SpriteFactory::AddProvider("car_", [](std::string_view name, SpriteRecipe& out) {
            static const char* paints[] = {"#f2473f", "#2f8cff", "#4cc92c", "#ff9a1f", "#a05cff",
                                           "#ffd21f", "#22c7e0", "#ff5fa8", "#7d8799"};
            int id = 0;
            // Reads the digits after the four letters of the prefix: "car_004" becomes 4 and takes
            // the fourth paint. Any other character turns the name down.
            for (char c : name.substr(4)) {
                if (c < '0' || c > '9') return false;
                id = id * 10 + (c - '0');
            }
            // There are nine paints, so "car_010" is refused. A bare "car_" is refused as well,
            // since it leaves the id at 0.
            if (id < 1 || id > 9) return false;
            const Color body = Color::Hex(paints[id - 1]);
            out.width = 220;
            out.height = 150;
            // The drawing runs later than this call, so the colour and the id are captured by
            // value.
            out.draw = [body, id](SpriteCanvas& c) {
                const Color dark{body.r * 0.5f, body.g * 0.5f, body.b * 0.5f, 1.f};
                const Color tyre = Color::Hex("#1b2233");
                // The remainder gives three body heights: 3 gives 0, 4 gives 4 and 5 gives 8. Rows
                // count downwards, so subtracting the lift raises the body's top edge while its
                // lower edge and the wheels stay put.
                const float lift = float(id % 3) * 4.f;
                // Side view: wheels, body with a rim, cabin with windows, a turret on the roof.
                c.FillRoundRect(14, 62 - lift, 206, 122, 22, Paint::Solid(dark));
                c.FillRoundRect(18, 66 - lift, 202, 116, 18, Paint::Vertical(body, dark, 66, 118));
                c.FillRoundRect(24, 70 - lift, 196, 84 - lift, 6, Paint::Solid({1, 1, 1, 0.3f}));
                c.FillRoundRect(62, 30 - lift, 160, 74 - lift, 16, Paint::Solid(dark));
                c.FillRoundRect(72, 38 - lift, 150, 70 - lift, 10,
                                Paint::Vertical(Color::Hex("#bfe8ff"), Color::Hex("#5aa6d8"), 38, 70));
                c.FillRoundRect(104, 12 - lift, 146, 34 - lift, 6, Paint::Solid(Color::Hex("#3a4458")));
                c.FillRoundRect(140, 18 - lift, 196, 26 - lift, 3, Paint::Solid(Color::Hex("#3a4458")));
                // The wheels come last so that they cover the lower edge of the body. With a
                // radius of 25 around row 118 they end at 143, inside the picture's 150.
                for (float x : {56.f, 164.f}) {
                    c.FillCircle(x, 118, 25, Paint::Solid(tyre));
                    c.FillCircle(x, 118, 11, Paint::Solid(Color::Hex("#c9d2e0")));
                }
            };
            return true;
        });
    }
}

// Creates the whole set once for a canvas and returns the pointers that WirePanels needs. The menu
// is the one main panel left showing.
PanelRefs BuildPanels(World& world, Transform& canvas) {
    RegisterPanelSprites();
    UIBuilder b;
    const Vector2 size = UIBuilder::CanvasSize(canvas);
    PanelRefs refs;
    // The HUD and the result screen go onto the canvas before the menu, and the daily panels after
    // it, as those have to lie above it.
    refs.game = &BuildHud(b, canvas, size);
    refs.end = &BuildResult(b, canvas, size);
    refs.menu = &BuildMenu(b, canvas, size);
    // The daily gift, the gifts pop-up and the lucky wheel, above the menu.
    BuildDailyPanels(world, canvas, refs.menu);
    // Takes the HUD made above, so it cannot move before it.
    refs.pause = &BuildPause(b, canvas, size, *refs.game);
    refs.quit = &BuildQuit(b, canvas, size);
    // The quit panel is built after the menu, so the link is filled in here and not in BuildMenu.
    refs.menu->quitPanel = refs.quit;
    // The HUD and the result screen have woken (the HUD takes the kill feed); all start hidden.
    refs.game->Hide(true);
    refs.end->Hide(true);
    refs.pause->Hide(true);
    refs.quit->Hide(true);
    return refs;
}

// Stores the panels in the manager and connects them to the match's signals. Call it once for a
// manager, as each call connects another set of handlers. The handlers hold Refs and test them, so
// a signal that arrives after a panel is destroyed passes it by.
void WirePanels(GameManager& gm, const PanelRefs& panels) {
    gm.menuPanel = panels.menu;
    gm.gamePanel = panels.game;
    gm.endPanel = panels.end;
    // The screens follow the match: the HUD with its countdown as a match begins, the result
    // screen in its place when the result is due, the menu once the match is cleared away.
    const Ref<GamePanel> hud = panels.game;
    const Ref<EndPanel> result = panels.end;
    const Ref<MenuPanel> menu = panels.menu;
    gm.match.onMatchStarting.Connect([hud, menu] {
        if (menu) menu->Hide(false);
        if (hud) hud->Show(false);
    });
    gm.match.onCountdown.Connect([hud](int step) {
        if (hud) hud->ShowCountdown(step);
    });
    gm.match.onMatchRunning.Connect([hud] {
        if (hud) hud->OnMatchRunning();
    });
    // Held as a Ref like the panels, because the result handler below reads the settlement when
    // the match ends, well after this function has returned.
    const Ref<GameManager> match = &gm;
    // Connected after the opponents take the arena, so the count is the match's own.
    gm.match.onMatchStarted.Connect([hud] {
        if (hud) hud->ShowCarsLeft();
    });
    gm.match.onSuddenDeath.Connect([hud] {
        if (hud) hud->ShowSuddenDeath();
    });
    // The flag that comes with the signal is not used: the result screen is filled from the
    // manager's settlement, which must be complete before this signal is raised.
    gm.match.onMatchOver.Connect([hud, result, match](bool) {
        if (hud) hud->Hide(false);
        if (result && match) result->Show(match->settlement());
    });
    gm.match.onResetStarting.Connect([result] {
        if (result) result->Hide(false);
    });
    // The menu returns on the reset's completion and not on its start, when the result screen
    // goes, so it does not appear over an arena that is still being cleared.
    gm.match.onMatchReset.Connect([menu] {
        if (menu) menu->Show(false);
    });
}

// ---------------------------------------------------------------------------------------------
// Screenshot scenarios: the real game scene, driven by taps on the real buttons.

namespace {

// Builds the scene and returns a script to hang taps and key presses on. A set `menuPanel` shows
// that the scene has wired its panels already, so they are built here just when it is missing; a
// second set would duplicate the button names that the scripts tap.
UIScriptedSteps& BuildScenarioGame(World& world) {
    BuildGameScene(world);
    GameObject* managerGo = GameObject::Find("GameManager");
    GameManager* gm = managerGo ? managerGo->GetComponent<GameManager>() : nullptr;
    if (gm && !gm->menuPanel) {
        GameObject* canvas = GameObject::Find("UI Root");
        if (canvas) WirePanels(*gm, BuildPanels(world, canvas->transform()));
    }
    return world.CreateGameObject("ScenarioScript").AddComponent<UIScriptedSteps>();
}

constexpr int kStartTap = 10;
// 276 frames at 60 a second. After a tap at frame 10 the fight is reckoned to begin at frame 286,
// and the later steps are counted from there.
constexpr int kCountdownFrames = 276;  // 4.6 s

}  // namespace

void RegisterPanelScenarios() {
    RegisterGiftScenarios();
    RegisterGarageScenarios();
    RegisterDailyScenarios();
    Scenarios::Register({"menu", "the main menu on its battle view: title, badge, experience, car, start button",
                         [](World& w) { BuildScenarioGame(w); }, 40});
    // The key goes down at frame 20 and up at 22, so the press lasts long enough to be seen and 18
    // frames remain for the highlight to appear.
    Scenarios::Register({"menu-focus", "the battle view played by keyboard: a key press puts the highlight on START",
                         [](World& w) {
                             BuildScenarioGame(w)
                                 .At(20, [] { Input::InjectKey(SDL_SCANCODE_DOWN, true); })
                                 .At(22, [] { Input::InjectKey(SDL_SCANCODE_DOWN, false); });
                         },
                         40});
    // The entry ends 40 frames after the tap, which gives the dialog's pop of 0.25 s, or 15
    // frames, time to finish.
    Scenarios::Register({"name", "EDIT on the battle view: the name dialog, the name in use selected",
                         [](World& w) { BuildScenarioGame(w).TapAt(kStartTap, "EditName"); }, kStartTap + 40});
    Scenarios::Register({"pause", "a running match paused with P: the pause panel over the frozen match",
                         [](World& w) {
                             // Frame 526, four seconds into the fight. The key is released two
                             // frames later, and the entry ends at 566 with the panel fully open.
                             const int at = kStartTap + kCountdownFrames + 240;
                             BuildScenarioGame(w)
                                 .TapAt(kStartTap, "StartButton")
                                 .At(at, [] { Input::InjectKey(SDL_SCANCODE_P, true); })
                                 .At(at + 2, [] { Input::InjectKey(SDL_SCANCODE_P, false); });
                         },
                         kStartTap + kCountdownFrames + 240 + 40});
    Scenarios::Register({"pause-leave", "LEAVE MATCH pressed on the pause panel: the question, NO first",
                         [](World& w) {
                             // Starts like the pause scenario. The tap on LEAVE MATCH waits 30
                             // frames, until frame 556, because the button has to be there before
                             // it can be tapped.
                             const int at = kStartTap + kCountdownFrames + 240;
                             BuildScenarioGame(w)
                                 .TapAt(kStartTap, "StartButton")
                                 .At(at, [] { Input::InjectKey(SDL_SCANCODE_P, true); })
                                 .At(at + 2, [] { Input::InjectKey(SDL_SCANCODE_P, false); })
                                 .TapAt(at + 30, "ButtonLeave");
                         },
                         kStartTap + kCountdownFrames + 240 + 70});
    // Ends at frame 110, well inside the countdown that runs until about 286.
    Scenarios::Register({"countdown", "the match countdown after a tap on the start button",
                         [](World& w) { BuildScenarioGame(w).TapAt(kStartTap, "StartButton"); }, kStartTap + 100});
    Scenarios::Register({"match", "a match in progress: cars left, kill feed, joystick",
                         [](World& w) { BuildScenarioGame(w).TapAt(kStartTap, "StartButton"); },
                         kStartTap + kCountdownFrames + 420});
    Scenarios::Register({"sudden-death", "a match turning to sudden death: its banner under the kill feed",
                         [](World& w) {
                             // The script is also what Find starts from inside the step. The
                             // lambda keeps a pointer to it, which is valid while the step runs,
                             // as the script is the one running it.
                             UIScriptedSteps& script = BuildScenarioGame(w);
                             script.TapAt(kStartTap, "StartButton");
                             // The closing phase brought forward: the match has barely begun.
                             script.At(kStartTap + kCountdownFrames + 60, [steps = &script] {
                                 // BeginSuddenDeath is called directly instead of waiting for the
                                 // match to get there. It happens at frame 346, and 30 more frames
                                 // let the banner pop in.
                                 if (GameManager* gm = Find<GameManager>(*steps)) gm->BeginSuddenDeath();
                             });
                         },
                         kStartTap + kCountdownFrames + 90});
    // The match is cut short at frame 346 with an outcome set by hand, so the picture does not
    // depend on how the fight goes.
    Scenarios::Register({"result", "the result screen of a won match with four kills",
                         [](World& w) {
                             UIScriptedSteps& script = BuildScenarioGame(w);
                             script.TapAt(kStartTap, "StartButton");
                             // The scripted outcome: the player outlived every opponent with four kills.
                             script.At(kStartTap + kCountdownFrames + 60, [steps = &script] {
                                 GameManager* gm = Find<GameManager>(*steps);
                                 if (!gm) return;
                                 // The kills are added one by one through the match's own counter,
                                 // so they reach the settlement the way real ones do.
                                 for (int i = 0; i < 4; ++i) gm->match.GameCarAddKillNumByID(kPlayerGameId);
                                 if (OpponentRoster* roster = Find<OpponentRoster>(*steps)) {
                                     // The podium needs two cars besides the player. Ids are added
                                     // until there are two, and only for cars that are in this
                                     // match, so cars already ranked are kept.
                                     auto& ids = roster->RankIds();
                                     for (const char* id : {"007", "004"})
                                         if (ids.size() < 2 && gm->match.GetGameCarDataByID(id)) ids.push_back(id);
                                 }
                                 // The rank has to be set before GamePreOver ends the match, or
                                 // the result would be worked out without it.
                                 gm->match.playerInGameRank = 1;
                                 gm->GamePreOver(true);
                             });
                         },
                         kStartTap + kCountdownFrames + 60 + 48 + 40});
    // After a desert match with wrecks, CONTINUE on the result screen: the menu as it stands then.
    constexpr int kFight = kStartTap + kCountdownFrames;
    // With the fight at frame 286, the wrecks fall at 346, the match ends at 406, CONTINUE is
    // tapped at 546 and the entry ends at 606. The gap before the tap leaves time for the result
    // screen to come up.
    Scenarios::Register({"menu-after-match",
                         "the battle view after a desert match with three wrecks and CONTINUE on its result",
                         [](World& w) {
                             UIScriptedSteps& script = BuildScenarioGame(w);
                             // Set before the tap on START, so the arena is already fixed when the
                             // match begins.
                             if (GameManager* gm = w.GetService<GameManager>()) gm->fixedGameStyle = E_GameStyle::StyleDesert;
                             script.TapAt(kStartTap, "StartButton");
                             script.At(kFight + 60, [steps = &script] {
                                 OpponentRoster* roster = Find<OpponentRoster>(*steps);
                                 // Each pass takes the car at index 0, not at i: a wrecked car is
                                 // expected to leave the alive list, and counting up would then
                                 // skip cars. The count is tested every time, so fewer than three
                                 // opponents do no harm.
                                 for (int i = 0; roster && i < 3 && roster->AliveCount() > 0; ++i)
                                     if (CarController* car = roster->AliveCar(0))
                                         if (auto* health = car->GetComponent<CarHealth>())
                                             health->Hurt(1e6f, static_cast<CarController*>(nullptr));
                             });
                             script.At(kFight + 120, [steps = &script] {
                                 if (GameManager* gm = Find<GameManager>(*steps)) {
                                     // Rank 5 is outside the podium, so the result comes up in its
                                     // single-rank layout.
                                     gm->match.playerInGameRank = 5;
                                     gm->GamePreOver(false);
                                 }
                             });
                             // Going through the real button runs the same reset as in a game, so
                             // the menu shows what that reset leaves behind.
                             script.TapAt(kFight + 260, "ResetButton");
                         },
                         kFight + 260 + 60});
}

}  // namespace td
