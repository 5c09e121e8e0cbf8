// The SDL window and its GL 3.3 core context. Pumping events hands every SDL event to the
// registered handler (the input layer), keeps Screen in step with the drawable size, and toggles
// fullscreen on F11 or Alt+Enter.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/display_control.h"

namespace td {

struct WindowOptions {
    std::string title = "Turret Derby";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Not shown on the desktop (screenshots and tests render into an offscreen target).
    bool hidden = false;
    // Where the window last was (kept by the game): fitted to the screens present, and
    // its size taken instead of width/height. Centred when not set.
    bool placed = false;
    int x = 0, y = 0;
};

// SDL's drivers that open no visible window ("offscreen", "dummy"): a game started on one would
// run where nobody can see it.
bool IsDisplaylessVideoDriver(std::string_view driver);

class Window final : public DisplayControl {
public:
    using EventHandler = std::function<void(const SDL_Event&)>;
    using SizeHandler = std::function<void(int width, int height)>;

    // Opens the window and makes its context current; nullptr with `error` filled when SDL or
    // GL could not be set up.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    // The smallest window the game lays out well: 960x540 lying, 540x960 standing (portrait).
    // A smaller size asked for is raised to it and resizing stops there (shown windows only).
    static constexpr int kMinLong = 960, kMinShort = 540;
    static void MinimumSizeFor(int width, int height, int& minWidth, int& minHeight);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Every event goes to this handler after the window has looked at it.
    static void SetEventHandler(EventHandler handler);
    // Told the drawable size when the window opens and whenever it changes.
    static void SetScreenSizeHandler(SizeHandler handler);

    // Handles pending events. False once the window has been asked to close.
    bool PumpEvents();
    void SwapBuffers();
    void SetFullscreen(bool on) override;
    // Events the last PumpEvents handled (the player's input among them).
    int lastEventCount() const { return lastEvents_; }
    // The window system asked for its picture again (uncovered, shown) since the last call.
    bool TakeExposed() {
        const bool e = exposed_;
        exposed_ = false;
        return e;
    }
    bool hidden() const;
    bool focused() const;
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool fullscreen() const override { return fullscreen_; }
    // Asks the driver to wait for the display on every swap; false when it cannot.
    bool SetVsync(bool on);
    bool vsync() const { return vsync_; }
    WindowPlacement placement() const override { return placement_; }
    int drawableWidth() const { return width_; }
    int drawableHeight() const { return height_; }
    SDL_Window* sdl() const { return window_; }

private:
    Window() = default;
    void RefreshSize();
    void RememberPlacement();
    bool HandleOwn(const SDL_Event& e);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool fullscreen_ = false;
    bool keepMinimum_ = false;
    bool closed_ = false;
    bool exposed_ = false;
    bool vsync_ = false;
    int width_ = 0, height_ = 0;
    int lastEvents_ = 0;
    WindowPlacement placement_;
};

}  // namespace td
