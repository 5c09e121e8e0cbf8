// The sound and vibration switches on the menu's settings view and on the settings panel: fresh
// defaults, immediate effect, storage across a restart, the same state on both screens, and the
// legal pages opened through the browser.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/json_data.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "progress/player_settings.h"
#include "platform/file_preference_store.h"
#include "platform/xdg_browser.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "progress/game_config.h"
#include "scene/setting_scene.h"
#include "services/prefab_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "support/fake_browser.h"
#include "support/headless_world.h"
#include "ui/menu_panel.h"
#include "ui/menu_setting_view.h"
#include "ui/setting_panel.h"

namespace td {
namespace {

using testing::FakeBrowser;
using testing::HeadlessWorld;

// Scene shared by the settings tests: the menu and the settings panel under one canvas, with a
// fake browser and a replaceable preference store. The raw pointers own nothing. The browser
// belongs to platform::Services and the components to the scene in `hw`, so use them only while
// the fixture lives.
struct SettingsFixture {
    HeadlessWorld hw;
    GameConfig config = GameConfig::LoadFile();
    FakeBrowser* browser = nullptr;
    AudioListener* listener = nullptr;
    MenuPanel* menu = nullptr;
    SettingPanel* panel = nullptr;

    // `store` replaces the fixture's memory store (a restart reads a file store).
    explicit SettingsFixture(std::unique_ptr<platform::PreferenceStore> store = nullptr) {
        // Store and browser are swapped before the scene is built, so anything that reads
        // preferences while the scene starts already sees the given store. The restart tests
        // depend on this order.
        if (store) platform::Services::Current().preferences = std::move(store);
        auto fake = std::make_unique<FakeBrowser>();
        // Taken before the move, since `fake` is null once Services owns the browser.
        browser = fake.get();
        platform::Services::Current().browser = std::move(fake);
        hw.BuildScene([this](World& w) {
            GameObject& cam = w.CreateGameObject("Main Camera");
            cam.SetTag("MainCamera");
            cam.AddComponent<Camera>();
            listener = &cam.AddComponent<AudioListener>();
            auto& templates = w.CreateGameObject("Templates").AddComponent<PrefabManager>();
            templates.LoadCatalogue(DataFiles::Load("catalogue.json"));
            // The catalogue gets a pointer to the fixture's own config, not a second set of
            // tables.
            w.CreateGameObject("Catalogue").AddComponent<Catalogue>().tables = &config;
            w.CreateGameObject("Data").AddComponent<DataManager>();
            GameObject& sounds = w.CreateGameObject("Sounds");
            sounds.AddComponent<AudioSource>();
            sounds.AddComponent<SoundManager>();
            GameObject& canvas = w.CreateGameObject("UI Root");
            canvas.AddComponent<UIRoot>();
            GameObject& menuGo = w.CreateGameObject("MenuPanel", &canvas.transform());
            menu = &menuGo.AddComponent<MenuPanel>();
            // The views all carry the same name, so tests reach them by index. The list must stay
            // long enough for MenuPanel::kBattle.
            for (int i = 0; i < 5; ++i) menu->panelViews.push_back(&w.CreateGameObject("View", &menuGo.transform()));
            GameObject& toast = w.CreateGameObject("Toast", &menuGo.transform());
            menu->toastObj = &toast;
            menu->toastLabel = &toast.AddComponent<UILabel>();
            // Hidden from the start, so an active toast later means that a button press raised it.
            toast.SetActive(false);
            // Comes last because it is handed the canvas and a menu that already has its views and
            // toast.
            panel = &BuildSettings(w, canvas.transform(), *menu);
        });
        // Gives the new components their first frames before a test reads or presses them.
        hw.StepFrames(2);
    }
    // Asks Services on each call, so it follows the store the constructor swapped in.
    platform::PreferenceStore& prefs() { return *platform::Services::Current().preferences; }
    // Presses a button by calling its onClick handlers directly, without pointer input and without
    // checking that the button is visible. A failed ASSERT returns from Click alone, so the
    // calling test is marked failed but still runs on.
    void Click(Transform& from, const char* path) {
        Transform* t = from.Find(path);
        ASSERT_NE(t, nullptr) << path;
        auto* b = t->gameObject().GetComponent<UIButton>();
        ASSERT_NE(b, nullptr) << path;
        for (auto& fn : b->onClick) fn();
    }
    // What each screen's indicators say: {sound on, vibration on}.
    std::pair<bool, bool> MenuShows() const {
        // Reads the flag of each "ON" sprite itself, so the pair tells what the switches display,
        // apart from what PlayerSettings holds.
        return {menu->setting->audioSpriteON->activeSelf(), menu->setting->shakeSpriteON->activeSelf()};
    }
    std::pair<bool, bool> PanelShows() const {
        return {panel->SoundIcon->gameObject().activeSelf(), panel->VibrateIcon->gameObject().activeSelf()};
    }
};

TEST(Settings, AFreshInstallHasSoundAndVibrationOnOnBothScreens) {
    SettingsFixture f;
    // The two flags run in opposite directions: SoundOff is false when sound is on, Vibrate is
    // true when vibration is on. The indicator pairs use true for "on" in both places.
    EXPECT_FALSE(PlayerSettings::SoundOff);
    EXPECT_TRUE(PlayerSettings::Vibrate);
    EXPECT_FLOAT_EQ(float(AudioListener::volume), 1.f);
    EXPECT_EQ(f.MenuShows(), std::make_pair(true, true));
    f.Click(f.menu->panelViews[MenuPanel::kBattle]->transform(), "ButtonSettingPanel");
    EXPECT_TRUE(f.panel->gameObject().activeSelf());
    EXPECT_FALSE(f.menu->gameObject().activeSelf()) << "the panel replaces the menu";
    EXPECT_EQ(f.PanelShows(), std::make_pair(true, true));
}

// Switches off on the panel and back on from the menu, which also shows that both buttons flip the
// same flag.
TEST(Settings, SoundOffSilencesAtOnceIsStoredAndOnRestoresFullVolume) {
    SettingsFixture f;
    f.panel->Show(false);
    // No frame is stepped between the press and the checks, so the handler itself has to set the
    // volume, the listener, the stored value and the icon.
    f.panel->ButtonSound();
    EXPECT_TRUE(PlayerSettings::SoundOff);
    EXPECT_FLOAT_EQ(float(AudioListener::volume), 0.f);
    EXPECT_FALSE(f.listener->enabled());
    // The fallback -1 is neither stored value, so a key that was never written fails here instead
    // of passing as "on" or "off".
    EXPECT_EQ(f.prefs().GetInt("SoundOff", -1), 1);
    EXPECT_FALSE(f.PanelShows().first);

    f.menu->setting->ButtonAudioSet();
    EXPECT_FALSE(PlayerSettings::SoundOff);
    EXPECT_FLOAT_EQ(float(AudioListener::volume), 1.f);
    EXPECT_TRUE(f.listener->enabled());
    EXPECT_EQ(f.prefs().GetInt("SoundOff", -1), 0);
    EXPECT_TRUE(f.MenuShows().first);
}

TEST(Settings, BothSwitchesSurviveARestart) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "td-settings-restart";
    // A run that stopped halfway can leave files behind. With those loaded, the presses below
    // would start from stored values and could flip the switches back on.
    std::filesystem::remove_all(dir);
    {
        // The inner block is the first session: it ends before the second fixture opens the same
        // directory. From fresh defaults, one press each leaves sound and vibration off.
        SettingsFixture f(std::make_unique<platform::FilePreferenceStore>(dir));
        f.menu->setting->ButtonAudioSet();
        f.menu->setting->ButtonShakeSet();
    }
    // A new store object on the same directory, so nothing kept in the memory of the first store
    // can carry over.
    SettingsFixture again(std::make_unique<platform::FilePreferenceStore>(dir));
    EXPECT_TRUE(PlayerSettings::SoundOff);
    EXPECT_FALSE(PlayerSettings::Vibrate);
    EXPECT_FLOAT_EQ(float(AudioListener::volume), 0.f);
    EXPECT_EQ(again.MenuShows(), std::make_pair(false, false));
    std::filesystem::remove_all(dir);
}

TEST(Settings, AToggleOnEitherScreenShowsTheSameStateOnTheOther) {
    SettingsFixture f;
    // Vibration off on the menu, then the panel opened from the gear.
    f.menu->setting->ButtonShakeSet();
    EXPECT_EQ(f.MenuShows(), std::make_pair(true, false));
    // The panel was built before the menu switch was pressed, so its icons must have caught up by
    // the time it is open.
    f.Click(f.menu->panelViews[MenuPanel::kBattle]->transform(), "ButtonSettingPanel");
    EXPECT_EQ(f.PanelShows(), std::make_pair(true, false));
    // Sound off on the panel, then back to the menu through the close button.
    f.panel->ButtonSound();
    f.Click(f.panel->transform(), "Anchor/ButtonClose");
    EXPECT_FALSE(f.panel->gameObject().activeSelf());
    EXPECT_TRUE(f.menu->gameObject().activeSelf());
    EXPECT_EQ(f.MenuShows(), std::make_pair(false, false));
}

// "Usage statistics" is on for a fresh install, switches on either screen, is stored at once and
// read back at the next start.
TEST(Settings, UsageStatisticsSwitchIsSharedStoredAndReadBack) {
    // A directory of its own, so this test and the restart test never read each other's values.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "td-settings-stats";
    std::filesystem::remove_all(dir);
    {
        SettingsFixture f(std::make_unique<platform::FilePreferenceStore>(dir));
        EXPECT_TRUE(SDKManager::UsageStatistics);
        EXPECT_TRUE(f.menu->setting->statsSpriteON->activeSelf());
        f.panel->Show(false);
        EXPECT_TRUE(f.panel->StatsIcon->gameObject().activeSelf());
        f.panel->ButtonStats();
        EXPECT_FALSE(SDKManager::UsageStatistics);
        EXPECT_FALSE(f.panel->StatsIcon->gameObject().activeSelf());
        // The fallback is the opposite of the expected value, so a missing key fails. The check
        // for 1 further down falls back to 0 for the same reason.
        EXPECT_EQ(f.prefs().GetInt("UsageStatistics", 1), 0);
        // The panel is not closed here, so the menu's view is told by hand to read the setting
        // again.
        f.menu->setting->UpdateSettingPanel();
        EXPECT_FALSE(f.menu->setting->statsSpriteON->activeSelf());
    }
    {
        SettingsFixture again(std::make_unique<platform::FilePreferenceStore>(dir));
        EXPECT_FALSE(SDKManager::UsageStatistics);
        EXPECT_FALSE(again.menu->setting->statsSpriteON->activeSelf());
        // The second session starts from "off", so a single press on the menu must turn the switch
        // on and store 1.
        again.menu->setting->ButtonStatsSet();
        EXPECT_TRUE(SDKManager::UsageStatistics);
        EXPECT_EQ(again.prefs().GetInt("UsageStatistics", 0), 1);
    }
    std::filesystem::remove_all(dir);
}

TEST(Settings, LinksOpenTheConfiguredPagesAndOnlyWebPages) {
    SettingsFixture f;
    // Expected addresses come from the same default settings, so editing those pages does not
    // break the test.
    const SettingLinks links = SettingLinks::LoadDefault();
    f.menu->setting->ButtonTermsOfService();
    f.panel->BtnPrivacyPolicy();
    f.panel->BtnTermsOfService();
    f.menu->setting->ButtonPrivacyPolicy();
    // The presses alternate between screens and pages, so comparing the whole list proves both the
    // order and which page each button opens.
    EXPECT_EQ(f.browser->opened, (std::vector<std::string>{links.termsOfService, links.privacyPolicy,
                                                            links.termsOfService, links.privacyPolicy}));

    // Only the panel's links are changed; the menu's stay as loaded.
    f.panel->links.termsOfService = "file:///etc/passwd";
    EXPECT_FALSE(OpenSettingLink(f.panel->links.termsOfService));
    f.panel->BtnTermsOfService();
    // One refusal from the direct call and one from the button make two, while the four pages
    // opened earlier stay four.
    EXPECT_EQ(f.browser->refused.size(), 2u);
    EXPECT_EQ(f.browser->opened.size(), 4u);
    // The real opener refuses before starting anything.
    platform::XdgBrowser real("/nonexistent/opener");
    EXPECT_FALSE(real.Open("javascript:alert(1)"));
}

TEST(Settings, APageThatCannotBeOpenedSaysSoWithItsAddress) {
    // Each row pairs a button with the link whose address the toast must quote. `page` is a
    // pointer to member, so one loop can read either field.
    struct Case {
        const char* name;
        std::function<void(SettingsFixture&)> press;
        std::string SettingLinks::*page;
    } cases[] = {
        {"menu terms", [](SettingsFixture& f) { f.menu->setting->ButtonTermsOfService(); }, &SettingLinks::termsOfService},
        {"menu privacy", [](SettingsFixture& f) { f.menu->setting->ButtonPrivacyPolicy(); }, &SettingLinks::privacyPolicy},
        {"panel terms", [](SettingsFixture& f) { f.panel->BtnTermsOfService(); }, &SettingLinks::termsOfService},
        {"panel privacy", [](SettingsFixture& f) { f.panel->BtnPrivacyPolicy(); }, &SettingLinks::privacyPolicy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per row starts with the toast hidden, so a message from the row before
        // cannot satisfy the check.
        SettingsFixture f;
        const SettingLinks links = SettingLinks::LoadDefault();
        f.browser->noBrowser = true;
        c.press(f);
        // The panel's buttons are expected to report through the menu's toast as well.
        EXPECT_TRUE(f.menu->toastObj->activeSelf());
        // `.*` binds tighter than `+`, so the row's field is picked from `links` first and then
        // appended to the message.
        EXPECT_EQ(f.menu->toastLabel->text, "The page could not be opened: " + links.*c.page);
    }
    // A page that opens says nothing.
    SettingsFixture f;
    f.menu->setting->ButtonTermsOfService();
    f.panel->BtnPrivacyPolicy();
    EXPECT_FALSE(f.menu->toastObj->activeSelf());
}

TEST(Settings, ABadLinkInTheSettingsNamesFileAndField) {
    // `json` is a settings text with one thing wrong; `mentions` is the word the error must
    // contain to point at it.
    struct Case {
        const char* json;
        const char* mentions;
    };
    // The rows are: no links at all, one link missing, and a scheme that is not a web page in
    // either field. The other link in a row is valid, so the error can only be about the named
    // one.
    for (const Case& c : {Case{R"({})", "links"},
                          Case{R"({"links": {"privacyPolicy": "https://a.example/p"}})", "termsOfService"},
                          Case{R"({"links": {"termsOfService": "https://a.example/t", "privacyPolicy": "ftp://x/p"}})",
                               "privacyPolicy"},
                          Case{R"({"links": {"termsOfService": "file:///etc/passwd", "privacyPolicy": "https://a/p"}})",
                               "termsOfService"}}) {
        try {
            // The second argument is just the name the error must quote; the text itself comes
            // from the row.
            SettingLinks::Load(DataNode::Parse(c.json, "data/settings.json"));
            // Reached only if Load accepts the bad text. An exception of another type is not
            // caught here, and GoogleTest reports it as a failure.
            ADD_FAILURE() << c.json;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("data/settings.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace td
