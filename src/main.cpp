#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/input.h"
#include "engine/render/render_modes.h"
#include "engine/render/scenario.h"
#include "engine/render/window.h"
#include "match/game_manager.h"
#include "engine/ui/ui_gallery.h"
#include "platform/local_outside_services.h"
#include "platform/memory_preference_store.h"
#include "platform/services.h"
#include "progress/player_options.h"
#include "scene/arena_scenario.h"
#include "scene/drive_scenario.h"
#include "scene/headless_match.h"
#include "scene/occluded_scenario.h"
#include "scene/panels_scene.h"
#include "scene/scenes.h"
#include "scene/setting_scene.h"
#include "scene/start_scene.h"
#include "scene/trusted_clock_setup.h"
#include "scene/weapons_scenario.h"
#include "services/sdk_manager.h"
#include "ui/pause_panel.h"

namespace {

// The window and screenshot modes live in the renderer; the app only knows them as runners.
void InstallRenderModes(const td::AppSetup& setup) {
    using td::Application;
    td::RegisterDemoScenario();
    td::RegisterUIGalleryScenario();
    td::RegisterPanelScenarios();
    td::RegisterArenaScenario();
    td::RegisterDriveScenario();
    td::RegisterOccludedScenario();
    td::RegisterLoadingScenario();
    td::RegisterSettingScenario();
    td::RegisterWeaponsScenario();
    td::Window::SetEventHandler([](const SDL_Event& e) {
        td::Input::ProcessEvent(e);
        // Minimising and restoring the window is the game's pause and resume.
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                                          e.window.event == SDL_WINDOWEVENT_RESTORED))
            if (td::World* world = td::World::Current())
                td::SDKManager::Of(*world).OnApplicationPause(e.window.event == SDL_WINDOWEVENT_MINIMIZED);
        // Looking away from a running match pauses it, as Escape would (in a browser, switching
        // tabs hides the page).
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
             e.window.event == SDL_WINDOWEVENT_HIDDEN))
            if (td::World* world = td::World::Current()) td::PausePanel::PauseRunningMatch(*world);
    });
    td::Window::SetScreenSizeHandler([](int w, int h) { td::Input::SetScreenSize(w, h); });
    for (const td::Scenario& s : td::Scenarios::All()) Application::AddScenario(s.name, s.description);

    Application::SetWindowRunner([first = setup.firstScene](td::World& world, const td::CommandLine& o) {
        td::WindowRunConfig c;
        c.width = o.width;
        c.height = o.height;
        c.fullscreen = o.fullscreen;
        // The window opens as the player left it (the profile itself wakes later, in the game).
        if (auto* store = td::platform::Services::Current().preferences.get()) {
            const td::PlayerOptions start = td::Options::ReadWindowStart(*store);
            c.fullscreen = o.fullscreen || start.fullscreen;
            Application::vsync = start.vsync;
            if (start.window && !o.sizeGiven) {
                c.placed = true;
                c.x = start.window->x;
                c.y = start.window->y;
                c.width = start.window->width;
                c.height = start.window->height;
            }
        }
        td::DisplayControl::SetFullscreenHandler([](bool on) { td::Options::NoteFullscreen(on); });
        c.beforeClose = [] {
            if (td::DisplayControl* d = td::DisplayControl::Current()) td::Options::StoreWindowPlacement(d->placement());
        };
        c.firstScene = first;
        c.maxFrames = o.frames;
        c.openSound = [] { td::AudioEngine::OpenDevice(); };  // falls back to silence with one log line
        c.pacing = [] {
            td::FramePacing p;
            p.cap = Application::targetFrameRate;
            p.vsync = Application::vsync;
            return p;
        };
        // Only a running match keeps the full frame rate with nobody touching anything.
        c.idleAllowed = [&world] {
            td::GameManager* gm = world.GetService<td::GameManager>();
            return !gm || gm->match.mGameState != td::E_GameState::RunGame;
        };
        c.quitRequested = [] { return Application::quitRequested(); };
        int code = td::RunWindow(world, c);
        return code == 0 && Application::quitRequested() ? Application::exitCode() : code;
    });
    Application::SetScreenshotRunner([](td::World& world, const td::CommandLine& o) {
        // A scenario plays scripted taps and matches: unless a profile folder was named, it runs
        // on a throwaway profile and reports nothing, so the player's own save is never touched.
        if (o.profile.empty()) {
            auto& services = td::platform::Services::Current();
            services.preferences = std::make_unique<td::platform::MemoryPreferenceStore>();
            services.analytics.reset();
            services.attribution.reset();
            services.social.reset();
        }
        td::ScreenshotConfig c;
        c.file = o.screenshot;
        if (!o.scenario.empty()) c.scenario = o.scenario;
        c.width = o.width;
        c.height = o.height;
        c.frames = o.frames;
        return td::RunScreenshot(world, c);
    });
}

}  // namespace

int main(int argc, char** argv) {
    td::AppSetup setup;
    setup.defaultDataDir = TD_DATA_DIR;
    setup.registerScenes = [] {
        td::RegisterGameScenes();
        td::InstallTrustedClock();
    };
    // What the game reports goes to the profile folder's event journal, never off the machine.
    setup.addOutsideServices = [](td::platform::Services& services, const std::filesystem::path& profile) {
        td::platform::LocalOutsideServices outside = td::platform::MakeLocalOutsideServices(profile);
        services.analytics = std::move(outside.analytics);
        services.attribution = std::move(outside.attribution);
        services.social = std::move(outside.social);
    };
    InstallRenderModes(setup);
    td::Application::SetMatchRunner(td::RunHeadlessMatches);
    return td::Application::Main(argc, argv, setup);
}
