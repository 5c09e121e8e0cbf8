// Every panel and menu view laid out on the window shapes people have: for each screen a player
// can see (the gold counter with its coin on the canvas, as in the game), every button lies
// wholly inside the window, no two buttons overlap, no label's text overflows its box or the
// window or lies over a button it is not part of, and no neighbouring menu view shows. The
// garage reads at every size and uses a standing window's height.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "progress/data_manager.h"
#include "scene/car_templates.h"
#include "scene/game_scene.h"
#include "scene/gun_templates.h"
#include "scene/panels_scene.h"
#include "scene/services_scene.h"
#include "scene/setting_scene.h"
#include "support/fake_clock.h"
#include "support/headless_world.h"
#include "ui/daily_login_panel.h"
#include "ui/end_panel.h"
#include "ui/game_panel.h"
#include "ui/gift_package_panel.h"
#include "ui/lucky_wheel_panel.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_panel.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_garage_view.h"
#include "ui/pause_panel.h"
#include "ui/option_rows.h"
#include "ui/quit_panel.h"
#include "ui/setting_panel.h"
#include "ui/garage_item.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Each window size is one run of the test: it goes to Screens, which builds a headless world with
// the game's panels on one canvas, and the test then drives that world through the same button
// methods a player's press would reach. After each step Check lays the canvas out and measures the
// nodes UISystem returns, in screen pixels. The screens share one world for the whole run, so
// every step has to leave the panels as the next one needs them.
struct WindowSize {
    const char* name;
    int w, h;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowSize. Without it a failure would print the parameter as raw bytes.
void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.name; }

// Climbs from the object towards the canvas and puts each parent's name in front. The walk stops
// below the object that carries UIRoot, so the canvas name is left out and a direct child of the
// canvas gives just its own name.
std::string PathOf(const Transform& t) {
    std::string path = t.gameObject().name();
    for (const Transform* p = t.parent(); p && !p->gameObject().GetComponent<UIRoot>(); p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}

// Strict: a transform is not its own ancestor, so callers that also mean the object itself compare
// the addresses as well.
bool IsAncestor(const Transform& a, const Transform& b) {
    for (const Transform* p = b.parent(); p; p = p->parent())
        if (p == &a) return true;
    return false;
}

// Maps a rect in the widget's local units to the upright box round its four screen corners. All
// four are needed because a turned or mirrored node can put any of them outermost. A clipped
// node's box is then cut to its clip, so the result is the part that can be seen.
UIRect ScreenRect(const UINode& n, const UIRect& local) {
    const Vector2 c[4] = {n.ToScreen({local.x, local.y}), n.ToScreen({local.xMax(), local.y}),
                          n.ToScreen({local.x, local.yMax()}), n.ToScreen({local.xMax(), local.yMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    UIRect r = UIRect::MinMax(x0, y0, x1, y1);
    return n.clipped ? r.Intersect(n.clip) : r;
}

// A negative side counts as zero. Without the clamps two negative sides would multiply to a
// positive area, and rects that do not meet could pass for overlapping.
float Area(const UIRect& r) { return std::max(r.width, 0.f) * std::max(r.height, 0.f); }

// The game's screens on one canvas, as the game scene builds them (without the arenas).
struct Screens {
    // Declared first so that it is built before, and destroyed after, the members below. The raw
    // pointers refer to objects in its world and own nothing.
    HeadlessWorld hw;
    GameManager* gm = nullptr;
    PanelRefs p;
    SettingPanel* settings = nullptr;
    DailyLoginPanel* daily = nullptr;
    GiftPackagePanel* gifts = nullptr;
    LuckyWheelPanel* wheel = nullptr;
    UISystem* ui = nullptr;
    Vector2 screen;

    // The window size, clock and prefs are set before BuildScene, so whatever the panels read
    // while they are built or wake already has these values.
    explicit Screens(const WindowSize& size) : screen(float(size.w), float(size.h)) {
        AudioEngine::UseRecording();
        UIScreen::SetSize(size.w, size.h);
        auto clock = std::make_unique<testing::FakeClock>();
        // A fixed time keeps anything that depends on the clock the same from one run to the next.
        clock->now = std::chrono::system_clock::from_time_t(1'800'000'000);
        platform::Services::Current().clock = std::move(clock);
        hw.prefs().SetInt("Gold", 5000);
        hw.prefs().SetString("PlayerTreasures", "1,3,0,2");
        // Three days of this week's gifts claimed, so the gifts overview ticks them.
        hw.prefs().SetInt("GetDailyGiftNum", 3);
        hw.BuildScene([&](World& w) {
            // The catalogue's cars and guns, so the garage's grids hold their items.
            RegisterWeaponTemplates();
            RegisterCarTemplates();
            BuildServices(w);
            GameObject& canvas = w.CreateGameObject("UI Root");
            canvas.AddComponent<UIRoot>();
            BuildGoldCounter(w, canvas.transform());
            p = BuildPanels(w, canvas.transform());
            gm = &w.CreateGameObject("GameManager").AddComponent<GameManager>();
            WirePanels(*gm, p);
            // Needs the menu, so it comes after BuildPanels has filled `p`.
            settings = &BuildSettings(w, canvas.transform(), *p.menu);
        });
        // These three may come back null; the test asserts each one before using it.
        daily = hw.world().FindObjectOfType<DailyLoginPanel>(true);
        gifts = hw.world().FindObjectOfType<GiftPackagePanel>(true);
        wheel = hw.world().FindObjectOfType<LuckyWheelPanel>(true);
        ui = &UISystem::Get(hw.world());
        hw.StepFrames(2);
        // A daily gift panel left open would lie over the battle view, which is the first screen
        // checked.
        if (daily && daily->gameObject().activeSelf()) daily->ButtonClose();
        hw.StepFrames(2);
    }

    // Presses the menu button for a view index and steps until the menu has arrived there. The
    // case numbers have to agree with MenuPanel's view constants and with indexSelect, which the
    // wait below compares with `view`.
    void GoToView(int view) {
        MenuPanel& m = *p.menu;
        switch (view) {
            case 0: m.ButtonShop(); break;
            case 1: m.ButtonGarage(); break;
            case 2: m.ButtonBattle(); break;
            case 3: m.ButtonGift(); break;
            default: m.ButtonSetting(); break;
        }
        // Waits for waitInput as well as the index: Check looks for stray neighbouring views only
        // while waitInput is set, so stopping earlier would skip that part.
        hw.StepUntil([&] { return m.waitInput && m.indexSelect == view; }, 600);
        hw.StepFrames(2);
    }

    // Checks what shows now; `screenName` names it in failures.
    void Check(const std::string& screenName) {
        SCOPED_TRACE(screenName);
        ui->Layout();
        const std::vector<UINode> nodes = ui->nodes();  // hit tests below lay out again
        const UIRect window{0.f, 0.f, screen.x, screen.y};
        // Half a pixel of tolerance, so that rounding in the layout does not count as leaving the
        // window.
        const float slack = 0.5f;
        auto inside = [&](const UIRect& r) {
            return r.x >= -slack && r.y >= -slack && r.xMax() <= screen.x + slack && r.yMax() <= screen.y + slack;
        };
        // Shown: drawn, not clipped away, and not under a shade that takes the pointer above it.
        auto shown = [&](size_t i, const UIRect& r) {
            const UINode& n = nodes[i];
            // Drops nodes that belong to the world rather than the canvas, nodes that are all but
            // transparent, and those with less than one square pixel left after clipping.
            if (n.world || n.alpha <= 0.01f || Area(r) < 1.f) return false;
            // The menu's other views wait off screen (checked below).
            for (size_t v = 0; v < p.menu->panelViews.size(); ++v)
                if (int(v) != p.menu->indexSelect &&
                    IsAncestor(p.menu->panelViews[v]->transform(), n.widget->transform()))
                    return false;
            // Nodes come in drawing order, so only later ones can cover this one. Buttons are
            // passed over as covers: a button hidden by another must still be reported as an
            // overlap instead of vanishing from the check. The node's own ancestors are passed
            // over too.
            for (size_t j = i + 1; j < nodes.size(); ++j) {
                const UINode& o = nodes[j];
                if (o.world || o.alpha <= 0.01f || !o.widget->raycastTarget) continue;
                if (o.widget->gameObject().GetComponent<UIButton>()) continue;
                if (IsAncestor(o.widget->transform(), n.widget->transform())) continue;
                const UIRect cover = ScreenRect(o, o.widget->localRect());
                // One shade has to cover practically the whole rect by itself. A 200 by 50 button
                // has an area of 10000 and counts as hidden only from 9999 upwards; a half-covered
                // one stays in the checks.
                if (Area(cover.Intersect(r)) >= Area(r) - 1.f) return false;
            }
            return true;
        };

        // `node` points into the `nodes` copy above, which must not change while these are in use.
        // Because that vector is in drawing order, comparing two node addresses tells which is
        // drawn later, and the label check below relies on that.
        struct Shown {
            const UINode* node;
            UIRect rect;
        };
        std::vector<Shown> buttons;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const UINode& n = nodes[i];
            UIButton* b = n.widget->gameObject().GetComponent<UIButton>();
            // Disabled or inactive buttons cannot be pressed, so they are not held to the rules
            // for buttons.
            if (!b || !b->isActiveAndEnabled()) continue;
            if (n.widget->gameObject().GetComponent<UIWidget>() != n.widget) continue;  // one node per object
            const UIRect r = ScreenRect(n, n.widget->localRect());
            if (!shown(i, r)) continue;
            // A button half out of its scroll view is still wholly inside the window.
            const UIRect whole = ScreenRect(UINode{n.widget, n.root, n.toScreen}, n.widget->localRect());
            // A clipped button is judged by its visible part, since its list may scroll the rest
            // away. Any other button is judged by its whole rect.
            EXPECT_TRUE(inside(n.clipped ? r : whole))
                << "button " << PathOf(n.widget->transform()) << " leaves the window: " << whole.x << "," << whole.y
                << " " << whole.width << "x" << whole.height;
            buttons.push_back({&n, r});
        }
        // Starting at i + 1 takes each pair once. The rects are already clipped, so a button
        // scrolled out of its list does not clash with one lying beyond the list's edge.
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const Transform& a = buttons[i].node->widget->transform();
                const Transform& b = buttons[j].node->widget->transform();
                if (IsAncestor(a, b) || IsAncestor(b, a)) continue;  // a button on a card that clicks
                // Less than one square pixel is allowed, so buttons that share an edge pass.
                EXPECT_LT(Area(buttons[i].rect.Intersect(buttons[j].rect)), 1.f)
                    << "buttons overlap: " << PathOf(a) << " and " << PathOf(b);
            }

        for (size_t i = 0; i < nodes.size(); ++i) {
            const UINode& n = nodes[i];
            auto* label = dynamic_cast<UILabel*>(n.widget);
            if (!label || label->text.empty()) continue;
            // The text's own rect is worked out from its printed size, because a box is often
            // wider than its words. With a box at x 10, 200 wide, and 120 of text, the text starts
            // at 10 if left-aligned, 50 if centred and 90 if right-aligned. Vertically it is
            // centred in every case.
            const UIRect box = label->localRect();
            const Vector2 printed = label->printedSize();
            float x0 = box.x;
            if (label->alignment == UILabel::Alignment::Center) x0 = box.x + (box.width - printed.x) * 0.5f;
            if (label->alignment == UILabel::Alignment::Right) x0 = box.xMax() - printed.x;
            const UIRect text{x0, box.y + (box.height - printed.y) * 0.5f, printed.x, printed.y};
            const UIRect r = ScreenRect(n, text);
            if (!shown(i, r)) continue;
            // Both sides are in the label's local units, so this finds text too big for its box
            // whatever the canvas scale.
            EXPECT_LE(printed.x, box.width + 0.5f)
                << "\"" << label->text << "\" overflows " << PathOf(label->transform());
            EXPECT_LE(printed.y, box.height + 0.5f)
                << "\"" << label->text << "\" overflows " << PathOf(label->transform());
            EXPECT_TRUE(inside(r)) << "\"" << label->text << "\" is cut by the window at "
                                   << PathOf(label->transform());
            // Nor does it lie over a button it does not belong to.
            for (const Shown& button : buttons) {
                const Transform& bt = button.node->widget->transform();
                // A label on the button's own object or anywhere beneath it is that button's
                // caption and is meant to lie on it.
                if (IsAncestor(bt, label->transform()) || &bt == &label->transform()) continue;
                if (button.node > &nodes[i]) continue;  // drawn above the text: buttons overlap is checked
                EXPECT_LT(Area(r.Intersect(button.rect)), 1.f)
                    << "\"" << label->text << "\" (" << PathOf(label->transform()) << ") lies over " << PathOf(bt);
            }
        }

        // Each view's title stands wholly on its own plate, so the arena behind never meets it.
        if (p.menu->gameObject().activeInHierarchy())
            for (GameObject* view : p.menu->panelViews) {
                // Every view has to have direct children with exactly these two names; renaming
                // either one stops the check at the assertion below.
                const Transform* title = view->transform().Find("Title");
                const Transform* plate = view->transform().Find("TitlePlate");
                ASSERT_TRUE(title && plate) << view->name();
                const UINode* titleNode = nullptr;
                const UINode* plateNode = nullptr;
                for (const UINode& n : nodes) {
                    if (&n.widget->transform() == title) titleNode = &n;
                    if (&n.widget->transform() == plate) plateNode = &n;
                }
                if (!titleNode || !plateNode) continue;  // not drawn now
                // The cast is unchecked, so the widget on a view's Title object has to be a
                // UILabel.
                auto* label = static_cast<UILabel*>(titleNode->widget);
                const UIRect box = label->localRect();
                const Vector2 printed = label->printedSize();
                // Takes the title as centred both ways, which is how the label loop places centred
                // text.
                const UIRect text = ScreenRect(*titleNode, {box.x + (box.width - printed.x) * 0.5f,
                                                            box.y + (box.height - printed.y) * 0.5f, printed.x, printed.y});
                const UIRect on = ScreenRect(*plateNode, plateNode->widget->localRect());
                // The overlap has to equal the text's area to within one square pixel, so the
                // plate must reach past the text on all sides.
                EXPECT_GE(Area(text.Intersect(on)), Area(text) - 1.f) << "the " << view->name() << " title leaves its plate";
            }

        // The menu's other views stay off screen.
        if (p.menu->gameObject().activeInHierarchy() && p.menu->waitInput)
            for (size_t v = 0; v < p.menu->panelViews.size(); ++v) {
                if (int(v) == p.menu->indexSelect) continue;
                // The view's own widget stands for the extent of the whole view.
                const UIWidget* w = p.menu->panelViews[v]->GetComponent<UIWidget>();
                for (const UINode& n : nodes) {
                    if (n.widget != w) continue;
                    // The width alone decides, as the views lie side by side: a neighbour showing
                    // even a narrow strip at the window's edge has a width of one pixel or more.
                    EXPECT_LT(ScreenRect(n, w->localRect()).Intersect(window).width, 1.f)
                        << "the " << p.menu->panelViews[v]->name() << " view shows beside the current one";
                }
            }
    }

    // The garage's print is read at arm's length on every window (no text under 14 pixels), and
    // a standing window gives the grid its height: every item of the open tab shows whole,
    // without scrolling.
    void CheckGarage(const std::string& screenName, bool cars) {
        SCOPED_TRACE(screenName);
        ui->Layout();
        const std::vector<UINode> nodes = ui->nodes();
        // Limits the size rule to the garage; labels elsewhere on the canvas are not measured
        // here.
        const Transform* garage = p.menu->panelViews[MenuPanel::kGarage]->transform().Find("GarageView");
        ASSERT_NE(garage, nullptr);
        int labels = 0;
        for (const UINode& n : nodes) {
            auto* label = dynamic_cast<UILabel*>(n.widget);
            if (!label || label->text.empty() || n.alpha <= 0.01f || !IsAncestor(*garage, label->transform())) continue;
            const UIRect r = ScreenRect(n, label->localRect());
            if (Area(r) < 1.f) continue;  // scrolled out of its list
            ++labels;
            // Font size in canvas units times pixels per unit gives the size on screen. A size of
            // 20 comes to 15 pixels at a scale of 0.75 and passes, but to 13 at 0.65 and fails.
            EXPECT_GE(label->printedFontSize() * n.pixelsPerUnit, 14.f)
                << "\"" << label->text << "\" at " << PathOf(label->transform()) << " is too small to read";
        }
        // Keeps the loop from passing because it found next to nothing to measure, for instance
        // with the garage closed.
        EXPECT_GT(labels, 10);
        // Lying and square windows may scroll their grids, so only a window taller than it is wide
        // goes on to the items.
        if (screen.y <= screen.x) return;
        std::vector<const UIWidget*> items;
        // Must match the tab that is open, as the other tab's items are not the ones on show.
        if (cars)
            for (const GarageItem* item : p.menu->garage->carUIItems) items.push_back(item->GetComponent<UIWidget>());
        else
            for (const GarageItem* item : p.menu->garage->weaponUIItems) items.push_back(item->GetComponent<UIWidget>());
        ASSERT_FALSE(items.empty());
        for (const UIWidget* item : items)
            for (const UINode& n : nodes) {
                if (n.widget != item) continue;
                // Built from the first three fields only, so this node has no clip and gives the
                // item's full rect. Comparing it with the clipped rect shows whether the list cuts
                // anything off.
                const UIRect whole = ScreenRect(UINode{n.widget, n.root, n.toScreen}, item->localRect());
                EXPECT_GE(Area(ScreenRect(n, item->localRect())), Area(whole) - 1.f)
                    << PathOf(item->transform()) << " needs scrolling on a standing window";
            }
    }
};

// Carries only the window size; each test makes its own Screens, so no state passes from one size
// to another.
class Layout : public ::testing::TestWithParam<WindowSize> {};

// Walks the screens in a fixed order, closing or hiding most of them before the next so that a
// leftover panel does not cover what is checked. The frames stepped before each Check give the
// panels time to open and settle.
TEST_P(Layout, EveryScreenFitsTheWindow) {
    Screens s(GetParam());
    MenuPanel& menu = *s.p.menu;

    s.Check("battle view");
    s.GoToView(MenuPanel::kGarage);
    s.Check("garage, cars");
    s.CheckGarage("garage, cars", true);
    menu.garage->ButtonTabWeapon();
    s.hw.StepFrames(2);
    s.Check("garage, guns");
    s.CheckGarage("garage, guns", false);
    // Puts the garage back on its cars tab before leaving it.
    menu.garage->ButtonTabCar();
    s.hw.StepFrames(2);
    s.GoToView(MenuPanel::kGift);
    s.Check("gift view");
    // A box has to be chosen for the view to show its chosen state; the reveal at the end presses
    // the same slot.
    menu.giftView->ButtonTreasureBox("Slot2");
    s.hw.StepFrames(2);
    s.Check("gift view, a box chosen");
    s.GoToView(MenuPanel::kShop);
    s.Check("shop");
    s.GoToView(MenuPanel::kSetting);
    s.Check("settings view");
    if (OptionPages* pages = menu.panelViews[MenuPanel::kSetting]->GetComponentInChildren<OptionPages>()) {
        // Starts at 1 because the page on show at first, taken to be tab 0, was covered by the
        // Check before this.
        for (size_t tab = 1; tab < pages->tabs.size(); ++tab) {
            pages->Select(tab);
            s.hw.StepFrames(2);
            s.Check("settings view, tab " + std::to_string(tab));
        }
        pages->Select(0);
    } else {
        // A missing set of pages is reported instead of silently skipping the tabs, and the
        // remaining screens are still checked.
        ADD_FAILURE() << "the settings view has no option pages";
    }
    // The edit-name dialog is opened from the battle view, so the menu returns there first.
    s.GoToView(MenuPanel::kBattle);

    menu.battle->ButtonEditNameShow();
    s.hw.StepFrames(30);
    s.Check("edit-name dialog");
    menu.battle->editNamePanel->SetActive(false);

    menu.ShowMenuToast("Not enough gold");
    s.hw.StepFrames(20);
    s.Check("toast");
    menu.HideMenuToast();

    ASSERT_NE(s.daily, nullptr);
    s.daily->Show(false);
    s.hw.StepFrames(30);
    s.Check("daily gift");
    s.daily->ButtonClose();
    s.hw.StepFrames(30);

    ASSERT_NE(s.gifts, nullptr);
    s.gifts->Show();
    s.hw.StepFrames(30);
    s.Check("gifts pop-up");
    s.gifts->ButtonClose();

    ASSERT_NE(s.wheel, nullptr);
    s.wheel->Show(false);
    s.hw.StepFrames(30);
    s.Check("lucky wheel");
    s.wheel->ButtonSpin();
    // The prize shows only once the wheel has stopped, so this waits for it, up to 1800 frames. It
    // is fatal because the steps after it check and close that result.
    ASSERT_TRUE(s.hw.StepUntil([&] { return s.wheel->resultObj->activeInHierarchy(); }, 1800));
    s.hw.StepFrames(30);
    s.Check("lucky wheel, prize");
    s.wheel->ButtonResultClose();
    s.wheel->ButtonClose();
    s.hw.StepFrames(30);

    // With the menu hidden, Check also leaves out its rules for view titles and neighbouring
    // views, which apply only while the menu is active.
    menu.Hide(true);
    s.settings->Show(false);
    s.hw.StepFrames(30);
    s.Check("settings panel");
    if (OptionPages* pages = s.settings->gameObject().GetComponentInChildren<OptionPages>()) {
        for (size_t tab = 1; tab < pages->tabs.size(); ++tab) {
            pages->Select(tab);
            s.hw.StepFrames(2);
            s.Check("settings panel, tab " + std::to_string(tab));
        }
        pages->Select(0);
    } else {
        ADD_FAILURE() << "the settings panel has no option pages";
    }
    s.settings->ButtonClose();
    s.hw.StepFrames(30);

    menu.Hide(true);
    s.p.game->Show(false);
    s.hw.StepFrames(60);
    s.Check("match, countdown");
    // No match is started here, so the change from countdown to fighting is made by hand: the
    // loading overlay goes and the joystick comes on.
    s.p.game->loadingObj->SetActive(false);
    s.p.game->JoystickUI->SetActive(true);
    s.hw.StepFrames(2);
    s.Check("match");
    ASSERT_NE(s.p.pause, nullptr);
    s.p.pause->Show(false);
    s.hw.StepFrames(30);
    s.Check("pause");
    // The question whether to leave is a state of the pause panel, so it is checked open and again
    // after NO, when the ordinary pause buttons have to fit once more.
    s.p.pause->ButtonLeaveMatch();
    s.hw.StepFrames(30);
    s.Check("pause, leave the match?");
    s.p.pause->ButtonLeaveNo();
    s.hw.StepFrames(30);
    s.Check("pause after NO");
    s.p.pause->Hide(true);
    s.p.game->Hide(true);

    // First place and fifth give the result screen both of its forms, a win on the podium and a
    // loss off it.
    for (int rank : {1, 5}) {
        GameCarData me;
        me.gameCarName = DataManager::PlayerName();
        me.killNum = 4;
        // With no match played, the result is filled in by hand. The list is replaced each time
        // round, so the second result does not hold the first one's car as well.
        s.gm->match.carsInGame = {me};
        s.gm->match.playerInGameRank = rank;
        s.gm->GameOver(rank == 1);
        s.hw.StepFrames(60);
        s.Check(rank == 1 ? "result, podium" : "result, rank 5");
        s.p.end->Hide(true);
    }

    // The menu was hidden for the match screens and has to be back before the quit question and
    // the gift view.
    menu.Show(true);
    ASSERT_NE(s.p.quit, nullptr);
    s.p.quit->Show(false);
    s.hw.StepFrames(30);
    s.Check("quit question");
    s.p.quit->ButtonNo();
    s.hw.StepFrames(2);
    s.GoToView(MenuPanel::kGift);
    menu.giftView->ButtonTreasureBox("Slot2");
    // Acts on the box chosen on the line before, so the two calls must stay in this order. The
    // reveal comes last, as nothing here closes it again.
    menu.giftView->ButtonOpenTreasureBox();
    s.hw.StepFrames(240);
    s.Check("reveal");
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, hence no "4:3". Only the two standing windows reach the garage's no-scrolling rule;
// the others stop after the print size.
INSTANTIATE_TEST_SUITE_P(
    Windows, Layout,
    ::testing::Values(WindowSize{"FourByThree1024x768", 1024, 768}, WindowSize{"Laptop1280x800", 1280, 800},
                      WindowSize{"Design1280x720", 1280, 720}, WindowSize{"Full1920x1080", 1920, 1080},
                      WindowSize{"Ultrawide2560x1080", 2560, 1080}, WindowSize{"Ultrawide3440x1440", 3440, 1440},
                      WindowSize{"Portrait720x1280", 720, 1280},
                      // Phones in a browser: 390x844 CSS pixels at a device-pixel ratio of 3, standing and lying.
                      WindowSize{"PhoneStanding1170x2532", 1170, 2532}, WindowSize{"PhoneLying2532x1170", 2532, 1170}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace td
