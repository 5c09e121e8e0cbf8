/*
 * Builds the settings twice from one set of widget helpers: as a view inside the menu and as a
 * stand-alone panel that opens over the menu or a paused match. The local builder binds the sound,
 * display and graphics rows straight to Options and hands back an empty General page, which each
 * screen fills with switches that call its own methods. BuildSettings reads the links once, passes
 * them to both screens and then adds the gears that open the panel, so the menu's views and the
 * pause panel have to exist before it runs. The scenarios build the game scene and open the panel
 * at a chosen tab.
 */
#include "scene/setting_scene.h"

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "progress/player_options.h"
#include "progress/player_settings.h"
#include "scene/scenes.h"
#include "ui/menu_panel.h"
#include "ui/menu_setting_view.h"
#include "ui/option_rows.h"
#include "ui/pause_panel.h"
#include "ui/setting_panel.h"

namespace td {

namespace {

// The settings' own pieces, written with the common builder.
struct Builder : UIBuilder {
    // One switch row: icon, name, and a switch that reads OFF with the ON indicator over it.
    // Returns the indicator (shown while the setting is on).
    UISprite& SwitchRow(const char* name, Transform& parent, float y, const char* icon, const char* title,
                        std::function<void()> toggle) {
        GameObject& row = Node(name, parent, {0.f, y});
        Sliced("RowBg", row.transform(), "round_rect", {0.f, 0.f}, {520.f, 86.f}, 1, Color::Hex("#2c4378"));
        Sprite("Icon", row.transform(), icon, {-200.f, 0.f}, {64.f, 64.f}, 2);
        Label("Name", row.transform(), title, {-40.f, 2.f}, {220.f, 50.f}, 32, Color::White(), 2,
              UILabel::Alignment::Left);
        // The button itself is the OFF look. It stays in place and takes the presses whichever
        // state is shown, and the toggle moves into it.
        UIButton& sw = Button("Switch", row.transform(), "button_gray", "OFF", {170.f, 0.f}, {140.f, 68.f}, 30,
                              std::move(toggle), 2);
        // Same size as the button and centred on it, so it covers the OFF text completely. The ON
        // label is its child, so hiding this one sprite is enough to turn the whole switch back to
        // OFF.
        UISprite& on = Sliced("On", sw.transform(), "button_green", {0.f, 0.f}, {140.f, 68.f}, 2);
        Label("Label", on.transform(), "ON", {0.f, 3.f}, {110.f, 46.f}, 30, Color::White(), 1);
        return on;
    }

    // A volume row: name, − button, the bar with its percent, + button.
    OptionSlider& SliderRow(const char* name, Transform& parent, float y, const char* title,
                            std::function<int()> read, std::function<void(int)> preview,
                            std::function<void(int)> commit, std::function<void()> sample) {
        // The row keeps no value of its own: the four callbacks move into the OptionSlider on the
        // bar, and the two buttons only ask that slider to step.
        GameObject& row = Node(name, parent, {0.f, y});
        Sliced("RowBg", row.transform(), "round_rect", {0.f, 0.f}, {520.f, 86.f}, 1, Color::Hex("#2c4378"));
        Label("Name", row.transform(), title, {-172.f, 2.f}, {136.f, 46.f}, 30, Color::White(), 2,
              UILabel::Alignment::Left);
        const float barX = 88.f, barW = 180.f;
        UISlider& bar = Bar("Bar", row.transform(), "bar_fill_blue", {barX, 0.f}, {barW, 34.f}, 2);
        OptionSlider& slider = bar.gameObject().AddComponent<OptionSlider>();
        // Lets the trough itself take presses, so the bar can be used directly and not only
        // through the buttons beside it.
        if (auto* trough = bar.gameObject().GetComponent<UISprite>()) trough->raycastTarget = true;
        slider.bar = &bar;
        slider.trackWidth = barW;
        slider.read = std::move(read);
        slider.preview = std::move(preview);
        slider.commit = std::move(commit);
        slider.sample = std::move(sample);
        slider.valueLabel = &Label("Value", bar.transform(), "100 %", {0.f, 1.f}, {barW - 10.f, 30.f}, 24,
                                   Color::White(), 4);
        // Both buttons hold this Ref and test it before stepping, so a press that comes after the
        // slider is gone does nothing.
        Ref<OptionSlider> ref(&slider);
        // Button places follow from the bar's: it spans 88 - 90 = -2 to 88 + 90 = 178, so this
        // centre is at -40 and the plus button's at 216. With 60 wide buttons that leaves a gap of
        // 8 on both sides of the bar.
        Button("Minus", row.transform(), "button_blue", "-", {barX - barW * 0.5f - 38.f, 0.f}, {60.f, 60.f}, 34,
               [ref] {
                   if (ref) ref->Step(-1);
               },
               2);
        Button("Plus", row.transform(), "button_blue", "+", {barX + barW * 0.5f + 38.f, 0.f}, {60.f, 60.f}, 34,
               [ref] {
                   if (ref) ref->Step(+1);
               },
               2);
        return slider;
    }

    // A choice row: name, ‹ value ›. Returns the value's label.
    UILabel& StepperRow(const char* name, Transform& parent, float y, const char* title, std::function<void()> back,
                        std::function<void()> forward) {
        GameObject& row = Node(name, parent, {0.f, y});
        Sliced("RowBg", row.transform(), "round_rect", {0.f, 0.f}, {520.f, 86.f}, 1, Color::Hex("#2c4378"));
        Label("Name", row.transform(), title, {-122.f, 2.f}, {220.f, 46.f}, 30, Color::White(), 2,
              UILabel::Alignment::Left);
        Button("Back", row.transform(), "button_blue", "<", {30.f, 0.f}, {60.f, 60.f}, 32, std::move(back), 2);
        // Made empty on purpose: Pages pairs this label with a function that returns its text.
        UILabel& value = Label("Value", row.transform(), "", {122.f, 2.f}, {130.f, 46.f}, 28, Color::White(), 2);
        Button("Forward", row.transform(), "button_blue", ">", {214.f, 0.f}, {60.f, 60.f}, 32, std::move(forward), 2);
        return value;
    }

    // Tabs over four pages; the first page is handed back for the screen's own switches.
    OptionPages& Pages(Transform& parent, float tabsY, GameObject*& general) {
        GameObject& root = Node("OptionPages", parent);
        OptionPages& pages = root.AddComponent<OptionPages>();
        // The position in this list is the number Select takes: 0 General, 1 Sound, 2 Display, 3
        // Graphics. The page lookups after the loop and the tab numbers of the screenshots rely on
        // this order, so a new tab in the middle would shift both.
        const char* names[4] = {"General", "Sound", "Display", "Graphics"};
        for (size_t i = 0; i < 4; ++i) {
            GameObject& page = Node(Concat("Page", names[i]), root.transform());
            // Four tabs 132 apart put the centres at -198, -66, 66 and 198; at 124 wide they stand
            // 8 apart and the group is centred on the box.
            UIButton& tab = Button(Concat("Tab", names[i]), root.transform(), "button_blue", names[i],
                                   {-198.f + 132.f * float(i), tabsY}, {124.f, 56.f}, 24, nullptr, 2);
            Ref<OptionPages> ref(&pages);
            tab.AddOnClick([ref, i] {
                if (ref) ref->Select(i);
            });
            // Tab and page go in as a pair, which keeps the page at the same index as the button
            // that selects it.
            pages.tabs.push_back({&tab, &page});
        }
        // The General page leaves here without any rows, so the caller has to fill it.
        general = pages.tabs[0].page.get();
        Transform& sound = pages.tabs[1].page->transform();
        Transform& display = pages.tabs[2].page->transform();
        Transform& graphics = pages.tabs[3].page->transform();
        // The samples play on the pages' root object; the Ref is tested at each call in case that
        // object is already gone.
        const Ref<GameObject> sampler(&root);
        auto effects = [sampler] {
            if (sampler) PlayEffectsSample(*sampler);
        };
        auto click = [sampler] {
            if (sampler) PlayInterfaceSample(*sampler);
        };
        // The current volume is read through a function instead of being copied at build time, so
        // a change made elsewhere is found at the next read. Preview and commit are separate calls
        // into Options, and the last argument is the sound that lets the player hear the result.
        // Master and Interface use the interface sample, Effects its own.
        pages.sliders.emplace_back(&SliderRow(
            "Master", sound, kRowY[0], "Master", [] { return Options::Current().masterVolume; },
            [](int v) { Options::PreviewVolume(Options::Volume::Master, v); }, [](int v) { Options::SetMasterVolume(v); },
            click));
        pages.sliders.emplace_back(&SliderRow(
            "Effects", sound, kRowY[1], "Effects", [] { return Options::Current().effectsVolume; },
            [](int v) { Options::PreviewVolume(Options::Volume::Effects, v); },
            [](int v) { Options::SetEffectsVolume(v); }, effects));
        pages.sliders.emplace_back(&SliderRow(
            "Interface", sound, kRowY[2], "Interface", [] { return Options::Current().interfaceVolume; },
            [](int v) { Options::PreviewVolume(Options::Volume::Interface, v); },
            [](int v) { Options::SetInterfaceVolume(v); }, click));

        // The toggle negates the value Options holds at the moment of the press. The indicator's
        // game object is then listed in flags with a function that reads the same option, which
        // ties what is shown to the stored value and not to the count of presses.
        GameObject& full = SwitchRow("Fullscreen", display, kRowY[0], "icon_screen", "Fullscreen",
                                     [] { Options::SetFullscreen(!Options::Current().fullscreen); })
                               .gameObject();
        pages.flags.push_back({&full, [] { return Options::Current().fullscreen; }});
        GameObject& vsync =
            SwitchRow("VSync", display, kRowY[1], "icon_vsync", "VSync", [] { Options::SetVsync(!Options::Current().vsync); })
                .gameObject();
        pages.flags.push_back({&vsync, [] { return Options::Current().vsync; }});
        // Back and forward differ only in the -1 or +1 given to NextFrameCap, so which caps exist
        // and what happens at either end of them is decided there and not in the row.
        UILabel& cap = StepperRow(
            "FrameCap", display, kRowY[2], "Frame-rate cap",
            [] { Options::SetFrameCap(Options::NextFrameCap(Options::Current().frameCap, -1)); },
            [] { Options::SetFrameCap(Options::NextFrameCap(Options::Current().frameCap, +1)); });
        pages.texts.push_back({&cap, [] { return Options::FrameCapText(Options::Current().frameCap); }});

        UILabel& quality = StepperRow(
            "Quality", graphics, kRowY[0], "Quality",
            [] { Options::SetQuality(Options::NextQuality(Options::Current().quality, -1)); },
            [] { Options::SetQuality(Options::NextQuality(Options::Current().quality, +1)); });
        // The text is made from the whole options record, not from the quality field alone as the
        // frame cap's is.
        pages.texts.push_back({&quality, [] { return Options::QualityText(Options::Current()); }});
        GameObject& overlay = SwitchRow("FrameOverlay", graphics, kRowY[1], "icon_timer", "Frame times (F3)",
                                        [] { Options::SetFrameOverlay(!Options::Current().frameOverlay); })
                                  .gameObject();
        pages.flags.push_back({&overlay, [] { return Options::Current().frameOverlay; }});
        return pages;
    }

    // Heights are measured from the centre of the box, which reaches from -280 to 280. The tabs
    // are 56 high and end at 157, above the first row's top edge at 95 + 43 = 138. The links are
    // 72 high and start at -154, below the last row's bottom edge at -138. Taller rows or a fourth
    // row would need all of these moved together.
    static constexpr float kTabsY = 185.f;
    // Rows are 86 high and 95 apart, which leaves 9 between them. A page with fewer than three
    // rows fills them from the top.
    static constexpr float kRowY[3] = {95.f, 0.f, -95.f};
    static constexpr float kLinksY = -190.f;
    static constexpr Vector2 kBoxSize{620.f, 560.f};

    // The two link buttons side by side.
    void Links(Transform& parent, float y, std::function<void()> terms, std::function<void()> privacy) {
        // Centres at -132 and 132 with a width of 250 leave a gap of 14 in the middle.
        Button("ButtonTerms", parent, "button_blue", "Terms of Service", {-132.f, y}, {250.f, 72.f}, 30,
               std::move(terms), 2);
        Button("ButtonPrivacy", parent, "button_blue", "Privacy Policy", {132.f, y}, {250.f, 72.f}, 30,
               std::move(privacy), 2);
    }

    void Box(Transform& parent, Vector2 size, const char* title) {
        Sliced("Box", parent, "panel", {0.f, 0.f}, size, 0);
        // The header straddles the box's top edge: for a height of 560 its centre is at 270, so it
        // reaches from 232 to 308 and stands 28 above the box.
        UISprite& header = Sliced("Header", parent, "panel_header", {0.f, size.y * 0.5f - 10.f}, {360.f, 76.f}, 1);
        Label("Title", header.transform(), title, {0.f, 3.f}, {320.f, 56.f}, 40, Color::Hex("#ffd23a"), 1);
    }
};

// Switches sound off once everything has woken (the profile store reads the flags when it
// wakes). Shown, not stored: a picture must not change the player's profile.
class SoundOffForPicture : public Behaviour {
public:
    // Set by the scenario right after the component is added; Start tolerates null.
    SettingPanel* panel = nullptr;
    void Start() override {
        PlayerSettings::SoundOff = true;
        // Setting the flag does not reach the switch on screen, so the panel is asked to update
        // itself.
        if (panel) panel->UpdateSetting();
    }
};

}  // namespace

// Fills the menu's own settings view. The view component and the menu are given pointers to each
// other first, then the shared pages are built, and the General page gets the switches and links
// that call back into the view component.
void BuildSettingView(World&, Transform& view, MenuPanel& menu, const SettingLinks& links) {
    Builder b;
    MenuSettingView& setting = view.gameObject().AddComponent<MenuSettingView>();
    setting.menu = &menu;
    menu.setting = &setting;
    setting.termsOfServiceUrl = links.termsOfService;
    setting.privacyPolicyUrl = links.privacyPolicy;
    GameObject& content = b.Node("SettingContent", view, {0.f, -10.f});
    b.Box(content.transform(), b.kBoxSize, "SETTINGS");
    GameObject* general = nullptr;
    // The returned pages are not needed here: unlike the stand-alone panel, this view adds no
    // focus scope to page through them.
    b.Pages(content.transform(), b.kTabsY, general);
    Transform& page = general->transform();
    // The callbacks can hold a plain reference to the view component because their buttons sit in
    // the tree below that component's own object.
    setting.audioSpriteON = &b.SwitchRow("Sound", page, b.kRowY[0], "icon_sound_on", "Sound",
                                         [&setting] { setting.ButtonAudioSet(); })
                                 .gameObject();
    setting.shakeSpriteON = &b.SwitchRow("Vibration", page, b.kRowY[1], "icon_vibrate", "Vibration",
                                         [&setting] { setting.ButtonShakeSet(); })
                                 .gameObject();
    setting.statsSpriteON = &b.SwitchRow("UsageStatistics", page, b.kRowY[2], "icon_stats", "Usage statistics",
                                         [&setting] { setting.ButtonStatsSet(); })
                                 .gameObject();
    b.Links(page, b.kLinksY, [&setting] { setting.ButtonTermsOfService(); }, [&setting] { setting.ButtonPrivacyPolicy(); });
    // Has to stay last: the three indicators it brings up to date are assigned just above.
    setting.UpdateSettingPanel();
}

// The menu may be null, as in the scenario's fallback; the panel is then built the same way but
// gets no toast function. Everything is wired while the panel is on, and it is switched off at the
// very end.
SettingPanel& BuildSettingPanel(World&, Transform& canvas, MenuPanel* menu, const SettingLinks& links) {
    Builder b;
    GameObject& go = b.Node("SettingPanel", canvas, {0.f, 0.f});
    // Over every panel it can be opened from, the pause panel included.
    go.AddComponent<UIWidget>().depth = 70;
    SettingPanel& panel = go.AddComponent<SettingPanel>();
    panel.menuPanel = menu;
    panel.links = links;
    // The toast function holds a Ref to the menu and not the bare pointer, so a message that
    // arrives after the menu is gone is dropped.
    if (menu)
        panel.showToast = [menu = Ref<MenuPanel>(menu)](const std::string& text) {
            if (menu) menu->ShowMenuToast(text);
        };

    // A dim backdrop that also keeps presses off whatever is behind.
    UISprite& dim =
        b.Sprite("Dim", go.transform(), "white", {0.f, 0.f}, {4000.f, 4000.f}, 0, Color(0.02f, 0.04f, 0.1f, 0.6f));
    dim.raycastTarget = true;
    dim.hidesWorldSpace = true;
    // Ties the backdrop to the canvas with no inset; the 4000 by 4000 above is only the size it is
    // made with.
    b.Fill(dim.gameObject(), {0.f, 0.f}, UIAnchor::Relative::Canvas);
    // Holds everything except the backdrop, so the entry pop scales the box while the dim stays
    // still.
    GameObject& anchor = b.Node("Anchor", go.transform(), {0.f, -10.f});
    b.Box(anchor.transform(), b.kBoxSize, "SETTINGS");
    GameObject* general = nullptr;
    OptionPages& pages = b.Pages(anchor.transform(), b.kTabsY, general);
    Transform& page = general->transform();
    // Here the indicator is kept as a sprite, while the menu view keeps its game object.
    panel.SoundIcon = &b.SwitchRow("Sound", page, b.kRowY[0], "icon_sound_on", "Sound", [&panel] { panel.ButtonSound(); });
    panel.VibrateIcon = &b.SwitchRow("Vibration", page, b.kRowY[1], "icon_vibrate", "Vibration",
                                     [&panel] { panel.ButtonVibrate(); });
    panel.StatsIcon = &b.SwitchRow("UsageStatistics", page, b.kRowY[2], "icon_stats", "Usage statistics",
                                   [&panel] { panel.ButtonStats(); });
    b.Links(page, b.kLinksY, [&panel] { panel.BtnTermsOfService(); }, [&panel] { panel.BtnPrivacyPolicy(); });
    // Q/E and the shoulder buttons page through the tabs.
    UIFocusScope& scope = go.AddComponent<UIFocusScope>();
    const Ref<OptionPages> pagesRef(&pages);
    scope.onPrevious = [pagesRef] {
        // Adds the size less one instead of subtracting one, so the first tab does not go below
        // zero: of four tabs, 0 leads to 3 % 4 = 3 and 2 leads to 5 % 4 = 1.
        if (pagesRef) pagesRef->Select((pagesRef->selected() + pagesRef->tabs.size() - 1) % pagesRef->tabs.size());
    };
    scope.onNext = [pagesRef] {
        // Wraps at the end: of four tabs, 3 leads to 4 % 4 = 0.
        if (pagesRef) pagesRef->Select((pagesRef->selected() + 1) % pagesRef->tabs.size());
    };
    // Sits on the top right corner: centred at 286, 256 and 76 wide, it reaches 14 past the box's
    // edges at 310 and 280.
    UIButton& close = b.Button(
        "ButtonClose", anchor.transform(), "button_round", "", {286.f, b.kBoxSize.y * 0.5f - 24.f}, {76.f, 76.f}, 30,
        [&panel] { panel.ButtonClose(); }, 3);
    b.Sprite("Icon", close.transform(), "icon_close", {0.f, 0.f}, {40.f, 40.f}, 1);

    // An entry pop, replayed by every Show.
    TweenScale& pop = anchor.AddComponent<TweenScale>();
    pop.from = Vector3(0.85f, 0.85f, 1.f);
    pop.to = Vector3(1.f);
    pop.duration = 0.18f;
    pop.method = UITweener::Method::EaseOut;
    pop.ignoreTimeScale = true;  // it also opens over a paused match
    panel.commonTweens.push_back(&pop);

    // From here on a search for the panel has to include inactive objects, as the scenario's does.
    go.SetActive(false);
    return panel;
}

SettingPanel& BuildSettings(World& world, Transform& canvas, MenuPanel& menu) {
    // Read before any widget is made, so a bad link throws with nothing half built.
    const SettingLinks links = SettingLinks::LoadDefault();
    // The size is tested before the slot is read. A menu with a short list or an empty slot goes
    // without that view, and the panel is built all the same.
    if (menu.panelViews.size() > size_t(MenuPanel::kSetting) && menu.panelViews[MenuPanel::kSetting])
        BuildSettingView(world, menu.panelViews[MenuPanel::kSetting]->transform(), menu, links);
    SettingPanel& panel = BuildSettingPanel(world, canvas, &menu, links);
    if (menu.panelViews.size() > size_t(MenuPanel::kBattle) && menu.panelViews[MenuPanel::kBattle]) {
        // The gear sits at the top right under the gold counter, clear of the name plate and title.
        Builder b;
        UIButton& gear = b.Button(
            "ButtonSettingPanel", menu.panelViews[MenuPanel::kBattle]->transform(), "button_round", "", {-60.f, -125.f},
            {80.f, 80.f}, 30,
            [&menu, &panel] {
                menu.Hide(false);
                panel.Show(false);
            },
            20);
        // Pinned to the corner, so the offset counts from there: 60 to the left and 125 down,
        // whatever the canvas size.
        b.Pin(gear, b.kTopRight);
        b.Sprite("Icon", gear.transform(), "icon_gear", {0.f, 0.f}, {48.f, 48.f}, 1);
    }
    // The pause panel's gear opens the same panel over the paused match; closing returns there.
    if (PausePanel* pause = world.FindObjectOfType<PausePanel>(true))
        if (Transform* card = pause->transform().Find("Anchor")) {
            // Only a pause panel that already exists and has an Anchor child gets this gear;
            // otherwise the step is skipped.
            Builder b;
            const Ref<PausePanel> pauseRef(pause);
            UIButton& gear = b.Button(
                "ButtonSettings", *card, "button_round", "", {245.f, 230.f}, {76.f, 76.f}, 30,
                [pauseRef, &panel] {
                    if (!pauseRef) return;
                    // Set before Show, so the panel knows where to return from the moment it is
                    // open.
                    panel.openedOver = pauseRef.get();
                    panel.Show(false);
                },
                3);
            b.Sprite("Icon", gear.transform(), "icon_gear", {0.f, 0.f}, {44.f, 44.f}, 1);
        }
    return panel;
}

void RegisterSettingScenario() {
    struct Shot {
        const char* name;
        const char* description;
        // Index of the tab to open, in the order Pages creates them.
        size_t tab;
    };
    const Shot shots[] = {
        {"settings", "the settings panel over the menu on its Sound tab (the volume sliders), sound switched off", 1},
        {"settings-general", "the settings panel's General tab: sound, vibration, usage statistics, the two pages",
         0},
        {"settings-display", "the settings panel's Display tab: fullscreen, vsync, frame-rate cap", 2},
        {"settings-graphics", "the settings panel's Graphics tab: quality and the frame-time overlay", 3},
    };
    for (const Shot& shot : shots) {
        Scenario s;
        s.name = shot.name;
        s.description = shot.description;
        s.defaultFrames = 30;
        // Copied out so that the callback holds the number itself: the array is gone by the time a
        // scenario is built.
        const size_t tab = shot.tab;
        s.build = [tab](World& world) {
            BuildGameScene(world);
            SettingPanel* panel = world.FindObjectOfType<SettingPanel>(true);
            if (!panel) {
                // A game scene without its menu yet: the panel on a canvas of its own.
                GameObject& canvasGo = world.CreateGameObject("Settings Root");
                canvasGo.AddComponent<UIRoot>().sortingOrder = 10;
                panel = &BuildSettingPanel(world, canvasGo.transform(), nullptr, SettingLinks::LoadDefault());
            }
            // Does what a press on the battle view's gear does: hide the menu, then show the
            // panel.
            if (MenuPanel* menu = world.FindObjectOfType<MenuPanel>()) menu->Hide(false);
            panel->Show(false);
            // Start runs later than this line, so the panel pointer is in place when it is needed.
            panel->gameObject().AddComponent<SoundOffForPicture>().panel = panel;
            // Searched from the panel down and not through the world, because the menu's settings
            // view has an OptionPages of its own.
            if (auto* pages = panel->gameObject().GetComponentInChildren<OptionPages>(true)) pages->Select(tab);
        };
        Scenarios::Register(std::move(s));
    }
}

}  // namespace td
