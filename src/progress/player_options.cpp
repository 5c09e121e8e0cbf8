/*
 * Keeps the one live set of player options, checks stored values on the way in, and pushes the
 * options to the mixer, renderer, frame pacing and window. Load fills a fresh PlayerOptions
 * through ReadAll, replaces gOptions and calls ApplyAll; ReadWindowStart uses the same reader but
 * returns a copy and leaves gOptions alone. Setters change gOptions before they apply anything,
 * because ApplyMixer, ApplyPacing and EffectiveQuality work from it. Without a preference store
 * nothing is saved, yet the change still takes effect in memory.
 */
#include "progress/player_options.h"

#include <algorithm>
#include <charconv>

#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "platform/preference_store.h"
#include "platform/services.h"
#include "progress/data_manager.h"

namespace td {

namespace {

using Type = platform::PreferenceStore::Type;

PlayerOptions gOptions;
TD_STATIC_RESET([] { gOptions = PlayerOptions{}; });

constexpr const char* kMaster = "VolumeMaster";
constexpr const char* kEffects = "VolumeEffects";
constexpr const char* kInterface = "VolumeInterface";
constexpr const char* kFullscreen = "Fullscreen";
constexpr const char* kVsync = "VSync";
constexpr const char* kFrameCap = "FrameCap";
constexpr const char* kQuality = "GraphicsQuality";
constexpr const char* kQualityPicked = "GraphicsQualityAuto";
constexpr const char* kOverlay = "FrameTimeOverlay";
constexpr const char* kWindow = "WindowPlacement";

// May be null; StoreInt, StoreText and SetQuality test it before writing.
platform::PreferenceStore* Store() { return platform::Services::Current().preferences.get(); }

// The value as the warning prints it, read by its actual stored type because that may be the very
// thing that is wrong. Text is cut to 32 bytes to keep the log line short.
std::string Shown(platform::PreferenceStore& s, const std::string& key) {
    switch (s.TypeOf(key)) {
        case Type::Int: return std::to_string(s.GetInt(key));
        case Type::Float: return Concat(s.GetFloat(key));
        case Type::String: return "\"" + s.GetString(key).substr(0, 32) + "\"";
        case Type::None: break;
    }
    return "nothing";
}

// The warning must come before the delete, since Shown reads the value still in the store. With
// the key gone, the next read takes the default silently.
void Drop(platform::PreferenceStore& s, const std::string& key, std::string_view why) {
    Debug::LogWarning(Concat("saved \"", key, "\" is ", Shown(s, key), " (", why, "); using its default"));
    s.DeleteKey(key);
}

// A stored whole number, or the fallback; wrong type or a value `valid` refuses is dropped.
template <typename Valid>
int ReadInt(platform::PreferenceStore& s, const char* key, int fallback, Valid valid, std::string_view what) {
    // A missing key is the normal first-start case and gives the fallback without a warning.
    const Type t = s.TypeOf(key);
    if (t == Type::None) return fallback;
    if (t != Type::Int) {
        Drop(s, key, "not a whole number");
        return fallback;
    }
    const int v = s.GetInt(key);
    if (!valid(v)) {
        Drop(s, key, what);
        return fallback;
    }
    return v;
}

// Only 0 and 1 pass; a stored 2 is dropped and does not count as true.
bool ReadFlag(platform::PreferenceStore& s, const char* key, bool fallback) {
    return ReadInt(s, key, fallback ? 1 : 0, [](int v) { return v == 0 || v == 1; }, "expected 0 or 1") == 1;
}

// A stored 47 is refused, not rounded. The setters store values from SnapVolume, which always pass
// this test.
int ReadVolume(platform::PreferenceStore& s, const char* key) {
    return ReadInt(s, key, 100, [](int v) { return v >= 0 && v <= 100 && v % PlayerOptions::kVolumeStep == 0; },
                   "expected 0 … 100 in steps of 5");
}

// False means either no key or a refused one. `parse` writes into the caller's own variable, so
// callers copy it into the options only after true.
template <typename Parse>
bool ReadText(platform::PreferenceStore& s, const char* key, Parse parse, std::string_view what) {
    const Type t = s.TypeOf(key);
    if (t == Type::None) return false;
    if (t != Type::String) {
        Drop(s, key, "not text");
        return false;
    }
    if (!parse(s.GetString(key))) {
        Drop(s, key, what);
        return false;
    }
    return true;
}

// QualityChoice has Auto at 0, so each fixed choice sits one above its QualityLevel. ChoiceName
// and EffectiveQuality undo the same offset; a new value in either enumeration has to keep it.
bool ParseChoice(const std::string& text, QualityChoice& out) {
    if (text == "auto") {
        out = QualityChoice::Auto;
        return true;
    }
    QualityLevel l;
    if (!ParseQualityLevel(text, l)) return false;
    out = QualityChoice(int(l) + 1);
    return true;
}

std::string ChoiceName(QualityChoice q) {
    return q == QualityChoice::Auto ? "auto" : std::string(QualityLevelName(QualityLevel(int(q) - 1)));
}

// "x,y,width,height", each a whole number, sides 1 … 16384.
bool ParsePlacement(const std::string& text, WindowPlacement& out) {
    int v[4];
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < 4; ++i) {
        // std::from_chars skips no blanks, so "10,20,1280,720" is read but "10, 20,1280,720" fails
        // at the space.
        auto [next, ec] = std::from_chars(p, end, v[i]);
        // Positions may be negative, as on a display left of or above the main one, but stay
        // within 65536 either way.
        if (ec != std::errc() || v[i] < -65536 || v[i] > 65536) return false;
        p = next;
        if (i < 3) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    // Text left after the fourth number, such as a fifth field, refuses the whole placement.
    if (p != end || v[2] < 1 || v[3] < 1 || v[2] > 16384 || v[3] > 16384) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// With `windowOnly` the volume, frame cap, quality and overlay keys are neither checked nor
// dropped, and those fields keep their defaults. Bad window keys are deleted in both modes.
void ReadAll(platform::PreferenceStore& s, PlayerOptions& o, bool windowOnly) {
    o.fullscreen = ReadFlag(s, kFullscreen, false);
    o.vsync = ReadFlag(s, kVsync, true);
    // Parsed into a local, so that a missing or refused key leaves `o.window` empty.
    WindowPlacement at;
    if (ReadText(s, kWindow, [&](const std::string& t) { return ParsePlacement(t, at); },
                 "not x,y,width,height in pixels"))
        o.window = at;
    if (windowOnly) return;
    o.masterVolume = ReadVolume(s, kMaster);
    o.effectsVolume = ReadVolume(s, kEffects);
    o.interfaceVolume = ReadVolume(s, kInterface);
    o.frameCap = ReadInt(
        s, kFrameCap, 60,
        [](int v) { return std::find(std::begin(Options::kFrameCaps), std::end(Options::kFrameCaps), v) != std::end(Options::kFrameCaps); },
        "expected 30, 60, 120 or 0 for none");
    QualityChoice q = QualityChoice::Auto;
    if (ReadText(s, kQuality, [&](const std::string& t) { return ParseChoice(t, q); },
                 "expected auto, low, medium or high"))
        o.quality = q;
    QualityLevel picked;
    if (ReadText(s, kQualityPicked, [&](const std::string& t) { return ParseQualityLevel(t, picked); },
                 "expected low, medium or high"))
        o.autoPicked = picked;
    o.frameOverlay = ReadFlag(s, kOverlay, false);
}

// One key, saved with the player's action like every other stored value (ProfileChange).
void StoreInt(const char* key, int value) {
    // Written is called only after a value has gone into the store; with no store there is nothing
    // to announce.
    platform::PreferenceStore* s = Store();
    if (!s) return;
    s->SetInt(key, value);
    ProfileChange::Written();
}

void StoreText(const char* key, const std::string& value) {
    platform::PreferenceStore* s = Store();
    if (!s) return;
    s->SetString(key, value);
    ProfileChange::Written();
}

void ApplyMixer() {
    // The options hold whole percentages and the audio engine gets fractions: 45 becomes 0.45.
    AudioEngine::SetMasterVolume(float(gOptions.masterVolume) / 100.f);
    AudioEngine::SetGroupVolume(SoundGroup::Effects, float(gOptions.effectsVolume) / 100.f);
    AudioEngine::SetGroupVolume(SoundGroup::Interface, float(gOptions.interfaceVolume) / 100.f);
}

// The window loop reads both every frame: it switches the driver's vsync and keeps the limiter
// at the cap (a little short of it under vsync, so no display beat is missed).
void ApplyPacing() {
    Application::targetFrameRate = Options::FrameRateTarget();
    Application::vsync = gOptions.vsync;
}

}  // namespace

// A fixed choice wins over any measurement: Medium is 2 as a choice and gives level 1, even when
// `autoPicked` holds something else.
QualityLevel PlayerOptions::EffectiveQuality() const {
    if (quality != QualityChoice::Auto) return QualityLevel(int(quality) - 1);
    return autoPicked.value_or(QualityLevel::High);
}

const PlayerOptions& Options::Current() { return gOptions; }

void Options::Load(platform::PreferenceStore& store) {
    // Starts from defaults and replaces gOptions whole, so an option without a stored key does not
    // keep its earlier value.
    PlayerOptions o;
    ReadAll(store, o, false);
    gOptions = o;
    ApplyAll();
}

PlayerOptions Options::ReadWindowStart(platform::PreferenceStore& store) {
    PlayerOptions o;
    ReadAll(store, o, true);
    return o;
}

void Options::ApplyAll() {
    ApplyMixer();
    RenderQuality::SetCurrent(RenderQuality::For(gOptions.EffectiveQuality()));
    if (DisplayControl* d = DisplayControl::Current()) {
        // Compared first, so a window already in the wanted mode is not switched again.
        if (d->fullscreen() != gOptions.fullscreen) d->SetFullscreen(gOptions.fullscreen);
    }
    ApplyPacing();
}

int Options::FrameRateTarget() { return gOptions.frameCap; }

// Touches only the audio engine. gOptions keeps the volume from before the drag, so an ApplyMixer
// call in the meantime brings that one back.
void Options::PreviewVolume(Volume which, int percent) {
    const float v = float(SnapVolume(percent)) / 100.f;
    switch (which) {
        case Volume::Master: AudioEngine::SetMasterVolume(v); break;
        case Volume::Effects: AudioEngine::SetGroupVolume(SoundGroup::Effects, v); break;
        case Volume::Interface: AudioEngine::SetGroupVolume(SoundGroup::Interface, v); break;
    }
}

void Options::SetMasterVolume(int percent) {
    gOptions.masterVolume = SnapVolume(percent);
    StoreInt(kMaster, gOptions.masterVolume);
    ApplyMixer();
}

void Options::SetEffectsVolume(int percent) {
    gOptions.effectsVolume = SnapVolume(percent);
    StoreInt(kEffects, gOptions.effectsVolume);
    ApplyMixer();
}

void Options::SetInterfaceVolume(int percent) {
    gOptions.interfaceVolume = SnapVolume(percent);
    StoreInt(kInterface, gOptions.interfaceVolume);
    ApplyMixer();
}

void Options::SetFullscreen(bool on) {
    // Set before the window switches: a NoteFullscreen call with the same value then finds nothing
    // to change and does not store again.
    gOptions.fullscreen = on;
    StoreInt(kFullscreen, on ? 1 : 0);
    if (DisplayControl* d = DisplayControl::Current())
        if (d->fullscreen() != on) d->SetFullscreen(on);
}

void Options::NoteFullscreen(bool on) {
    // An unchanged state returns early and so costs no save.
    if (gOptions.fullscreen == on) return;
    gOptions.fullscreen = on;
    StoreInt(kFullscreen, on ? 1 : 0);
}

void Options::SetVsync(bool on) {
    gOptions.vsync = on;
    StoreInt(kVsync, on ? 1 : 0);
    ApplyPacing();
}

void Options::SetFrameCap(int fps) {
    // An unlisted cap becomes 60, so the stored value is one that ReadAll accepts.
    if (std::find(std::begin(kFrameCaps), std::end(kFrameCaps), fps) == std::end(kFrameCaps)) fps = 60;
    gOptions.frameCap = fps;
    StoreInt(kFrameCap, fps);
    ApplyPacing();
}

void Options::SetQuality(QualityChoice choice) {
    gOptions.quality = choice;
    // Choosing Auto again measures again (the machine or its drivers may have changed).
    if (choice == QualityChoice::Auto) gOptions.autoPicked.reset();
    // Writes the choice and removes the old measurement under a single Written call, where going
    // through StoreText would announce the first write before the second was made.
    if (platform::PreferenceStore* s = Store()) {
        s->SetString(kQuality, ChoiceName(choice));
        if (choice == QualityChoice::Auto) s->DeleteKey(kQualityPicked);
        ProfileChange::Written();
    }
    RenderQuality::SetCurrent(RenderQuality::For(gOptions.EffectiveQuality()));
}

// Leaves `quality` as it is: if the player has meanwhile fixed a level, the measurement is kept
// but EffectiveQuality still returns the fixed one.
void Options::SetAutoPicked(QualityLevel level) {
    gOptions.autoPicked = level;
    StoreText(kQualityPicked, std::string(QualityLevelName(level)));
    RenderQuality::SetCurrent(RenderQuality::For(gOptions.EffectiveQuality()));
}

void Options::SetFrameOverlay(bool on) {
    gOptions.frameOverlay = on;
    StoreInt(kOverlay, on ? 1 : 0);
}

void Options::StoreWindowPlacement(const WindowPlacement& at) {
    // A window without an area is ignored and the last good placement stays; ParsePlacement would
    // refuse such a size anyway.
    if (at.width < 1 || at.height < 1) return;
    gOptions.window = at;
    StoreText(kWindow, Concat(at.x, ",", at.y, ",", at.width, ",", at.height));
}

int Options::SnapVolume(int percent) {
    const int step = PlayerOptions::kVolumeStep;
    const int clamped = std::clamp(percent, 0, 100);
    // Adds half a step, 2 in whole numbers, before dividing: 47 becomes 49 / 5 * 5 = 45, and 48
    // becomes 50. Clamping first keeps the result within 0 … 100.
    return (clamped + step / 2) / step * step;
}

int Options::NextFrameCap(int fps, int direction) {
    constexpr int n = int(std::size(kFrameCaps));
    int i = int(std::find(std::begin(kFrameCaps), std::end(kFrameCaps), fps) - std::begin(kFrameCaps));
    // An unlisted rate is treated as 60, so going up from it gives 120.
    if (i >= n) i = 1;
    // The added `n` keeps the index from going negative, as % keeps the sign in C++: from 30
    // downwards, -1 + 4 = 3 picks 0, no cap. A direction of 0 counts as forwards.
    return kFrameCaps[((i + (direction >= 0 ? 1 : -1)) % n + n) % n];
}

std::string Options::FrameCapText(int fps) { return fps <= 0 ? std::string("None") : Concat(fps, " fps"); }

std::string Options::QualityText(const PlayerOptions& o) {
    static const char* names[3] = {"Low", "Medium", "High"};
    if (o.quality != QualityChoice::Auto) return names[int(o.quality) - 1];
    // Nothing measured yet, so no level is named, although EffectiveQuality already draws at High.
    if (!o.autoPicked) return "Auto";
    return Concat("Auto (", names[int(*o.autoPicked)], ")");
}

QualityChoice Options::NextQuality(QualityChoice q, int direction) {
    // The number of QualityChoice values, which must grow with the enumeration. Backwards from
    // Auto wraps to High.
    const int n = 4;
    return QualityChoice(((int(q) + (direction >= 0 ? 1 : -1)) % n + n) % n);
}

void Options::Reset() { gOptions = PlayerOptions{}; }

}  // namespace td
