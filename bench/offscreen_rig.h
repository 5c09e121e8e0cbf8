// A hidden GL window with a renderer drawing into an offscreen target, for benchmarks that draw.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace td::bench {

struct OffscreenRig {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

// Skips the benchmark (and returns no renderer) when the machine gives no GL context or target.
inline OffscreenRig OpenOffscreen(benchmark::State& state, int width = 1280, int height = 720) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    OffscreenRig rig;
    rig.window = Window::Open({"bench", width, height, false, true});
    if (!rig.window) {
        state.SkipWithError("no GL context");
        return rig;
    }
    rig.renderer = Renderer::Create();
    if (!rig.renderer || !rig.renderer->UseOffscreenTarget(width, height)) {
        state.SkipWithError("no offscreen target");
        rig.renderer.reset();
    }
    return rig;
}

}  // namespace td::bench
