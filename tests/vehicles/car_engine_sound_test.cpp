// What a player hears in a match, mixed by OpenAL Soft itself on its loopback device: the engine
// at low and high revs under gunfire, a close explosion against the menu jingle, and a busy moment
// that must not clip. And the engine-sound component itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/openal_audio_backend.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/audio/sound_meter.h"
#include "services/sound_manager.h"
#include "support/headless_world.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_engine_sound.h"

namespace td {
namespace {

using testing::HeadlessWorld;

constexpr int kRate = 22050;

struct Cue {
    float at;  // seconds into the excerpt
    const char* clip;
    float gain;
    float pitch = 1.f;
    bool loop = false;
};

class MatchMix : public ::testing::Test {
protected:
    HeadlessWorld hw;
    std::unique_ptr<OpenALAudioBackend> al;
    CarEngineSound* engine = nullptr;

    void SetUp() override {
        std::string error;
        al = OpenALAudioBackend::OpenLoopback(kRate, &error);
        if (!al) GTEST_SKIP() << error;
        SoundLibrary::LoadDefault();
        // For its tuning only; a car's engine sound is built after the interface player.
        GameObject& sounds = hw.Create("Sounds");
        sounds.AddComponent<AudioSource>();
        sounds.AddComponent<SoundManager>();
        engine = &hw.Create("tuning").AddComponent<CarEngineSound>();
    }

    // The cues mixed for `seconds`, as floats at full scale ±1.
    std::vector<float> Render(const std::vector<Cue>& cues, float seconds) {
        std::vector<VoiceHandle> voices;
        std::vector<int16_t> pcm(size_t(seconds * kRate));
        const int chunk = kRate / 100;
        size_t next = 0;
        std::vector<Cue> order = cues;
        std::stable_sort(order.begin(), order.end(), [](const Cue& a, const Cue& b) { return a.at < b.at; });
        for (size_t at = 0; at < pcm.size(); at += size_t(chunk)) {
            for (; next < order.size() && order[next].at * kRate <= float(at); ++next)
                voices.push_back(al->Start(SoundLibrary::Get(order[next].clip), order[next].gain, order[next].pitch,
                                           order[next].loop));
            al->Render(pcm.data() + at, int(std::min<size_t>(size_t(chunk), pcm.size() - at)));
        }
        for (VoiceHandle v : voices) al->Stop(v);
        std::vector<int16_t> drain(size_t(kRate / 10));
        al->Render(drain.data(), int(drain.size()));
        std::vector<float> out(pcm.size());
        for (size_t i = 0; i < pcm.size(); ++i) out[i] = float(pcm[i]) / 32768.f;
        return out;
    }

    // A steady sound's loudness: A-weighted RMS after the first 0.2 s.
    float Steady(const std::vector<float>& x) {
        const std::vector<float> a = SoundMeter::AWeighted(x, kRate);
        return SoundMeter::RmsDb(a, size_t(0.2f * kRate));
    }

    std::vector<Cue> Engine(float pitch, float volume) { return {{0.f, "engine_loop", volume, pitch, true}}; }

    // The player's machine gun: a shot every 0.15 s.
    std::vector<Cue> Gunfire(float seconds, float gain = 1.f, const char* clip = "shot_machinegun") {
        std::vector<Cue> c;
        for (float t = 0.05f; t < seconds; t += 0.15f) c.push_back({t, clip, gain});
        return c;
    }
};

TEST_F(MatchMix, TheEngineIsHeardUnderGunfireAtEveryRevAndBoomsMatchTheJingles) {
    const float idle = Steady(Render(Engine(engine->lowPitch, engine->idleVolume), 1.5f));
    const float low = Steady(Render(Engine(engine->lowPitch, engine->fullVolume), 1.5f));
    const float high = Steady(Render(Engine(engine->highPitch, engine->fullVolume), 1.5f));
    const float guns = SoundMeter::Loudness(Render(Gunfire(1.5f), 1.5f), kRate);
    const float cannon = SoundMeter::Loudness(Render(Gunfire(1.5f, 1.f, "shot_cannon"), 1.5f), kRate);
    // The player's own wreck: d = 0, so the blast plays at 0.9.
    const float boom = SoundMeter::Loudness(Render({{0.05f, "explosion_2", 0.9f}}, 1.2f), kRate);
    const float jingle = SoundMeter::Loudness(Render({{0.05f, "screen_win", 1.f}}, 1.2f), kRate);
    std::printf("engine idle %.1f, low revs %.1f, high revs %.1f; machine gun %.1f, cannon %.1f; "
                "explosion %.1f; win jingle %.1f (dBFS, A-weighted)\n",
                idle, low, high, guns, cannon, boom, jingle);

    EXPECT_GT(idle, guns - 12.f) << "idle engine lost under the guns";
    EXPECT_GT(low, guns - 10.f);
    EXPECT_GT(high, guns - 8.f);
    EXPECT_LT(high, guns) << "the engine should not drown the guns";
    EXPECT_GT(high, low + 1.f) << "revving up is heard";
    EXPECT_NEAR(guns, jingle, 3.f);
    EXPECT_NEAR(cannon, jingle, 3.f);
    EXPECT_NEAR(boom, jingle, 3.f);
}

TEST_F(MatchMix, TheEngineLivesWhereSmallSpeakersPlayAndBrightensWithRevs) {
    const std::vector<float> low = Render(Engine(engine->lowPitch, 1.f), 1.5f);
    const std::vector<float> high = Render(Engine(engine->highPitch, 1.f), 1.5f);
    const float lowShare = SoundMeter::BandShare(low, kRate, 100.f, 2000.f);
    const float highShare = SoundMeter::BandShare(high, kRate, 100.f, 2000.f);
    std::printf("engine energy 100 Hz - 2 kHz: %.0f %% at low revs, %.0f %% at high revs\n", 100.f * lowShare,
                100.f * highShare);
    EXPECT_GT(lowShare, 0.7f);
    EXPECT_GT(highShare, 0.7f);
    // Energy above 500 Hz grows with the revs.
    EXPECT_GT(SoundMeter::BandShare(high, kRate, 500.f, 4000.f), SoundMeter::BandShare(low, kRate, 500.f, 4000.f) + 0.05f);
}

TEST_F(MatchMix, ABusyMomentIsLimitedNotClipped) {
    std::vector<Cue> busy = Engine(engine->highPitch, engine->fullVolume);
    const char* guns[] = {"shot_machinegun", "shot_gatlin", "shot_rocket", "shot_cannon"};
    for (int g = 0; g < 10; ++g) {
        std::vector<Cue> fire = Gunfire(2.f, 1.f - 0.08f * float(g), guns[g % 4]);
        for (Cue& c : fire) c.at += 0.013f * float(g);
        busy.insert(busy.end(), fire.begin(), fire.end());
    }
    for (float t : {0.3f, 0.32f, 0.9f}) busy.push_back({t, "explosion_1", 0.9f});
    busy.push_back({0.31f, "car_death", 1.f});
    busy.push_back({0.5f, "heavy_hit", 1.f});
    busy.push_back({0.5f, "bullet_hit", 1.f});
    const std::vector<float> x = Render(busy, 2.f);
    // Limited, not clipped: OpenAL's limiter may touch full scale for a sample, but never holds
    // it (without the limiter this mix sits there for thousands of samples).
    int atTop = 0, flat = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const bool top = std::fabs(x[i]) >= 32767.f / 32768.f;
        atTop += top;
        flat += top && i > 0 && std::fabs(x[i - 1]) >= 32767.f / 32768.f;
    }
    std::printf("busy moment: loudest 50 ms %.1f dBFS, %d samples at full scale\n", SoundMeter::Loudness(x, kRate), atTop);
    EXPECT_EQ(flat, 0);
    EXPECT_LT(atTop, 8);
}

// The component on the player's car: pitch with the revs, volume with the throttle, and at the
// wreck the engine stops and the wreck is heard once, on the interface player that outlives it.
TEST(CarEngineSound, FollowsRevsAndThrottleAndFallsSilentAtTheWreck) {
    HeadlessWorld hw;
    RecordingAudioBackend& rec = AudioEngine::UseRecording();
    GameObject& sounds = hw.Create("Sounds");
    sounds.AddComponent<AudioSource>();
    sounds.AddComponent<SoundManager>().AssignClipsFromLibrary();
    GameObject& car = hw.Create("PlayerCar");
    CarController& controller = car.AddComponent<CarController>();
    AudioSource& loop = car.AddComponent<AudioSource>();
    loop.clip = SoundLibrary::Get("engine_loop");
    loop.loop = true;
    CarEngineSound& engine = car.AddComponent<CarEngineSound>();
    loop.Play();

    struct Case {
        float revs, throttle, pitch, volume;
    };
    for (Case c : {Case{0.f, 0.f, engine.lowPitch, engine.idleVolume}, Case{1.f, 1.f, engine.highPitch, engine.fullVolume},
                   Case{0.5f, 1.f, 0.5f * (engine.lowPitch + engine.highPitch), engine.fullVolume}}) {
        controller.Revs = c.revs;
        controller.AccelInput = c.throttle;
        hw.StepFrame();
        EXPECT_FLOAT_EQ(loop.pitch, c.pitch);
        EXPECT_FLOAT_EQ(loop.volume, c.volume);
    }
    EXPECT_EQ(rec.CountPlayed("car_death"), 0);

    controller.isDead = true;
    hw.StepFrames(3);
    EXPECT_FALSE(loop.isPlaying());
    EXPECT_EQ(rec.CountPlayed("car_death"), 1);
    hw.world().DestroyImmediate(&car);
    hw.StepSeconds(0.5);
    EXPECT_EQ(rec.CountPlayed("car_death"), 1);
    EXPECT_EQ(rec.Sounding().size(), 1u) << "the wreck sounds on after the car is gone";
}

}  // namespace
}  // namespace td
