// Game time. Written only by the world's frame loop (and reset by tests).
#pragma once

#include <cstdint>

namespace td {

struct Time {
    // Seconds of the current frame (the fixed step's length inside FixedUpdate).
    static inline float deltaTime = 0.f;
    static inline float unscaledDeltaTime = 0.f;
    // Game time runs at this rate: 0 freezes it (a paused match), so no fixed step, timed
    // routine, invoke or tween that follows game time advances; 1 is normal speed.
    static inline float timeScale = 1.f;
    // Game seconds since the world started, at the current frame.
    static inline double time = 0.0;
    static inline double fixedTime = 0.0;
    static inline float fixedDeltaTime = 0.02f;
    // Fixed steps per frame are capped; the rest of a long frame is dropped.
    static inline int maximumFixedStepsPerFrame = 5;
    static inline int64_t frameCount = 0;
    static inline bool inFixedTimeStep = false;
    // True while a frame is being stepped. Between frames frameCount already names the next one.
    static inline bool inFrame = false;
    // The frame in progress, or the last one finished when called between frames.
    static int64_t currentFrame() { return inFrame ? frameCount : frameCount - 1; }
    // Wall-clock seconds since start-up (for pacing and reports, never for game logic).
    static double realtimeSinceStartup();

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.f;
        timeScale = 1.f;
        time = fixedTime = 0.0;
        fixedDeltaTime = 0.02f;
        maximumFixedStepsPerFrame = 5;
        frameCount = 0;
        inFixedTimeStep = false;
        inFrame = false;
    }
};

}  // namespace td
