// The two ways the game shows pictures: the interactive window loop and the one-shot screenshot.
// They take plain settings so this folder needs nothing of the app; the program's main adapts its
// command line to them.
#pragma once

#include <functional>
#include <string>

#include "engine/render/frame_pacing.h"

namespace td {

class World;

struct WindowRunConfig {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Where the window was last time (see WindowOptions::placed).
    bool placed = false;
    int x = 0, y = 0;
    std::string title = "Turret Derby";
    // Loaded once the window is up; empty loads nothing.
    std::string firstScene;
    // The cap and vsync to pace to (read every frame, so the game's settings apply at once).
    std::function<FramePacing()> pacing;
    // True while the screen shown may idle on a CPU budget (the game: no match running).
    std::function<bool()> idleAllowed;
    // Polled after every frame; true ends the loop.
    std::function<bool()> quitRequested;
    // Stop after this many frames (< 0: run until closed).
    int maxFrames = -1;
    // Called once there is a display to play on, before the window opens (the program opens
    // the sound device here).
    std::function<void()> openSound;
    // Called once the loop ends, while the window (DisplayControl::Current()) still stands.
    std::function<void()> beforeClose;
};

struct ScreenshotConfig {
    std::string file;
    std::string scenario = "demo";
    int width = 1280;
    int height = 720;
    int frames = -1;  // < 0: the scenario's own default
};

// Opens the window, loads the first scene and runs frames until the window closes or the game
// quits. 0 on a normal end, 1 when no window could be opened.
int RunWindow(World& world, const WindowRunConfig& config);

// Builds the scenario, steps its frames at 1/60 s, renders offscreen and writes the PNG.
// 0 when written; 2 for an unknown scenario; 1 when GL or the file failed.
int RunScreenshot(World& world, const ScreenshotConfig& config);

}  // namespace td
