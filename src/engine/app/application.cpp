#include "engine/app/application.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <system_error>

#include "engine/audio/audio_engine.h"
#include "engine/audio/sound_library.h"
#include "engine/core/json_data.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/static_reset.h"
#include "engine/core/world.h"
#include "platform/file_preference_store.h"
#include "platform/machine_device_info.h"
#include "platform/memory_preference_store.h"
#include "platform/sdl_haptics.h"
#include "platform/services.h"
#ifdef __EMSCRIPTEN__
#include "platform/web_browser.h"
#include "platform/web_device_info.h"
#include "platform/web_preference_store.h"
#else
#include "platform/xdg_browser.h"
#endif

namespace td {

namespace {

struct Runners {
    Application::ModeRunner window, screenshot, match;
    std::vector<std::pair<std::string, std::string>> scenarios;
};

// Built on first use, so code that registers a runner or scenario during static initialization
// finds the table ready whatever the order.
Runners& TheRunners() {
    static Runners r;
    return r;
}

// Hands the code back so that a caller can report and return in one statement.
int Complain(const AppSetup& setup, const std::string& line, int code) {
    std::fprintf(stderr, "%s: %s\n", setup.programName.c_str(), line.c_str());
    return code;
}

}  // namespace

// Sets flags and returns at once; the frame under way still finishes, and the loop stops when it
// next looks at quit_.
void Application::Quit(int exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

void Application::CatchQuitSignals() {
    // Installed before SDL starts, which then leaves these signals to us.
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = [](int) { quitSignal_ = 1; };
        sigemptyset(&sa.sa_mask);
        // The first asks for the exit save; should the game be stuck, the next one ends it.
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
}

void Application::SetWindowRunner(ModeRunner runner) { TheRunners().window = std::move(runner); }
void Application::SetScreenshotRunner(ModeRunner runner) { TheRunners().screenshot = std::move(runner); }
void Application::SetMatchRunner(ModeRunner runner) { TheRunners().match = std::move(runner); }

// A name already listed keeps its place and gets the new description, so registering twice gives
// no second line in the usage text.
void Application::AddScenario(std::string name, std::string description) {
    for (auto& s : TheRunners().scenarios)
        if (s.first == name) {
            s.second = std::move(description);
            return;
        }
    TheRunners().scenarios.emplace_back(std::move(name), std::move(description));
}

const std::vector<std::pair<std::string, std::string>>& Application::scenarios() { return TheRunners().scenarios; }

void Application::Reset() {
    headless_ = false;
    quit_ = false;
    quitSignal_ = 0;
    exitCode_ = 0;
    closeExitCode_ = 0;
    options_ = CommandLine{};
    targetFrameRate = 60;
    vsync = true;
}

int Application::RunHeadlessFrames(World& world, int frames) {
    int run = 0;
    while ((frames < 0 || run < frames) && !quitRequested()) {
        world.Step(kHeadlessFrameTime);
        ++run;
    }
    return run;
}

// Every synthesized sound as WAV, with its levels on stdout, so anyone can listen and measure.
// Touches no profile.
static int DumpSounds(const AppSetup& setup, const std::string& dir) {
    SoundLibrary::LoadDefault();
    std::string table, error;
    if (!SoundLibrary::Dump(dir, table, error)) return Complain(setup, "--dump-sounds: " + error, 1);
    std::fputs(table.c_str(), stdout);
    return 0;
}

int Application::Main(int argc, char** argv, const AppSetup& setup) {
    CommandLine::Result parsed = CommandLine::Parse(argc, argv);
    if (!parsed.ok()) return Complain(setup, parsed.error, 2);
    if (parsed.options.help) {
        std::fputs(CommandLine::Usage(scenarios()).c_str(), stdout);
        return 0;
    }
    CatchQuitSignals();
    try {
        return Run(parsed.options, setup);
    } catch (const DataError& e) {
        return Complain(setup, e.what(), 1);
    } catch (const std::exception& e) {
        return Complain(setup, std::string("stopped: ") + e.what(), 1);
    }
}

int Application::Run(const CommandLine& options, const AppSetup& setup) {
    options_ = options;
    headless_ = options.headless;
    quit_ = false;
    exitCode_ = 0;
    closeExitCode_ = 0;

    if (options.headless && options.frames < 0 && options.matches < 0)
        return Complain(setup, "--headless needs --frames N or --matches N", 2);
    if (options.matches > 0 && !options.headless)
        return Complain(setup, "--matches only runs with --headless", 2);
    if (options.jobs != 1 && options.matches < 0)
        return Complain(setup, "--jobs only runs with --headless --matches", 2);
    // Matches on a named profile follow each other, each paying into it: workers would race to
    // save the same file.
    if (options.jobs > 1 && !options.profile.empty())
        return Complain(setup, "--jobs plays on a throwaway profile; leave out --profile to use it", 2);

    std::filesystem::path data = options.data.empty() ? setup.defaultDataDir : std::filesystem::path(options.data);
    std::error_code ec;
    if (!std::filesystem::is_directory(data, ec))
        return Complain(setup, (options.data.empty() ? "data folder '" : "--data '") + data.string() +
                                   "' is not a folder",
                        options.data.empty() ? 1 : 2);
    DataFiles::SetRoot(data);
    if (!options.dumpSounds.empty()) return DumpSounds(setup, options.dumpSounds);
    // Headless nothing is heard: clips keep their lengths and skip their rendering.
    SoundLibrary::SetSilent(options.headless);
    if (!options.arena.empty()) {
        // A plain name of a file in arenas/, never a path.
        bool plain = options.arena.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
        if (!plain || !std::filesystem::is_regular_file(DataFiles::PathOf("arenas/" + options.arena + ".json"), ec))
            return Complain(setup, "--arena '" + options.arena + "' is not an arena of " + data.string() + "/arenas", 2);
    }

    uint64_t seed = options.seed ? *options.seed
                                 : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::InitState(seed);

    platform::SetLogSink([](int level, std::string_view text) { Debug::Write(LogLevel(level), text); });

#ifdef __EMSCRIPTEN__
    const std::filesystem::path defaultProfile = platform::WebPreferenceStore::kFolder;
#else
    const std::filesystem::path defaultProfile = platform::FilePreferenceStore::DefaultFolder();
#endif
    std::filesystem::path profile = options.profile.empty() ? defaultProfile : std::filesystem::path(options.profile);
    if (!options.profile.empty() && std::filesystem::exists(profile, ec) && !std::filesystem::is_directory(profile, ec))
        return Complain(setup, "--profile '" + options.profile + "' is not a folder", 2);
    platform::Services services;
    services.haptics = std::make_unique<platform::SdlHaptics>();
#ifdef __EMSCRIPTEN__
    // In the browser: links open in a new tab, the save lives in the page's IndexedDB folder, and
    // there are no outside services to report to.
    services.browser = std::make_unique<platform::WebBrowser>();
    if (options.headless || !options.screenshot.empty())
        services.preferences = std::make_unique<platform::MemoryPreferenceStore>();
    else
        services.preferences = std::make_unique<platform::WebPreferenceStore>(profile);
    services.device = std::make_unique<platform::WebDeviceInfo>(setup.programName);
#else
    services.browser = std::make_unique<platform::XdgBrowser>();
    // Headless runs and screenshots are throwaway unless a profile is named: they never open,
    // lock, read or write the player's own save or event journal.
    const bool throwaway = options.profile.empty() && (options.headless || !options.screenshot.empty());
    if (throwaway) {
        services.preferences = std::make_unique<platform::MemoryPreferenceStore>();
    } else {
        services.preferences = std::make_unique<platform::FilePreferenceStore>(profile);
        if (setup.addOutsideServices) setup.addOutsideServices(services, profile);
    }
    services.device = std::make_unique<platform::MachineDeviceInfo>(setup.programName);
#endif
    platform::Services::Install(std::move(services));

    int code = 0;
    {
#ifdef __EMSCRIPTEN__
        // The browser runs the frames after main has returned, so the world must outlive it.
        World& world = *new World;
#else
        World world;
#endif
        if (setup.registerScenes) setup.registerScenes();
        const Runners& runners = TheRunners();
        if (options.headless && options.matches > 0) {
            if (!runners.match) return Complain(setup, "headless matches are not part of this build", 1);
            code = runners.match(world, options);
        } else if (!options.screenshot.empty()) {
            if (!runners.screenshot) return Complain(setup, "screenshots are not part of this build", 1);
            code = runners.screenshot(world, options);
        } else if (options.headless) {
            // A failed build has already logged its one line (file, field, problem).
            if (!SceneManager::LoadScene(setup.headlessScene)) return 1;
            RunHeadlessFrames(world, options.frames);
            code = quit_ ? exitCode_ : 0;
        } else {
            if (!runners.window) return Complain(setup, "this build has no window; use --headless", 1);
            // The window runner opens the sound device once it knows there is a display to play on.
            code = runners.window(world, options);
            if (code == 0 && !quit_) code = closeExitCode_;
        }
        SceneManager::Reset();
    }
    AudioEngine::Shutdown();
    if (auto* prefs = platform::Services::Current().preferences.get()) prefs->Save();
    platform::Services::Reset();
    return code;
}

}  // namespace td
