// The player's options beyond the sound and vibration switches: the mixer's three sliders, the
// window (fullscreen, vsync, frame-rate cap, where it was), the graphics quality and the
// frame-time overlay. Each is checked when the profile wakes (a wrong type or value goes back to
// its default with one warning), stored with one save per change, and applied at once.
#pragma once

#include <optional>
#include <string>

#include "engine/render/display_control.h"
#include "engine/render/render_quality.h"

namespace td {

namespace platform {
class PreferenceStore;
}

enum class QualityChoice { Auto, Low, Medium, High };

struct PlayerOptions {
    static constexpr int kVolumeStep = 5;
    int masterVolume = 100;     // % in steps of 5; 0 is silent
    int effectsVolume = 100;    // shots, hits, blasts, engines
    int interfaceVolume = 100;  // menus, countdown, result
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 60;  // 30, 60, 120, or 0 for none
    QualityChoice quality = QualityChoice::Auto;
    std::optional<QualityLevel> autoPicked;  // what Auto measured, once
    bool frameOverlay = false;
    std::optional<WindowPlacement> window;

    // The level drawn: the choice, or what Auto picked (High until it has measured).
    QualityLevel EffectiveQuality() const;
};

class Options {
public:
    static constexpr int kFrameCaps[4] = {30, 60, 120, 0};

    static const PlayerOptions& Current();
    // Checks the stored keys (a bad one is deleted, with a warning naming it), reads them
    // and applies everything.
    static void Load(platform::PreferenceStore& store);
    // What a window opening before the profile wakes needs: fullscreen, vsync, placement.
    static PlayerOptions ReadWindowStart(platform::PreferenceStore& store);
    // Pushes every option to the mixer, the renderer's quality, the frame-rate target and the
    // window (when one stands).
    static void ApplyAll();
    // Frames per second the window loop paces to at most (0: no cap).
    static int FrameRateTarget();

    // A slider being dragged: heard at once, stored only when let go (Set…Volume).
    enum class Volume { Master, Effects, Interface };
    static void PreviewVolume(Volume which, int percent);

    // Each stores its key, saves once and applies. Volumes snap to the step and to 0 … 100.
    static void SetMasterVolume(int percent);
    static void SetEffectsVolume(int percent);
    static void SetInterfaceVolume(int percent);
    static void SetFullscreen(bool on);
    static void SetVsync(bool on);
    static void SetFrameCap(int fps);
    static void SetQuality(QualityChoice choice);
    // Auto's measurement, kept so later starts need not measure again.
    static void SetAutoPicked(QualityLevel level);
    static void SetFrameOverlay(bool on);
    // The window's place and size, stored in one save (when the game closes).
    static void StoreWindowPlacement(const WindowPlacement& at);
    // The window flipped fullscreen by itself (F11, Alt+Enter): remembered, nothing pushed back.
    static void NoteFullscreen(bool on);

    static int SnapVolume(int percent);
    // The cap after `fps` in the list (wrapping), and before it.
    static int NextFrameCap(int fps, int direction);
    static std::string FrameCapText(int fps);      // "60 fps", "None"
    static std::string QualityText(const PlayerOptions& o);  // "Auto (Medium)", "Low"
    static QualityChoice NextQuality(QualityChoice q, int direction);

    // Back to defaults, applying nothing (tests, a new world).
    static void Reset();
};

}  // namespace td
