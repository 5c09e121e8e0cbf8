#include "scene/setting_scene.h"

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "progress/player_settings.h"
#include "scene/scenes.h"
#include "ui/menu_panel.h"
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
        Sliced("RowBg", row.transform(), "round_rect", {0.f, 0.f}, {520.f, 92.f}, 1, Color::Hex("#2c4378"));
        Sprite("Icon", row.transform(), icon, {-200.f, 0.f}, {64.f, 64.f}, 2);
        Label("Name", row.transform(), title, {-40.f, 2.f}, {220.f, 50.f}, 34, Color::White(), 2,
              UILabel::Alignment::Left);
        UIButton& sw = Button("Switch", row.transform(), "button_gray", "OFF", {170.f, 0.f}, {140.f, 68.f}, 30,
                              std::move(toggle), 2);
        UISprite& on = Sliced("On", sw.transform(), "button_green", {0.f, 0.f}, {140.f, 68.f}, 2);
        Label("Label", on.transform(), "ON", {0.f, 3.f}, {110.f, 46.f}, 30, Color::White(), 1);
        return on;
    }

    // The two link buttons side by side.
    void Links(Transform& parent, float y, std::function<void()> terms, std::function<void()> privacy) {
        Button("ButtonTerms", parent, "button_blue", "Terms of Service", {-132.f, y}, {250.f, 72.f}, 30,
               std::move(terms), 2);
        Button("ButtonPrivacy", parent, "button_blue", "Privacy Policy", {132.f, y}, {250.f, 72.f}, 30,
               std::move(privacy), 2);
    }

    void Box(Transform& parent, Vector2 size, const char* title) {
        Sliced("Box", parent, "panel", {0.f, 0.f}, size, 0);
        UISprite& header = Sliced("Header", parent, "panel_header", {0.f, size.y * 0.5f - 10.f}, {360.f, 76.f}, 1);
        Label("Title", header.transform(), title, {0.f, 3.f}, {320.f, 56.f}, 40, Color::Hex("#ffd23a"), 1);
    }
};

// Switches sound off once everything has woken (the profile store reads the flags when it
// wakes). Shown, not stored: a picture must not change the player's profile.
class SoundOffForPicture : public Behaviour {
public:
    SettingPanel* panel = nullptr;
    void Start() override {
        PlayerSettings::SoundOff = true;
        if (panel) panel->UpdateSetting();
    }
};

}  // namespace

void BuildSettingView(World&, Transform& view, MenuPanel& menu, const SettingLinks& links) {
    Builder b;
    menu.termsOfServiceUrl = links.termsOfService;
    menu.privacyPolicyUrl = links.privacyPolicy;
    GameObject& content = b.Node("SettingContent", view, {0.f, -10.f});
    b.Box(content.transform(), {620.f, 470.f}, "SETTINGS");
    menu.audioSpriteON = &b.SwitchRow("Sound", content.transform(), 130.f, "icon_sound_on", "Sound",
                                      [&menu] { menu.ButtonAudioSet(); })
                              .gameObject();
    menu.shakeSpriteON = &b.SwitchRow("Vibration", content.transform(), 32.f, "icon_vibrate", "Vibration",
                                      [&menu] { menu.ButtonShakeSet(); })
                              .gameObject();
    menu.statsSpriteON = &b.SwitchRow("UsageStatistics", content.transform(), -66.f, "icon_stats", "Usage statistics",
                                      [&menu] { menu.ButtonStatsSet(); })
                              .gameObject();
    b.Links(content.transform(), -168.f, [&menu] { menu.ButtonTermsOfService(); },
            [&menu] { menu.ButtonPrivacyPolicy(); });
    menu.UpdateSettingPanel();
}

SettingPanel& BuildSettingPanel(World&, Transform& canvas, MenuPanel* menu, const SettingLinks& links) {
    Builder b;
    GameObject& go = b.Node("SettingPanel", canvas, {0.f, 0.f});
    SettingPanel& panel = go.AddComponent<SettingPanel>();
    panel.menuPanel = menu;
    panel.links = links;
    if (menu)
        panel.showToast = [menu = Ref<MenuPanel>(menu)](const std::string& text) {
            if (menu) menu->ShowMenuToast(text);
        };

    // A dim backdrop that also keeps presses off whatever is behind.
    UISprite& dim =
        b.Sprite("Dim", go.transform(), "white", {0.f, 0.f}, {4000.f, 4000.f}, 0, Color(0.02f, 0.04f, 0.1f, 0.6f));
    dim.raycastTarget = true;
    dim.hidesWorldSpace = true;
    b.Fill(dim.gameObject(), {0.f, 0.f}, UIAnchor::Relative::Canvas);
    GameObject& anchor = b.Node("Anchor", go.transform(), {0.f, -10.f});
    b.Box(anchor.transform(), {620.f, 440.f}, "SETTINGS");
    panel.SoundIcon = &b.SwitchRow("Sound", anchor.transform(), 118.f, "icon_sound_on", "Sound",
                                   [&panel] { panel.ButtonSound(); });
    panel.VibrateIcon = &b.SwitchRow("Vibration", anchor.transform(), 22.f, "icon_vibrate", "Vibration",
                                     [&panel] { panel.ButtonVibrate(); });
    panel.StatsIcon = &b.SwitchRow("UsageStatistics", anchor.transform(), -74.f, "icon_stats", "Usage statistics",
                                   [&panel] { panel.ButtonStats(); });
    b.Links(anchor.transform(), -168.f, [&panel] { panel.BtnTermsOfService(); },
            [&panel] { panel.BtnPrivacyPolicy(); });
    UIButton& close = b.Button(
        "ButtonClose", anchor.transform(), "button_round", "", {286.f, 196.f}, {76.f, 76.f}, 30,
        [&panel] { panel.ButtonClose(); }, 3);
    b.Sprite("Icon", close.transform(), "icon_close", {0.f, 0.f}, {40.f, 40.f}, 1);

    // An entry pop, replayed by every Show.
    TweenScale& pop = anchor.AddComponent<TweenScale>();
    pop.from = Vector3(0.85f, 0.85f, 1.f);
    pop.to = Vector3(1.f);
    pop.duration = 0.18f;
    pop.method = UITweener::Method::EaseOut;
    panel.commonTweens.push_back(&pop);

    go.SetActive(false);
    return panel;
}

SettingPanel& BuildSettings(World& world, Transform& canvas, MenuPanel& menu) {
    const SettingLinks links = SettingLinks::LoadDefault();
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
        b.Pin(gear, b.kTopRight);
        b.Sprite("Icon", gear.transform(), "icon_gear", {0.f, 0.f}, {48.f, 48.f}, 1);
    }
    return panel;
}

void RegisterSettingScenario() {
    Scenario s;
    s.name = "settings";
    s.description = "the settings panel over the menu, with sound switched off";
    s.defaultFrames = 30;
    s.build = [](World& world) {
        BuildGameScene(world);
        SettingPanel* panel = world.FindObjectOfType<SettingPanel>(true);
        if (!panel) {
            // A game scene without its menu yet: the panel on a canvas of its own.
            GameObject& canvasGo = world.CreateGameObject("Settings Root");
            canvasGo.AddComponent<UIRoot>().sortingOrder = 10;
            panel = &BuildSettingPanel(world, canvasGo.transform(), nullptr, SettingLinks::LoadDefault());
        }
        if (MenuPanel* menu = world.FindObjectOfType<MenuPanel>()) menu->Hide(false);
        panel->Show(false);
        panel->gameObject().AddComponent<SoundOffForPicture>().panel = panel;
    };
    Scenarios::Register(std::move(s));
}

}  // namespace td
