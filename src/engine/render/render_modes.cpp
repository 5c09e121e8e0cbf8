#include "engine/render/render_modes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/png_writer.h"
#include "engine/render/renderer.h"
#include "engine/render/scenario.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"

namespace td {

namespace {
// A stall (a breakpoint, a dragged window) must not turn into one huge game step. Frames up to
// half a second count in full, so timed scenes keep their time on a machine drawing only a few
// frames a second (software GL on a busy machine).
constexpr double kLongestFrame = 0.5;

double Now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

// Sleeps most of the wait and spins the last bit, since SDL_Delay is coarse.
void WaitUntil(double deadline) {
    for (;;) {
        double left = deadline - Now();
        if (left <= 0.0) return;
        // Wakes about 1 ms early, and with 2 ms or less left it just polls the clock. With 16.6 ms
        // left the delay is 15 ms, since 15.6 is cut to a whole number; the loop then measures
        // again.
        if (left > 0.002) SDL_Delay(Uint32((left - 0.001) * 1000.0));
    }
}

// Detaches the renderer from the world before the window (and its GL context) goes away.
struct RendererInWorld {
    World& world;
    Renderer* renderer = nullptr;
    ~RendererInWorld() {
        if (renderer) world.RemoveSystem(renderer);
    }
};
}  // namespace

int RunWindow(World& world, const WindowRunConfig& config) {
    // Without a display SDL falls back to a driver nobody can see: say so and stop at once.
    if (SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && IsDisplaylessVideoDriver(driver)) {
            std::fprintf(stderr,
                         "turret-derby: no display to play on (SDL video driver '%s'); use --headless --matches N "
                         "to simulate matches or --screenshot FILE to render a picture\n",
                         driver);
            return 1;
        }
    }
    if (config.openSound) config.openSound();
    WindowOptions wo;
    wo.title = config.title;
    wo.width = config.width;
    wo.height = config.height;
    wo.fullscreen = config.fullscreen;
    wo.placed = config.placed;
    wo.x = config.x;
    wo.y = config.y;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(wo, &error);
    if (!window) {
        std::fprintf(stderr, "turret-derby: %s (try --headless)\n", error.c_str());
        return 1;
    }
    // The settings reach the window through this while it stands.
    struct Installed {
        Window& w;
        explicit Installed(Window& window) : w(window) { DisplayControl::SetCurrent(&w); }
        ~Installed() {
            if (DisplayControl::Current() == &w) DisplayControl::SetCurrent(nullptr);
        }
    } installed(*window);
    std::unique_ptr<Renderer> renderer = Renderer::Create(&error);
    if (!renderer) {
        std::fprintf(stderr, "turret-derby: %s\n", error.c_str());
        return 1;
    }
    Renderer* frames = renderer.get();
#ifndef __EMSCRIPTEN__
    // A desktop window's back buffer is lost at each swap: frames go through a target of ours,
    // so a still frame draws only what changed and one with nothing new is not sent at all. (The
    // page's canvas keeps its picture itself.)
    frames->DrawIntoOwnTarget();
#endif
    RendererInWorld attached{world, frames};
    world.AddSystem(std::move(renderer));

    if (!config.firstScene.empty() && !SceneManager::LoadScene(config.firstScene)) return 1;

    // The physics keeps up with the longest frame the loop lets count, so a slow frame moves
    // the cars as far as the clock says.
    Time::maximumFixedStepsPerFrame =
        std::max(Time::maximumFixedStepsPerFrame, int(std::ceil(kLongestFrame / double(Time::fixedDeltaTime))));
#ifdef __EMSCRIPTEN__
    // The browser calls for frames (at the display's rate) once main has returned, so all the loop
    // needs lives on the heap; nothing after this line runs.
    struct BrowserLoop {
        World& world;
        std::unique_ptr<Window> window;
        RendererInWorld attached;
        WindowRunConfig config;
        double last;
    };
    auto* loop = new BrowserLoop{world, std::move(window), attached, config, Now()};
    attached.renderer = nullptr;
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto& l = *static_cast<BrowserLoop*>(arg);
            double start = Now();
            l.window->PumpEvents();
            double dt = std::min(start - l.last, kLongestFrame);
            l.last = start;
            l.world.Step(float(dt));
            l.window->SwapBuffers();
            // A page cannot close its tab: quitting stops the frames and the page says so.
            if (l.config.quitRequested && l.config.quitRequested()) {
                emscripten_cancel_main_loop();
                EM_ASM(if (Module["onGameEnded"]) Module["onGameEnded"]());
            }
        },
        loop, 0, true);
#endif
    bool vsyncAsked = false, vsyncOn = false;
    bool wasFocused = true;
    double last = Now(), lastInput = last;
    for (int frame = 0; config.maxFrames < 0 || frame < config.maxFrames; ++frame) {
        const FramePacing pacing = config.pacing ? config.pacing() : FramePacing{};
        if (frame == 0 || pacing.vsync != vsyncAsked) {
            vsyncAsked = pacing.vsync;
            vsyncOn = window->SetVsync(pacing.vsync) && pacing.vsync;
            Debug::Log(std::string("vsync ") + (vsyncOn ? "on" : pacing.vsync ? "refused by the driver" : "off"));
        }
        double start = Now();
        const std::clock_t cpuStart = std::clock();
        if (!window->PumpEvents()) break;
        if (window->lastEventCount() > 0) lastInput = start;
        double dt = std::min(start - last, kLongestFrame);
        last = start;
        world.Step(float(dt));
        // Nothing new: the window keeps showing the last picture (drawn again when exposed).
        const bool swapped = frames->Present(window->TakeExposed());
        if (swapped) window->SwapBuffers();
        if (config.quitRequested && config.quitRequested()) break;
        FrameFacts facts;
        facts.hidden = window->hidden();
        facts.focused = window->focused();
        if (facts.focused != wasFocused) {
            wasFocused = facts.focused;
            Debug::Log(facts.focused ? "window focused: full frame rate" : "window unfocused: frame rate lowered");
        }
        facts.idleAllowed = config.idleAllowed && config.idleAllowed();
        facts.secondsSinceInput = Now() - lastInput;
        facts.cpuSeconds = double(std::clock() - cpuStart) / double(CLOCKS_PER_SEC);
        // Without a swap, vsync did not hold the frame: the cap does (at least the display's 60).
        facts.vsyncOn = vsyncOn && swapped;
        double wait = MinimumFrameSeconds(pacing, facts);
        if (vsyncOn && !swapped) wait = std::max(wait, 1.0 / 60.0);
        WaitUntil(start + wait);
    }
    if (config.beforeClose) config.beforeClose();
    return 0;
}

int RunScreenshot(World& world, const ScreenshotConfig& config) {
    // Looked up before any window or GL work, so an unknown name ends the run early with the list
    // of known ones.
    const Scenario* scenario = Scenarios::Find(config.scenario);
    if (!scenario) {
        std::string names;
        for (const Scenario& s : Scenarios::All()) names += (names.empty() ? "" : ", ") + s.name;
        std::fprintf(stderr, "turret-derby: unknown scenario '%s' (known: %s)\n", config.scenario.c_str(),
                     names.c_str());
        return 2;
    }
    WindowOptions wo;
    wo.width = config.width;
    wo.height = config.height;
    wo.hidden = true;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(wo, &error);
    if (!window) {
        std::fprintf(stderr, "turret-derby: %s (SDL_VIDEODRIVER=offscreen renders without a display)\n",
                     error.c_str());
        return 1;
    }
    std::unique_ptr<Renderer> renderer = Renderer::Create(&error);
    if (!renderer || !renderer->UseOffscreenTarget(config.width, config.height)) {
        std::fprintf(stderr, "turret-derby: %s\n", renderer ? "offscreen target refused by the driver" : error.c_str());
        return 1;
    }
    // The picture has the asked size whatever the window system made of the window.
    Screen::SetSize(config.width, config.height);
    Renderer* r = renderer.get();
    RendererInWorld attached{world, r};
    world.AddSystem(std::move(renderer));

    {
        World::LifecycleBatch batch(world);
        scenario->build(world);
    }
    int frames = config.frames >= 0 ? config.frames : scenario->defaultFrames;
    // A request for 0 frames still steps once before the picture is read back.
    frames = std::max(frames, 1);
    for (int i = 0; i < frames; ++i) {
        window->PumpEvents();
        world.Step(1.f / 60.f);
    }
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (!r->ReadPixels(pixels, w, h)) {
        std::fprintf(stderr, "turret-derby: could not read the picture back\n");
        return 1;
    }
    if (!WritePng(config.file, w, h, pixels, &error)) {
        std::fprintf(stderr, "turret-derby: %s\n", error.c_str());
        return 1;
    }
    Debug::Log(Concat("screenshot of '", config.scenario, "' after ", frames, " frames: ", config.file, " (", w, "x",
                      h, ", ", r->drawCalls(), " draw calls)"));
    return 0;
}

}  // namespace td
