// The application object: reads the command line, installs the platform services, registers the
// scenes and runs the frame loop in the mode asked for (window, headless frames, headless
// matches, screenshot). Window, screenshot and match modes are plugged in by the layers that
// build them, and the outside services by the game's start-up, so the app itself knows nothing
// of rendering or of the game.
#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/command_line.h"

namespace td {

class World;
namespace platform {
struct Services;
}

struct AppSetup {
    std::string programName = "turret-derby";
    std::filesystem::path defaultDataDir;   // used when --data is not given
    std::string firstScene = "start";       // the scene a window opens with
    std::string headlessScene = "game";     // the scene --headless --frames runs
    std::function<void()> registerScenes;   // registers every scene builder
    // Adds the game's outside services (analytics, attribution, social) to a run that keeps its
    // save in `profile`; throwaway runs (headless, screenshots without --profile) get none.
    std::function<void(platform::Services& services, const std::filesystem::path& profile)> addOutsideServices;
};

class Application {
public:
    using ModeRunner = std::function<int(World& world, const CommandLine& options)>;

    // Paces the window loop (0: no cap), read every frame so a setting applies at once; the
    // driver's vsync is asked for too where `vsync` is set. Headless runs frames of exactly
    // 1/60 s as fast as it can.
    static inline int targetFrameRate = 60;
    static inline bool vsync = true;
    static constexpr float kHeadlessFrameTime = 1.f / 60.f;

    static int Main(int argc, char** argv, const AppSetup& setup);
    static int Run(const CommandLine& options, const AppSetup& setup);

    static bool isHeadless() { return headless_; }
    static const CommandLine& options() { return options_; }

    // Ends the loop after the current frame with this exit code.
    static void Quit(int exitCode = 0);
    // Quit was called, or a hang-up, terminate or interrupt signal arrived (each ends the run
    // as closing the window does: after the frame, with the exit save).
    static bool quitRequested() { return quit_ || quitSignal_ != 0; }
    // Catches SIGHUP, SIGTERM and SIGINT for quitRequested(), except those the process was started
    // ignoring (nohup). A second one of a kind ends the process at once.
    static void CatchQuitSignals();
    // The code the program ends with when the player closes the window instead (a start-up
    // that failed on screen sets 1).
    static void SetExitCodeOnClose(int exitCode) { closeExitCode_ = exitCode; }
    static int exitCode() { return exitCode_; }

    // Steps `frames` headless frames (or until Quit when frames < 0). Returns frames run.
    static int RunHeadlessFrames(World& world, int frames);

    static void SetWindowRunner(ModeRunner runner);
    static void SetScreenshotRunner(ModeRunner runner);
    static void SetMatchRunner(ModeRunner runner);
    static void AddScenario(std::string name, std::string description);
    static const std::vector<std::pair<std::string, std::string>>& scenarios();

    // Back to a fresh process's state (tests).
    static void Reset();

private:
    static inline bool headless_ = false;
    static inline bool quit_ = false;
    static inline volatile std::sig_atomic_t quitSignal_ = 0;
    static inline int exitCode_ = 0;
    static inline int closeExitCode_ = 0;
    static inline CommandLine options_{};
};

}  // namespace td
