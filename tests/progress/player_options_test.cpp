// The options beyond the switches: each one's effect (the mixer's gains as OpenAL holds them, a
// window's flags through a fake window, the quality the renderer draws with), what is kept in
// the profile, and what a bad stored value turns into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/openal_audio_backend.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/json_data.h"
#include "engine/render/display_control.h"
#include "engine/render/render_quality.h"
#include "engine/ui/ui.h"
#include "progress/player_options.h"
#include "support/headless_world.h"
#include "ui/frame_overlay.h"
#include "ui/option_rows.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// A window that only remembers what it was told.
struct FakeDisplay : DisplayControl {
    bool full = false;
    int fullscreenCalls = 0;
    WindowPlacement at{40, 30, 1100, 700};
    // Registers itself as the current display for as long as it lives, so it has to be built
    // before the options are loaded or they have no window to reach. The destructor takes the
    // registration back, or the pointer would outlive the object.
    FakeDisplay() { DisplayControl::SetCurrent(this); }
    ~FakeDisplay() override { DisplayControl::SetCurrent(nullptr); }
    bool fullscreen() const override { return full; }
    void SetFullscreen(bool on) override {
        full = on;
        ++fullscreenCalls;
        // Reports the change back, whoever asked for it. Setting the option and flipping the
        // window itself therefore end in the same notification.
        DisplayControl::NotifyFullscreen(on);
    }
    WindowPlacement placement() const override { return at; }
};

// One second of 441 Hz is 441 whole cycles, 50 samples each at 22050 Hz, so the loop's end meets
// its start without a jump.
AudioClipPtr Tone() {
    return SoundSynth::Build(
        "tone", DataNode::Parse(R"({"peak": 0.8, "layers": [{"wave": "sine", "freq": 441, "duration": 1.0}]})", "tone.json"),
        22050);
}

// Plays one looped voice in each sound group and compares the gains OpenAL holds with the sliders.
// Where no loopback device can be opened the test is skipped with the reason, not failed.
TEST(PlayerOptions, SlidersReachTheOpenALGainsAndZeroIsSilent) {
    HeadlessWorld hw;
    std::string error;
    auto loop = OpenALAudioBackend::OpenLoopback(22050, &error);
    if (!loop) GTEST_SKIP() << error;
    // Taken before the move, because loop no longer holds the backend once it is handed to the
    // engine.
    OpenALAudioBackend* al = loop.get();
    AudioEngine::Install(std::move(loop));
    AudioSource& engine = hw.Create("engine").AddComponent<AudioSource>();
    engine.clip = Tone();
    engine.loop = true;
    // A source volume other than 1 shows that the slider multiplies it and does not replace it.
    engine.volume = 0.5f;
    AudioSource& menu = hw.Create("menu").AddComponent<AudioSource>();
    menu.group = SoundGroup::Interface;
    menu.clip = Tone();
    menu.loop = true;
    engine.Play();
    menu.Play();
    hw.StepFrame();

    struct Case {
        int master, effects, interface;
    };
    // The master goes to the listener and the group sliders to the voices, so the two are checked
    // apart. With 50, 40, 100 the listener holds 0.5, the engine voice 0.5 x 0.4 = 0.2 and the
    // menu voice 1.0. The last row shows that a master of 0 leaves the voice gains as they were.
    for (const Case& c : {Case{100, 100, 100}, Case{50, 40, 100}, Case{100, 0, 65}, Case{0, 100, 100}}) {
        SCOPED_TRACE(::testing::Message() << c.master << " " << c.effects << " " << c.interface);
        Options::SetMasterVolume(c.master);
        Options::SetEffectsVolume(c.effects);
        Options::SetInterfaceVolume(c.interface);
        hw.StepFrame();  // sounding voices follow on their source's next update
        EXPECT_NEAR(al->listenerGain(), float(c.master) / 100.f, 1e-4f);
        EXPECT_NEAR(al->voiceGain(engine.voice()), 0.5f * float(c.effects) / 100.f, 1e-4f);
        EXPECT_NEAR(al->voiceGain(menu.voice()), float(c.interface) / 100.f, 1e-4f);
    }
    // 0 % is silence in the mix, not a faint sound.
    Options::SetMasterVolume(100);
    Options::SetInterfaceVolume(0);
    Options::SetEffectsVolume(0);
    hw.StepFrame();
    // The block is rendered twice into the same buffer and the peak is taken after the second
    // call, so what sounds right after the change of gain is not counted.
    std::vector<int16_t> buf(2205);
    al->Render(buf.data(), int(buf.size()));
    al->Render(buf.data(), int(buf.size()));
    int peak = 0;
    for (int16_t v : buf) peak = std::max(peak, std::abs(int(v)));
    // 16 out of 32767 is about 66 dB below full scale, which leaves room for rounding but not for
    // a faint tone.
    EXPECT_LT(peak, 16);
    // The sound switch still mutes everything whatever the sliders say.
    Options::SetEffectsVolume(100);
    // The global volume is a factor of its own on the listener. The master slider still stands at
    // 100, so the gain returns to exactly 1 when the switch comes back on.
    AudioEngine::SetGlobalVolume(0.f);
    EXPECT_EQ(al->listenerGain(), 0.f);
    AudioEngine::SetGlobalVolume(1.f);
    EXPECT_NEAR(al->listenerGain(), 1.f, 1e-4f);
}

// Drives a slider with a hand-moved pointer through press, drag and release. Preview changes the
// live volume, while commit stores it and sample plays the sound, both on release.
TEST(PlayerOptions, ADraggedSliderIsHeardAtOnceAndStoredOnceOnRelease) {
    HeadlessWorld hw;
    UIManualInput pointer;
    GameObject& canvas = hw.Create("Canvas");
    canvas.AddComponent<UIRoot>();
    UISystem::Get(hw.world()).SetInputSource(&pointer);
    UISlider& bar = UIBuilder::Bar("Bar", canvas.transform(), "bar_fill_blue", {0.f, 0.f}, {200.f, 30.f}, 1);
    bar.gameObject().GetComponent<UISprite>()->raycastTarget = true;
    OptionSlider& slider = bar.gameObject().AddComponent<OptionSlider>();
    slider.bar = &bar;
    slider.trackWidth = 200.f;
    int samples = 0;
    // The slider knows nothing of the options and works through these four functions. preview and
    // commit must act on the same volume, or the value heard while dragging would not be the one
    // stored.
    slider.read = [] { return Options::Current().effectsVolume; };
    slider.preview = [](int v) { Options::PreviewVolume(Options::Volume::Effects, v); };
    slider.commit = [](int v) { Options::SetEffectsVolume(v); };
    slider.sample = [&] { ++samples; };
    hw.StepFrame();
    UISystem& ui = UISystem::Get(hw.world());
    // The layout has to run before the nodes are read, since the bar's position on screen comes
    // from its node.
    ui.Layout();
    const UINode* node = nullptr;
    for (const UINode& n : ui.nodes())
        if (&n.widget->gameObject() == &bar.gameObject()) node = &n;
    ASSERT_NE(node, nullptr);
    // Saves are counted from here, so whatever the setup has stored does not matter.
    const int savesBefore = hw.prefs().saveCount;

    // Press a quarter along: 25 %; drag to three quarters: 75 %, heard, not yet stored.
    pointer.SetPointer(node->ToScreen({-50.f, 0.f}), true);
    hw.StepFrame();
    EXPECT_NEAR(AudioEngine::groupVolume(SoundGroup::Effects), 0.25f, 1e-5f);
    // The bar is 200 wide with x measured from its centre, so the share is (x + 100) / 200: these
    // points stand for 40, 60 and 75 %.
    for (float x : {-20.f, 20.f, 50.f}) {
        pointer.SetPointer(node->ToScreen({x, 0.f}), true);
        hw.StepFrame();
    }
    EXPECT_NEAR(AudioEngine::groupVolume(SoundGroup::Effects), 0.75f, 1e-5f);
    EXPECT_EQ(hw.prefs().saveCount, savesBefore) << "nothing stored while dragging";
    EXPECT_EQ(samples, 0);
    pointer.SetPointer(node->ToScreen({50.f, 0.f}), false);
    hw.StepFrame();
    // Stored as a whole percentage. The fallback of -1 lies outside the range, so a missing key
    // cannot pass for a value.
    EXPECT_EQ(hw.prefs().GetInt("VolumeEffects", -1), 75);
    EXPECT_EQ(hw.prefs().saveCount, savesBefore + 1) << "one save for the whole drag";
    EXPECT_EQ(samples, 1) << "the sample plays on release";

    // The − and + buttons: one step each, stored and sampled.
    slider.Step(-1);
    EXPECT_EQ(Options::Current().effectsVolume, 70);
    slider.Step(+1);
    slider.Step(+1);
    EXPECT_EQ(hw.prefs().GetInt("VolumeEffects", -1), 80);
    EXPECT_EQ(samples, 4);
}

TEST(PlayerOptions, WindowFlagsReachTheWindowAndItsOwnFlipsAreKept) {
    HeadlessWorld hw;
    FakeDisplay fake;
    // Links the window's own changes to the options. The F11 part below depends on it, as there
    // the flip starts at the window and not at Options.
    DisplayControl::SetFullscreenHandler([](bool on) { Options::NoteFullscreen(on); });
    // The fake starts windowed and vsync is on by default, so both stored values differ from the
    // starting state and prove that Load applied them.
    hw.prefs().SetInt("Fullscreen", 1);
    hw.prefs().SetInt("VSync", 0);
    Options::Load(hw.prefs());
    EXPECT_TRUE(fake.full);
    EXPECT_FALSE(Application::vsync) << "the window loop switches the driver's vsync from this";

    Options::SetVsync(true);
    EXPECT_TRUE(Application::vsync);
    EXPECT_EQ(hw.prefs().GetInt("VSync", -1), 1);
    Options::SetFullscreen(false);
    EXPECT_FALSE(fake.full);
    EXPECT_EQ(hw.prefs().GetInt("Fullscreen", -1), 0);

    // F11 flips the window itself; the option and the profile follow.
    fake.SetFullscreen(true);
    EXPECT_TRUE(Options::Current().fullscreen);
    EXPECT_EQ(hw.prefs().GetInt("Fullscreen", -1), 1);

    // The window's place is stored as one value at close and read back at the next start.
    Options::StoreWindowPlacement(fake.placement());
    // Reads the start values from the stored preferences. The window is optional: it is empty on a
    // profile that has never stored a placement or holds a bad one.
    const PlayerOptions start = Options::ReadWindowStart(hw.prefs());
    ASSERT_TRUE(start.window.has_value());
    EXPECT_EQ(*start.window, fake.at);
    EXPECT_TRUE(start.fullscreen);
    EXPECT_TRUE(start.vsync);
}

TEST(PlayerOptions, TheFrameCapAndVsyncReachTheWindowLoopsPacing) {
    HeadlessWorld hw;
    Options::Load(hw.prefs());
    EXPECT_EQ(Application::targetFrameRate, 60) << "60 unless chosen otherwise";
    EXPECT_TRUE(Application::vsync);
    struct Case {
        bool vsync;
        int cap;
    };
    // Vsync and the cap are set independently, and a cap of 0 is stored as it is and means no
    // limit. 60 comes last, so the cap differs from the one before in every round.
    for (const Case& c : {Case{false, 30}, Case{false, 0}, Case{true, 120}, Case{true, 60}}) {
        SCOPED_TRACE(::testing::Message() << c.vsync << " " << c.cap);
        Options::SetVsync(c.vsync);
        Options::SetFrameCap(c.cap);
        EXPECT_EQ(Application::targetFrameRate, c.cap);
        EXPECT_EQ(Application::vsync, c.vsync);
        EXPECT_EQ(hw.prefs().GetInt("FrameCap", -1), c.cap);
    }
    // 75 is not among the choices. The 60 read afterwards is both the default and the cap the last
    // round left in place.
    Options::SetFrameCap(75);
    EXPECT_EQ(Options::Current().frameCap, 60) << "only the listed caps";
    // The cap's steps wrap both ways.
    EXPECT_EQ(Options::NextFrameCap(0, +1), 30);
    EXPECT_EQ(Options::NextFrameCap(30, -1), 0);
    EXPECT_EQ(Options::NextFrameCap(60, +1), 120);
    EXPECT_EQ(Options::FrameCapText(0), "None");
}

// Follows a quality choice to the settings the renderer uses. A fixed choice maps straight to its
// level, while Auto uses the picked level, or High as long as nothing has been picked.
TEST(PlayerOptions, QualityReachesTheRendererAndAutoPicksFromFrameTimes) {
    HeadlessWorld hw;
    Options::Load(hw.prefs());
    EXPECT_EQ(Options::Current().quality, QualityChoice::Auto);
    EXPECT_EQ(RenderQuality::Current(), RenderQuality::For(QualityLevel::High)) << "High until Auto has measured";
    Options::SetQuality(QualityChoice::Low);
    EXPECT_EQ(RenderQuality::Current(), RenderQuality::For(QualityLevel::Low));
    EXPECT_EQ(hw.prefs().GetString("GraphicsQuality"), "low");
    Options::SetQuality(QualityChoice::Auto);
    // Sets the measured result by hand, so the test needs no frames. The choice itself stays Auto,
    // which is why the text names both.
    Options::SetAutoPicked(QualityLevel::Medium);
    EXPECT_EQ(RenderQuality::Current(), RenderQuality::For(QualityLevel::Medium));
    EXPECT_EQ(Options::QualityText(Options::Current()), "Auto (Medium)");

    struct Case {
        float ms;
        QualityLevel level;
    };
    for (const Case& c : {Case{16.7f, QualityLevel::High}, Case{33.f, QualityLevel::Medium}, Case{80.f, QualityLevel::Low}}) {
        // Ninety equal frame times in seconds, hence the division by 1000.
        std::vector<float> times(90, c.ms / 1000.f);
        // With 16.7 ms frames this one value would lift the average to about 22 ms, while the
        // median stays at 16.7.
        times[3] = 0.5f;  // one hitch does not move the median
        EXPECT_EQ(QualityLevel(AutoQualityProbe::Pick(times)), c.level) << c.ms;
    }
}

TEST(PlayerOptions, AutoMeasuresOnlyOnceWhereFramesAreDrawn) {
    HeadlessWorld hw;
    // Without this the headless world counts as not drawing, and the probe would not measure.
    hw.PretendDrawing();
    Options::Load(hw.prefs());
    hw.Create("probe").AddComponent<AutoQualityProbe>();
    // Covers the settling time and the measuring time, with half a second to spare for the pick to
    // be made and stored.
    hw.StepSeconds(AutoQualityProbe::kSettle + AutoQualityProbe::kMeasure + 0.5);
    ASSERT_TRUE(Options::Current().autoPicked.has_value());
    EXPECT_EQ(*Options::Current().autoPicked, QualityLevel::High) << "steady 60 fps frames";
    // The pick has a key of its own, apart from the player's choice in GraphicsQuality, so storing
    // it does not turn Auto into a fixed level.
    EXPECT_EQ(hw.prefs().GetString("GraphicsQualityAuto"), "high");
}

TEST(PlayerOptions, EverythingIsKeptAcrossAStart) {
    HeadlessWorld hw;
    Options::Load(hw.prefs());
    Options::SetMasterVolume(35);
    // Volumes move in steps of 5, and 62 lies nearer to 60 than to 65.
    Options::SetEffectsVolume(62);  // snaps to 60
    Options::SetInterfaceVolume(5);
    Options::SetFrameCap(120);
    Options::SetQuality(QualityChoice::Medium);
    Options::SetFrameOverlay(true);
    const PlayerOptions before = Options::Current();
    EXPECT_EQ(before.effectsVolume, 60);
    // Plays the part of a restart: the options in memory are cleared, the stored preferences stay,
    // and Load has to bring everything back from them.
    Options::Reset();
    Options::Load(hw.prefs());
    const PlayerOptions& after = Options::Current();
    EXPECT_EQ(after.masterVolume, 35);
    EXPECT_EQ(after.effectsVolume, 60);
    EXPECT_EQ(after.interfaceVolume, 5);
    EXPECT_EQ(after.frameCap, 120);
    EXPECT_EQ(after.quality, QualityChoice::Medium);
    EXPECT_TRUE(after.frameOverlay);
    // Load has to apply the values as well as read them, so the mixer and the renderer are checked
    // too.
    EXPECT_NEAR(AudioEngine::masterVolume(), 0.35f, 1e-5f);
    EXPECT_EQ(RenderQuality::Current(), RenderQuality::For(QualityLevel::Medium));
}

TEST(PlayerOptions, BadStoredValuesFallBackToTheirDefaults) {
    struct Case {
        const char* key;
        int asInt;            // stored as a whole number unless text is given
        const char* asText;
    };
    // The rows cover numbers out of range or off the 5-point steps, flags other than 0 and 1,
    // names not on the list, and text where a number belongs or the reverse. Even "60" as text is
    // refused for the cap. "auto" is a valid choice but not a level that can have been picked, and
    // a placement needs four numbers and a width above 0.
    const Case cases[] = {
        {"VolumeMaster", 101, nullptr},      {"VolumeMaster", -5, nullptr},    {"VolumeEffects", 33, nullptr},
        {"VolumeInterface", 0, "loud"},      {"Fullscreen", 2, nullptr},       {"VSync", 0, "yes"},
        {"FrameCap", 75, nullptr},           {"FrameCap", 0, "60"},            {"GraphicsQuality", 2, nullptr},
        {"GraphicsQuality", 0, "ultra"},     {"GraphicsQualityAuto", 0, "auto"}, {"FrameTimeOverlay", -1, nullptr},
        {"WindowPlacement", 0, "10,10,0,600"}, {"WindowPlacement", 0, "1,2,3"}, {"WindowPlacement", 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " " << (c.asText ? c.asText : std::to_string(c.asInt)));
        // A fresh world for each row keeps one row's bad value out of the next.
        HeadlessWorld hw;
        if (c.asText)
            hw.prefs().SetString(c.key, c.asText);
        else
            hw.prefs().SetInt(c.key, c.asInt);
        Options::Load(hw.prefs());
        const PlayerOptions& o = Options::Current();
        // The expected values come from a default-built PlayerOptions, so a changed default needs
        // no edit here. Checking every field also shows that one bad value does not disturb the
        // others.
        const PlayerOptions d;
        EXPECT_FALSE(hw.prefs().HasKey(c.key)) << "a bad value is dropped";
        EXPECT_EQ(o.masterVolume, d.masterVolume);
        EXPECT_EQ(o.effectsVolume, d.effectsVolume);
        EXPECT_EQ(o.interfaceVolume, d.interfaceVolume);
        EXPECT_EQ(o.fullscreen, d.fullscreen);
        EXPECT_EQ(o.vsync, d.vsync);
        EXPECT_EQ(o.frameCap, d.frameCap);
        EXPECT_EQ(o.quality, d.quality);
        EXPECT_FALSE(o.autoPicked.has_value());
        EXPECT_EQ(o.frameOverlay, d.frameOverlay);
        EXPECT_FALSE(o.window.has_value());
    }
}

TEST(WindowPlacement, ARememberedWindowIsFittedToTheScreensPresent) {
    // Two screens side by side, the second starting where the first ends at x = 1920. They differ
    // in height, so the screen that was chosen shows in the result.
    const std::vector<WindowPlacement> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1000}};
    struct Case {
        WindowPlacement wanted, got;
    };
    // Centring on the first screen gives (1920 - 1280) / 2 = 320 and (1040 - 720) / 2 = 160. The
    // window at x = 1900 keeps its 20 pixels on the first screen, as only its top is moved. The
    // oversized one covers 220 x 640 of the first screen and 1280 x 600 of the second, so it takes
    // the second.
    for (const Case& c : {
             Case{{100, 80, 1280, 720}, {100, 80, 1280, 720}},      // on the first screen: as it was
             Case{{2000, 100, 1100, 700}, {2000, 100, 1100, 700}},  // on the second
             Case{{5000, 100, 1280, 720}, {320, 160, 1280, 720}},   // that screen is gone: centred on the first
             Case{{1900, -50, 1280, 720}, {1900, 0, 1280, 720}},    // title bar above the top: brought down
             Case{{1700, 400, 4000, 3000}, {1920, 0, 1280, 1000}},  // larger than the screen it most covers: fills it
         }) {
        const WindowPlacement got = FitToScreens(c.wanted, two);
        EXPECT_EQ(got, c.got) << got.x << "," << got.y << " " << got.width << "x" << got.height;
    }
}

TEST(FrameTimeOverlay, ReadsFpsMillisecondsAndDrawsAndFollowsTheOption) {
    // Rates are rounded to whole frames and times to one decimal: 59.6 becomes 60 and 16.78
    // becomes 16.8.
    EXPECT_EQ(FrameTimeOverlay::Text(59.6f, 16.78f, 41), "60 fps  16.8 ms  41 draws");
    HeadlessWorld hw;
    Options::Load(hw.prefs());
    GameObject& root = hw.Create("Overlay");
    root.AddComponent<UIRoot>();
    GameObject& text = hw.Create("Text", &root.transform());
    UILabel& label = text.AddComponent<UILabel>();
    text.SetActive(false);
    // The overlay sits on the root and not on the text it shows and hides, so it stays active to
    // notice the option while the text is off.
    root.AddComponent<FrameTimeOverlay>().label = &label;
    hw.StepFrames(3);
    EXPECT_FALSE(text.activeSelf()) << "off by default";
    Options::SetFrameOverlay(true);
    hw.StepSeconds(0.6);
    EXPECT_TRUE(text.activeSelf());
    // The figures depend on the run, so only the fixed parts of the text are matched.
    EXPECT_NE(label.text.find(" fps  "), std::string::npos) << label.text;
    EXPECT_NE(label.text.find(" draws"), std::string::npos) << label.text;
}

}  // namespace
}  // namespace td
