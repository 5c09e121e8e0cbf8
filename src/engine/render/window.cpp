/*
 * Opens an SDL window with a current OpenGL context, tracks its size, place and fullscreen state,
 * and passes SDL's events on. Open sets up video, GL attributes, window and context in that order,
 * because each step needs the one before. PumpEvents lets HandleOwn update the window first and
 * then calls the registered event handler. Size changes meet in RefreshSize, which writes Screen
 * before it calls the size handler. Both handlers are shared by the whole process, so they can be
 * set before a window exists.
 */
#include "engine/render/window.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/render/screen.h"

namespace td {

namespace {
Window::EventHandler& TheEventHandler() {
    static Window::EventHandler h;
    return h;
}
Window::SizeHandler& TheSizeHandler() {
    static Window::SizeHandler h;
    return h;
}

#ifdef __EMSCRIPTEN__
// The page sizes the canvas (the whole browser window, phones included): no minimum to keep.
constexpr bool kKeepsMinimum = false;
#else
constexpr bool kKeepsMinimum = true;
#endif
}  // namespace

bool IsDisplaylessVideoDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

void Window::SetEventHandler(EventHandler handler) { TheEventHandler() = std::move(handler); }
void Window::SetScreenSizeHandler(SizeHandler handler) { TheSizeHandler() = std::move(handler); }

// A square counts as lying: 800x800 gets 960x540, while 600x800 gets 540x960.
void Window::MinimumSizeFor(int width, int height, int& minWidth, int& minHeight) {
    const bool standing = height > width;
    minWidth = standing ? kMinShort : kMinLong;
    minHeight = standing ? kMinLong : kMinShort;
}

// Once w exists it owns the half-made window, so a failing return lets the destructor release what
// was made so far.
std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what;
        return nullptr;
    };
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("cannot start video: ") + SDL_GetError());
#ifdef __EMSCRIPTEN__
    // The browser offers WebGL2, which is OpenGL ES 3.0.
    constexpr int kGlVersion = 30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    const char* kGlName = "GL ES 3.0";
    const char* kGlNeeded = "GL ES 3.0";
#else
    constexpr int kGlVersion = 33;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    const char* kGlName = "GL 3.3 core";
    const char* kGlNeeded = "GL 3.3";
#endif
    // The version is packed as major times ten plus minor, the form epoxy_gl_version answers in:
    // 33 asks for 3 and 3. SDL uses these attributes when it makes the window and context, so they
    // must be set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGlVersion / 10);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlVersion % 10);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A window on the desktop keeps the minimum; a hidden one (pictures, tests) renders the exact
    // size asked for.
    int minW = 1, minH = 1;
    if (!o.hidden && kKeepsMinimum) MinimumSizeFor(o.width, o.height, minW, minH);
    // Each side is raised by itself: 800x600 is lying, so its minimum is 960x540 and it opens at
    // 960x600.
    const int width = std::max(o.width, minW), height = std::max(o.height, minH);
    if (width != o.width || height != o.height)
        Debug::LogWarning("window " + std::to_string(o.width) + "x" + std::to_string(o.height) + " is below the " +
                          std::to_string(minW) + "x" + std::to_string(minH) + " minimum; opening " +
                          std::to_string(width) + "x" + std::to_string(height));
    WindowPlacement at{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), width, height};
    if (o.placed && !o.hidden) {
        std::vector<WindowPlacement> screens;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayUsableBounds(i, &r) == 0) screens.push_back({r.x, r.y, r.w, r.h});
        }
        if (!screens.empty()) {
            at = FitToScreens({o.x, o.y, width, height}, screens);
            // Whatever size the fit gives, the minimum wins, even if the window then reaches past
            // its screen.
            at.width = std::max(at.width, minW);
            at.height = std::max(at.height, minH);
        }
    }
    w->window_ = SDL_CreateWindow(o.title.c_str(), at.x, at.y, at.width, at.height, flags);
    if (!w->window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
    w->keepMinimum_ = !o.hidden && kKeepsMinimum;
    if (w->keepMinimum_) SDL_SetWindowMinimumSize(w->window_, minW, minH);
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("cannot make a ") + kGlName + " context: " + SDL_GetError());
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // epoxy asks the current context for its version, so this must come after SDL_GL_MakeCurrent.
    // A driver offering 3.2 answers 32, which is below 33.
    if (epoxy_gl_version() < kGlVersion) return fail(std::string(kGlNeeded) + " is needed, the driver offers " +
                                             std::to_string(epoxy_gl_version() / 10) + "." +
                                             std::to_string(epoxy_gl_version() % 10));
    // Vsync is the loop's to switch on (RunWindow); pictures and tests never wait for a display.
    SDL_GL_SetSwapInterval(0);
    // Set before the two calls below: RememberPlacement skips a fullscreen window, and RefreshSize
    // copies the flag into Screen.
    w->fullscreen_ = o.fullscreen;
    w->RememberPlacement();
    w->RefreshSize();
    return w;
}

bool Window::SetVsync(bool on) {
    // Adaptive sync first (a late frame tears rather than waits a whole refresh), then plain.
    bool ok = on ? (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) : SDL_GL_SetSwapInterval(0) == 0;
    // Read back from SDL rather than taken from `on`, so vsync() tells the state in force even
    // after a refused request. Adaptive sync reads as -1 and counts as on.
    vsync_ = SDL_GL_GetSwapInterval() != 0;
    return ok;
}

void Window::RememberPlacement() {
    // Only a plain window's place is worth keeping: fullscreen and maximised ones cover a screen.
    if (fullscreen_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
    // Measured in window units, as SDL_CreateWindow takes them, not in drawable pixels. An empty
    // size leaves the last good placement standing.
    WindowPlacement p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    if (p.width > 0 && p.height > 0) placement_ = p;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

void Window::RefreshSize() {
    // A window stood up (taller than wide) keeps the standing minimum, a lying one the lying.
    if (keepMinimum_) {
        // The minimum is set in window units, which on a high-DPI display can differ from the
        // drawable pixels read below: a 1280x720 window may have 2560x1440 of them.
        int ww = 0, wh = 0, minW = 0, minH = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        MinimumSizeFor(ww, wh, minW, minH);
        SDL_SetWindowMinimumSize(window_, minW, minH);
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    width_ = std::max(w, 1);
    height_ = std::max(h, 1);
    Screen::SetSize(width_, height_);
    Screen::fullScreen = fullscreen_;
    if (TheSizeHandler()) TheSizeHandler()(width_, height_);
}

// A refused switch leaves fullscreen_ and the size as they were. After a good one the flag is set
// first, since RefreshSize publishes it, and NotifyFullscreen comes last, when Screen is up to
// date.
void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Debug::LogWarning(std::string("fullscreen switch failed: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    RefreshSize();
    DisplayControl::NotifyFullscreen(on);
}

// The answer says whether the event was the window's own. PumpEvents passes the event on either
// way, so F11 reaches the handler too.
bool Window::HandleOwn(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                RefreshSize();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED)
                RememberPlacement();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                exposed_ = true;
            return true;
        case SDL_KEYDOWN:
            // A held key sends repeats, which would flip fullscreen back and forth.
            if (e.key.repeat) return false;
            if (e.key.keysym.sym == SDLK_F11 ||
                ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))
                ToggleFullscreen();
            return false;
        default:
            return false;
    }
}


bool Window::hidden() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

bool Window::focused() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

// Empties the queue even after a close request, so the handler still sees the events behind it.
// Nothing sets closed_ back, so later calls answer false too.
bool Window::PumpEvents() {
    SDL_Event e;
    lastEvents_ = 0;
    while (SDL_PollEvent(&e)) {
        ++lastEvents_;
        HandleOwn(e);
        if (TheEventHandler()) TheEventHandler()(e);
    }
    return !closed_;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

}  // namespace td
