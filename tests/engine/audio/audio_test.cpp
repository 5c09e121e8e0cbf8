/*
 * Checks sound from recipe to mixed output. JSON recipes are built into clips whose samples are
 * measured directly; sources and the listener then run against a recording backend, which tells
 * what was started and what still sounds as simulated time passes; the last tests play through
 * OpenAL Soft, on its null device or on a loopback device that renders the mix into a buffer. The
 * backend and the listener's volume are shared static state. A new HeadlessWorld starts from full
 * volume and a recording backend, so tests create it before they choose another backend.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/openal_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/audio/sound_synth.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Builds a clip straight from recipe text. Tests rely on both fixed names: CountPlayed looks for
// "test", and the error checks look for "recipe.json". At the default rate 0.25 s makes 2000
// samples.
AudioClipPtr Synth(const std::string& json, int rate = 8000) {
    return SoundSynth::Build("test", DataNode::Parse(json, "recipe.json"), rate);
}

// Largest absolute sample in [from, to), with `to` cut to the clip's length; an empty range gives
// 0.
int Peak(const AudioClip& c, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    for (size_t i = from; i < std::min(to, c.samples()); ++i) p = std::max(p, std::abs(int(c.data()[i])));
    return p;
}

struct LengthCase {
    const char* recipe;
    float seconds;
};

// The second recipe has noise ending at 0.1 s and a saw at 0.3 + 0.2 = 0.5 s, so the clip lasts
// 0.5 s. A `sequence` plays its notes one after another, 3 × 0.1 = 0.3 s, while `notes` sound
// together and last one duration.
TEST(SoundSynthTest, ClipLastsUntilItsLatestLayerEnds) {
    const LengthCase cases[] = {
        {R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0.25}]})", 0.25f},
        {R"({"layers": [{"wave": "noise", "duration": 0.1},
                        {"wave": "saw", "freq": [100, 50], "start": 0.3, "duration": 0.2}]})", 0.5f},
        {R"({"layers": [{"wave": "square", "sequence": ["C5", "E5", "G5"], "step": 0.1}]})", 0.3f},
        {R"({"layers": [{"wave": "triangle", "notes": ["C4", "E4", "G4"], "duration": 1.5}]})", 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        AudioClipPtr clip = Synth(c.recipe);
        EXPECT_EQ(clip->frequency(), 8000);
        // Rounded, not truncated, so that a float product just under a whole number does not lose
        // a sample.
        EXPECT_EQ(clip->samples(), size_t(std::lround(c.seconds * 8000.f)));
        EXPECT_NEAR(clip->length(), c.seconds, 1e-3f);
    }
}

TEST(SoundSynthTest, LoudMixesAreNormalisedToThePeakNotClipped) {
    // Five full-scale layers on top of each other would be five times too loud unscaled.
    AudioClipPtr clip = Synth(R"({"peak": 0.9, "layers": [
        {"wave": "square", "freq": 200, "duration": 0.2}, {"wave": "square", "freq": 200, "duration": 0.2},
        {"wave": "saw", "freq": 300, "duration": 0.2}, {"wave": "noise", "duration": 0.2},
        {"wave": "sine", "freq": 100, "duration": 0.2, "volume": 4}]})");
    // 0.9 × 32767 gives 29490, with 2 steps of slack for rounding.
    EXPECT_NEAR(Peak(*clip), int(0.9f * 32767.f), 2);
    AudioClipPtr quiet = Synth(R"({"peak": 0.3, "layers": [{"wave": "sine", "freq": 100, "duration": 0.2, "volume": 0.01}]})");
    // Scaling works upwards as well: a layer at volume 0.01 is raised to the asked peak, 9830.
    EXPECT_NEAR(Peak(*quiet), int(0.3f * 32767.f), 2);
}

TEST(SoundSynthTest, EnvelopeShapesTheSound) {
    // 0.1 s attack, 0.1 s decay to half, hold, 0.1 s release, on a 0.5 s square wave.
    AudioClipPtr c = Synth(R"({"peak": 1.0, "layers": [{"wave": "square", "freq": 400, "duration": 0.5,
        "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.1}}]})");
    // Turns a window in seconds into sample indices: 0.25 to 0.35 s is samples 2000 to 2800,
    // inside the hold that runs from 0.2 to 0.4 s.
    auto at = [&](float t0, float t1) { return Peak(*c, size_t(t0 * 8000), size_t(t1 * 8000)); };
    EXPECT_LT(at(0.f, 0.01f), 4000);             // starts from silence: no click
    EXPECT_GT(at(0.09f, 0.11f), 30000);           // top of the attack
    EXPECT_NEAR(at(0.25f, 0.35f), 16384, 400);    // sustained at half
    EXPECT_LT(at(0.499f, 0.5f), 400);             // released to silence
}

TEST(SoundSynthTest, LowpassTakesTheEdgeOffNoise) {
    // Mean jump between neighbouring samples: high frequencies make it large, a smooth wave keeps
    // it small. The two recipes differ in nothing but the filter.
    auto roughness = [](const AudioClip& c) {
        double d = 0.0;
        for (size_t i = 1; i < c.samples(); ++i) d += std::abs(c.data()[i] - c.data()[i - 1]);
        return d / double(c.samples());
    };
    AudioClipPtr raw = Synth(R"({"layers": [{"wave": "noise", "duration": 0.3}]})");
    AudioClipPtr dull = Synth(R"({"layers": [{"wave": "noise", "duration": 0.3, "filter": {"type": "lowpass", "cutoff": 300}}]})");
    EXPECT_LT(roughness(*dull), roughness(*raw) * 0.3);
}

// Equal temperament from A4 = 440 Hz, a factor of 2^(1/12) per semitone. C4 lies nine semitones
// below, 440 × 2^(-9/12) = 261.626, and Eb3 eighteen below, 155.563.
TEST(SoundSynthTest, NotesByName) {
    const std::pair<const char*, float> cases[] = {{"A4", 440.f}, {"A5", 880.f}, {"C4", 261.626f}, {"C#5", 554.365f},
                                                   {"Eb3", 155.563f}};
    for (auto [name, hz] : cases) {
        float f = 0.f;
        ASSERT_TRUE(SoundSynth::ParseNote(name, f)) << name;
        EXPECT_NEAR(f, hz, 0.01f) << name;
    }
    float f;
    // H is not a note letter here, and a letter without an octave is refused too.
    EXPECT_FALSE(SoundSynth::ParseNote("H2", f));
    EXPECT_FALSE(SoundSynth::ParseNote("A", f));
}

TEST(SoundSynthTest, BadRecipesNameTheField) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"layers": [{"wave": "kazoo", "freq": 1, "duration": 1}]})", "layers[0].wave"},
        {R"({"layers": [{"wave": "sine", "duration": 1}]})", "layers[0]"},
        {R"({"layers": [{"wave": "sine", "freq": "Q9", "duration": 1}]})", "layers[0].freq"},
        {R"({"layers": [{"wave": "sine", "freq": 100, "duration": -1}]})", "layers[0].duration"},
        {R"({"layers": [{"wave": "sine", "freq": 100, "duration": 60}]})", "longer than 10"},
        {R"({"peak": 2, "layers": [{"wave": "sine", "freq": 100, "duration": 1}]})", "peak"},
        {R"({"layers": []})", "layers"},
        {R"({"layers": [{"wave": "noise", "duration": 1, "filter": {"type": "notch", "cutoff": 5}}]})", "filter.type"},
    };
    for (auto [json, field] : cases) {
        try {
            Synth(json);
            // Reached when Synth returned without throwing. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "accepted " << json;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("recipe.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
}

TEST(SoundLibraryTest, EveryShippedRecipeBuildsAndIsAudible) {
    HeadlessWorld hw;
    SoundLibrary::LoadDefault();
    const char* needed[] = {"button_click", "button_wrong", "countdown_beep", "countdown_go", "screen_win",
                            "screen_fail", "unlock_upgrade", "new_box", "gacha_reward", "menu_car_out",
                            "shot_machinegun", "shot_gatlin", "shot_rocket", "shot_cannon", "bullet_hit",
                            "explosion_1", "explosion_2", "explosion_3", "crash_boom", "pickup_health",
                            "car_death", "engine_loop", "coin_count", "box_open", "card_reveal", "spin_tick"};
    for (const char* n : needed) {
        SCOPED_TRACE(n);
        AudioClipPtr c = SoundLibrary::Get(n);
        ASSERT_TRUE(c);
        EXPECT_GT(c->length(), 0.01f);
        EXPECT_LE(c->length(), 2.5f);
        EXPECT_GT(Peak(*c), 4000);  // quiet ticks included; loudness is checked clip by clip elsewhere
        // Strictly below full scale, so no sample of a shipped clip may touch the limit.
        EXPECT_LT(Peak(*c), 32767);
    }
    // Starts after the loop, so it sees the two failed lookups alone. Both return null, but the
    // missing name is logged once, which keeps a sound asked for again and again from flooding the
    // log.
    Debug::Capture log;
    EXPECT_FALSE(SoundLibrary::Get("no_such_sound"));
    EXPECT_FALSE(SoundLibrary::Get("no_such_sound"));
    EXPECT_EQ(log.Count("no_such_sound"), 1u);
}

// --- sources and the listener, through the recording backend ---------------------------------

class AudioSourceTest : public ::testing::Test {
protected:
    HeadlessWorld hw;
    // Depends on `hw` being declared above it: the world is set up first, then the recorder the
    // tests read from is installed.
    RecordingAudioBackend* rec = &AudioEngine::UseRecording();
    AudioClipPtr shot = Synth(R"({"layers": [{"wave": "noise", "duration": 0.5}]})");
    AudioClipPtr beep = Synth(R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0.2}]})");

    AudioSource& NewSource() { return hw.Create("speaker").AddComponent<AudioSource>(); }
};

TEST_F(AudioSourceTest, PlayRestartsTheSourceButOneShotsOverlap) {
    AudioSource& s = NewSource();
    s.clip = shot;
    s.volume = 0.5f;
    s.Play();
    s.Play();
    s.Play();
    EXPECT_EQ(rec->CountPlayed("test"), 3);
    EXPECT_EQ(rec->Sounding().size(), 1u);  // each Play cut the one before
    EXPECT_TRUE(s.isPlaying());

    s.PlayOneShot(beep, 1.f);
    s.PlayOneShot(beep, 0.4f);
    auto now = rec->Sounding();
    ASSERT_EQ(now.size(), 3u);
    // A one-shot's volume is multiplied by the source's: 0.5 × 1 = 0.5 and 0.5 × 0.4 = 0.2. Index
    // 0 is the source's own voice, which started earlier.
    EXPECT_FLOAT_EQ(now[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(now[2].volume, 0.2f);
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    EXPECT_TRUE(s.isPlaying());  // the one-shots left the source's own voice alone

    // 0.25 s outlasts the 0.2 s beeps but not the 0.5 s shot; the further 0.3 s below ends that as
    // well.
    hw.StepSeconds(0.25);
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_TRUE(s.isPlaying());
    hw.StepSeconds(0.3);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(rec->Sounding().empty());
}

// The silent stand-in of a long run keeps only its latest starts, so thousands of shots over
// hundreds of matches never add up; what it keeps is the newest, in order.
TEST_F(AudioSourceTest, TheSilentStandInKeepsOnlyTheLatestStarts) {
    // Installs another recorder with a limit of 8, so this test reads `bounded` and not the
    // fixture's `rec`.
    RecordingAudioBackend& bounded = AudioEngine::UseRecording(8);
    AudioSource& s = NewSource();
    // The volume doubles as a serial number: the last start has 0.99, and rising volumes below
    // prove the order.
    for (int i = 0; i < 100; ++i) s.PlayOneShot(beep, float(i) / 100.f);
    EXPECT_LE(bounded.played().size(), 8u);
    // Between 4 and 8 entries are accepted, so the recorder may drop old starts in batches.
    EXPECT_GE(bounded.played().size(), 4u);
    EXPECT_FLOAT_EQ(bounded.played().back().volume, 0.99f);
    for (size_t i = 1; i < bounded.played().size(); ++i)
        EXPECT_LT(bounded.played()[i - 1].volume, bounded.played()[i].volume);
}

// A paused match: what sounds holds where it is and goes on from there; the pause panel's own
// clicks, started meanwhile, play as usual.
TEST_F(AudioSourceTest, PauseAllHoldsWhatSoundsAndResumesItFromThere) {
    AudioSource& s = NewSource();
    s.clip = shot;  // 0.5 s
    s.Play();
    hw.StepSeconds(0.2);
    AudioEngine::PauseAll();
    EXPECT_TRUE(rec->Sounding().empty());
    EXPECT_TRUE(s.isPlaying()) << "a held voice is not over: its source must not restart it";
    // Started after PauseAll, so it is not held: it sounds at once and runs out during the next
    // second, while the shot stays at 0.2 s.
    VoiceHandle click = AudioEngine::Play(beep, 1.f, 1.f, false);
    ASSERT_EQ(rec->Sounding().size(), 1u);
    EXPECT_EQ(rec->Sounding()[0].volume, 1.f);
    hw.StepSeconds(1.0);
    EXPECT_FALSE(AudioEngine::IsPlaying(click));
    EXPECT_TRUE(s.isPlaying());
    AudioEngine::ResumeAll();
    EXPECT_EQ(rec->Sounding().size(), 1u);
    // 0.25 s is less than the 0.3 s left of the shot; the next 0.1 s takes it past the end.
    hw.StepSeconds(0.25);
    EXPECT_TRUE(s.isPlaying()) << "0.3 s of the clip were left";
    hw.StepSeconds(0.1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, TwoOneShotsInTheSameFrameBothPlay) {
    // Fires both one-shots from a single Update, so they carry the same start time and the second
    // has a chance to cut off the first.
    struct Ui : Behaviour {
        AudioClipPtr a, b;
        bool fired = false;
        void Update() override {
            if (fired) return;
            fired = true;
            GetComponent<AudioSource>()->PlayOneShot(a, 1.f);
            GetComponent<AudioSource>()->PlayOneShot(b, 0.05f);
        }
    };
    AudioSource& s = NewSource();
    Ui& ui = s.gameObject().AddComponent<Ui>();
    ui.a = beep;
    ui.b = shot;
    hw.StepFrame();
    ASSERT_EQ(rec->played().size(), 2u);
    EXPECT_EQ(rec->played()[0].time, rec->played()[1].time);
    EXPECT_FLOAT_EQ(rec->played()[1].volume, 0.05f);
    EXPECT_EQ(rec->Sounding().size(), 2u);
}

TEST_F(AudioSourceTest, StopDisableAndLoopBehaveLikeASpeaker) {
    AudioSource& s = NewSource();
    s.clip = beep;
    s.loop = true;
    s.Play();
    s.PlayOneShot(shot);
    hw.StepSeconds(1.0);
    // The 0.2 s beep has gone round several times, and the 0.5 s one-shot is over, so the loop is
    // what Stop has to silence.
    EXPECT_TRUE(s.isPlaying());  // a loop never runs out
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(rec->Sounding().empty());

    s.Play();
    s.gameObject().SetActive(false);
    EXPECT_TRUE(rec->Sounding().empty());
    // The start count is compared as well, since a Play that began and was cut at once would leave
    // Sounding() empty too.
    size_t before = rec->played().size();
    s.Play();  // switched off: stays silent
    EXPECT_EQ(rec->played().size(), before);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PitchAndVolumeChangesReachTheSoundingVoice) {
    AudioSource& s = NewSource();
    s.clip = beep;
    s.loop = true;
    s.Play();
    s.pitch = 1.7f;
    s.volume = 0.3f;
    // Fields changed after Play are passed to the sounding voice during a frame, so one has to run
    // before the check.
    hw.StepFrame();
    ASSERT_EQ(rec->Sounding().size(), 1u);
    EXPECT_FLOAT_EQ(rec->Sounding()[0].pitch, 1.7f);
    EXPECT_FLOAT_EQ(rec->Sounding()[0].volume, 0.3f);

    // A faster one-shot ends sooner.
    s.loop = false;
    s.pitch = 2.f;
    s.Play();
    // At pitch 2 the 0.2 s beep lasts 0.1 s.
    hw.StepSeconds(0.12);
    EXPECT_FALSE(s.isPlaying());
}

// `heard` is the expected audible volume of the loop, which plays at 0.8: half volume gives 0.8 ×
// 0.5 = 0.4, and a disabled listener gives 0 whatever the volume.
struct MuteCase {
    const char* what;
    bool listenerEnabled;
    float volume;
    float heard;
};

TEST_F(AudioSourceTest, SoundOffSilencesEverythingAlsoWhatIsAlreadyPlaying) {
    const MuteCase cases[] = {
        {"on", true, 1.f, 0.8f},
        {"listener off", false, 1.f, 0.f},
        {"volume 0", true, 0.f, 0.f},
        {"both off", false, 0.f, 0.f},
        {"half volume", true, 0.5f, 0.4f},
    };
    auto& camera = hw.Create("Main Camera");
    AudioListener& ears = camera.AddComponent<AudioListener>();
    AudioSource& engineTone = NewSource();
    engineTone.clip = beep;
    engineTone.loop = true;
    engineTone.volume = 0.8f;
    engineTone.Play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ears.SetEnabled(c.listenerEnabled);
        AudioListener::volume = c.volume;
        EXPECT_FLOAT_EQ(AudioListener::volume, c.volume);
        // A muted loop must still be listed as sounding: muting sets the gain to 0 and does not
        // stop the voice, so it can be heard again later.
        ASSERT_FALSE(rec->Sounding().empty());
        // No frame is stepped between the change and this check, so the listener must take effect
        // at once.
        EXPECT_NEAR(rec->Sounding()[0].audibleVolume, c.heard, 1e-6f);  // the loop already playing
        NewSource().PlayOneShot(shot, 1.f);
        // The one-shot plays at full volume from a new source, so dividing by the loop's 0.8
        // leaves the listener's gain alone: 0.4 / 0.8 = 0.5.
        EXPECT_NEAR(rec->played().back().audibleVolume, c.heard / 0.8f, 1e-6f);  // and a new one
    }
    // Switching the listener's object off counts as disabling it.
    ears.SetEnabled(true);
    AudioListener::volume = 1.f;
    camera.SetActive(false);
    EXPECT_EQ(AudioEngine::masterGain(), 0.f);
    camera.SetActive(true);
    EXPECT_EQ(AudioEngine::masterGain(), 1.f);
}

// The first world is destroyed with the static volume still at 0; the second must not inherit it.
TEST(AudioResetTest, EveryTestStartsWithFullVolume) {
    {
        HeadlessWorld hw;
        AudioListener::volume = 0.f;
    }
    HeadlessWorld hw;
    EXPECT_EQ(AudioListener::volume, 1.f);
    EXPECT_EQ(AudioEngine::masterGain(), 1.f);
    EXPECT_TRUE(AudioEngine::recording());
}

// --- OpenAL Soft ------------------------------------------------------------------------------

TEST(OpenALTest, NullDeviceOpensAndPlaysManyOverlappingVoices) {
    HeadlessWorld hw;
    // Has to come before the device is opened. The final 0 keeps a driver already set in the
    // environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ASSERT_TRUE(AudioEngine::OpenDevice());
    EXPECT_FALSE(AudioEngine::recording());
    // Two seconds, so the voices do not run out by themselves while the checks below go on.
    AudioClipPtr clip = Synth(R"({"layers": [{"wave": "sine", "freq": 300, "duration": 2.0}]})", 22050);
    std::vector<VoiceHandle> voices;
    for (int i = 0; i < 20; ++i) voices.push_back(AudioEngine::Play(clip, 0.5f, 1.f, false));
    int playing = 0;
    for (auto v : voices) playing += AudioEngine::IsPlaying(v);
    EXPECT_EQ(playing, 20);
    // More than the pool holds: the oldest are cut, the newest all sound.
    for (int i = 0; i < OpenALAudioBackend::kMaxSources; ++i) voices.push_back(AudioEngine::Play(clip, 0.5f, 1.f, false));
    // By now kMaxSources + 20 voices were started, so at least the first 20 had to give up their
    // source.
    EXPECT_TRUE(AudioEngine::IsPlaying(voices.back()));
    EXPECT_FALSE(AudioEngine::IsPlaying(voices.front()));
    AudioEngine::Stop(voices.back());
    EXPECT_FALSE(AudioEngine::IsPlaying(voices.back()));
    AudioEngine::Shutdown();
    // Voice 30 belongs to the second batch and was not among those cut, so what stops it is the
    // shutdown.
    EXPECT_FALSE(AudioEngine::IsPlaying(voices[30]));  // handles of a closed device read as stopped
}

TEST(OpenALTest, LoopbackMixIsSilencedAtOnceByTheGlobalVolume) {
    HeadlessWorld hw;
    std::string error;
    auto loop = OpenALAudioBackend::OpenLoopback(22050, &error);
    if (!loop) GTEST_SKIP() << error;
    // Taken before the move hands ownership to the engine; Render is needed later and is reached
    // through this pointer.
    OpenALAudioBackend* al = loop.get();
    AudioEngine::Install(std::move(loop));
    AudioSource& s = hw.Create("speaker").AddComponent<AudioSource>();
    s.clip = Synth(R"({"peak": 0.8, "layers": [{"wave": "sine", "freq": 441, "duration": 1.0}]})", 22050);
    s.loop = true;
    s.Play();
    auto loudness = [&] {
        // 2205 samples are 0.1 s at 22050 Hz, about 44 periods of the 441 Hz tone, so its crest is
        // in the buffer. The tone fits whole periods into its one second and loops without a jump.
        std::vector<int16_t> buf(2205);
        al->Render(buf.data(), int(buf.size()));
        int p = 0;
        for (int16_t v : buf) p = std::max(p, std::abs(int(v)));
        return p;
    };
    loudness();  // let the source ramp in
    EXPECT_GT(loudness(), 8000);
    AudioListener::volume = 0.f;
    // Thrown away: a gain change is ramped in while mixing, so the first buffer after it still
    // holds some of the old level.
    loudness();
    EXPECT_LT(loudness(), 16);  // nothing but dither
    AudioListener::volume = 1.f;
    loudness();
    EXPECT_GT(loudness(), 8000);
}

TEST(OpenALTest, PauseAllSilencesTheMixAndResumeAllBringsItBack) {
    HeadlessWorld hw;
    std::string error;
    auto loop = OpenALAudioBackend::OpenLoopback(22050, &error);
    if (!loop) GTEST_SKIP() << error;
    OpenALAudioBackend* al = loop.get();
    AudioEngine::Install(std::move(loop));
    AudioClipPtr tone = Synth(R"({"peak": 0.8, "layers": [{"wave": "sine", "freq": 441, "duration": 1.0}]})", 22050);
    // Played through the engine without a source, and looped, so it cannot end by itself and pass
    // for paused.
    VoiceHandle v = AudioEngine::Play(tone, 1.f, 1.f, true);
    auto loudness = [&] {
        std::vector<int16_t> buf(2205);
        al->Render(buf.data(), int(buf.size()));
        int p = 0;
        for (int16_t x : buf) p = std::max(p, std::abs(int(x)));
        return p;
    };
    loudness();
    EXPECT_GT(loudness(), 8000);
    AudioEngine::PauseAll();
    // Renders the fade into the pause, so that the next buffer is measured in silence.
    loudness();
    EXPECT_LT(loudness(), 16);
    EXPECT_TRUE(AudioEngine::IsPlaying(v)) << "held, not stopped";
    AudioEngine::ResumeAll();
    loudness();
    EXPECT_GT(loudness(), 8000);
}

}  // namespace
}  // namespace td
