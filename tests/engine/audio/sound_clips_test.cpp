// Every shipped clip, rendered through the game's own synthesis and measured the way a listener
// would hear it: loudness of its kind, no DC, no clipping, clean starts and ends, seamless loops,
// and no aliased tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/sound_library.h"
#include "engine/audio/sound_meter.h"
#include "engine/audio/sound_synth.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

class ShippedClips : public ::testing::Test {
protected:
    HeadlessWorld hw;
    void SetUp() override { SoundLibrary::LoadDefault(); }
};

TEST_F(ShippedClips, EachSitsAtItsKindsLoudnessWithoutDcOrClipping) {
    const std::vector<std::string> names = SoundLibrary::Names();
    ASSERT_GE(names.size(), 28u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        AudioClipPtr clip = SoundLibrary::Get(name);
        SoundInfo info;
        ASSERT_TRUE(SoundLibrary::Info(name, info));
        ASSERT_FALSE(info.kind.empty());
        const std::vector<float> x = SoundMeter::Samples(*clip);
        ASSERT_GT(x.size(), 100u);

        EXPECT_NEAR(SoundMeter::Loudness(x, clip->frequency()), info.level.loudness, 3.f);
        EXPECT_LT(std::fabs(SoundMeter::Dc(x)), 0.01f);
        int top = 0;
        for (int16_t s : clip->data()) top = std::max(top, std::abs(int(s)));
        EXPECT_LT(top, 32767) << "a sample at full scale";
        EXPECT_LE(float(top) / 32767.f, info.level.ceiling + 1e-3f);
        // Speakers that cannot play below 60 Hz still get nearly all of it.
        EXPECT_LT(SoundMeter::BandShare(x, clip->frequency(), 0.f, 60.f), 0.1f);
    }
}

TEST_F(ShippedClips, OneShotsStartAndEndInSilenceAndFadeOut) {
    for (const std::string& name : SoundLibrary::Names()) {
        SoundInfo info;
        SoundLibrary::Info(name, info);
        if (info.loop) continue;
        SCOPED_TRACE(name);
        AudioClipPtr clip = SoundLibrary::Get(name);
        const std::vector<float> x = SoundMeter::Samples(*clip);
        EXPECT_LT(std::fabs(x.front()), 0.01f);
        EXPECT_LT(std::fabs(x.back()), 0.01f);
        // A tail, not a cut: the last 10 ms at least 20 dB under the clip's loudest moment, and a
        // long clip already 12 dB down over its last 50 ms.
        const float loudest = SoundMeter::Loudness(x, clip->frequency());
        const size_t ms = size_t(clip->frequency() / 1000);
        EXPECT_LT(SoundMeter::RmsDb(x, x.size() - 10 * ms), loudest - 20.f);
        if (clip->length() > 0.3f) {
            EXPECT_LT(SoundMeter::RmsDb(x, x.size() - 50 * ms), loudest - 12.f);
        }
    }
}

TEST_F(ShippedClips, LoopsJoinWithoutAStep) {
    int loops = 0;
    for (const std::string& name : SoundLibrary::Names()) {
        SoundInfo info;
        SoundLibrary::Info(name, info);
        if (!info.loop) continue;
        ++loops;
        SCOPED_TRACE(name);
        const std::vector<int16_t>& pcm = SoundLibrary::Get(name)->data();
        int steepest = 0;
        for (size_t i = 1; i < pcm.size(); ++i) steepest = std::max(steepest, std::abs(pcm[i] - pcm[i - 1]));
        // Last sample to first is no bigger a step than any inside the loop.
        EXPECT_LE(std::abs(pcm.front() - pcm.back()), steepest);
    }
    EXPECT_GE(loops, 1);
}

// The clip's tonal layers rendered at the game's rate against a render at twice the rate, where
// nothing folds into the band we hear: whatever the game's render has on top is alias.
float WorstAliasDb(const DataNode& tonal, int rate) {
    const std::vector<float> x1 = SoundSynth::Mix(tonal, rate), x2 = SoundSynth::Mix(tonal, 2 * rate);
    const size_t n = 1024, hop = 256;
    // Up to where the game's render has every harmonic at full strength (above, it fades them out
    // on purpose).
    const size_t top = size_t(0.38 * double(n));
    float worst = -120.f;
    float loudest = 0.f;
    for (float v : x2) loudest = std::max(loudest, std::fabs(v));
    for (size_t at = 0; at + n <= x1.size() && 2 * (at + n) <= x2.size(); at += hop) {
        const std::vector<float> a = SoundMeter::Spectrum(x1, at, n), b = SoundMeter::Spectrum(x2, 2 * at, 2 * n);
        float ref = 0.f;
        for (size_t k = 1; k < top; ++k) ref = std::max(ref, b[k] * 0.5f);
        if (ref < 1e-3f * loudest * float(n) / 4.f) continue;  // a quiet stretch
        for (size_t k = 1; k < top; ++k) {
            const float excess = a[k] - b[k] * 0.5f;
            if (excess > 0.f) worst = std::max(worst, SoundMeter::ToDb(excess / ref));
        }
    }
    return worst;
}

DataNode WithoutNoise(const DataNode& recipe, bool& anyTone) {
    nlohmann::json j = *recipe.json();
    nlohmann::json layers = nlohmann::json::array();
    for (const auto& l : j["layers"])
        if (l.value("wave", "sine") != "noise") layers.push_back(l);
    anyTone = !layers.empty();
    j["layers"] = layers;
    j.erase("peak");
    return DataNode::Parse(j.dump(), "sounds.json");
}

TEST_F(ShippedClips, TonesHaveNoAliasWithin30DbOfTheNote) {
    const DataNode doc = DataFiles::Load("sounds.json");
    const int rate = doc["sampleRate"].Int();
    for (const std::string& name : SoundLibrary::Names()) {
        SCOPED_TRACE(name);
        bool anyTone = false;
        const DataNode tonal = WithoutNoise(doc["sounds"][name], anyTone);
        if (!anyTone) continue;
        EXPECT_LT(WorstAliasDb(tonal, rate), -30.f);
    }
}

struct NoteCase {
    const char* name;
    const char* wave;
    const char* note;
    float duty;
};

// The notes that used to fold back: high squares and saws at the game's rate.
TEST(SoundSynthBand, HighNotesFoldNothingBack) {
    HeadlessWorld hw;
    const NoteCase cases[] = {{"G6 square", "square", "G6", 0.5f}, {"A5 square", "square", "A5", 0.5f},
                              {"E6 pulse", "square", "E6", 0.25f}, {"C7 saw", "saw", "C7", 0.5f},
                              {"B6 triangle", "triangle", "B6", 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = std::string(R"({"layers": [{"wave": ")") + c.wave + R"(", "freq": ")" + c.note +
                                 R"(", "duty": )" + std::to_string(c.duty) + R"(, "duration": 0.3}]})";
        EXPECT_LT(WorstAliasDb(DataNode::Parse(json, "note.json"), SoundSynth::kDefaultFrequency), -30.f);
    }
}

TEST(SoundSynthBand, PulsesOfAnyDutyCarryNoDc) {
    for (float duty : {0.1f, 0.25f, 0.3f, 0.5f, 0.8f}) {
        SCOPED_TRACE(duty);
        const std::string json =
            R"({"layers": [{"wave": "square", "freq": 441, "duration": 0.5, "duty": )" + std::to_string(duty) + "}]}";
        const std::vector<float> x = SoundSynth::Mix(DataNode::Parse(json, "pulse.json"), 22050);
        float top = 0.f;
        for (float v : x) top = std::max(top, std::fabs(v));
        EXPECT_LT(std::fabs(SoundMeter::Dc(x)), 0.002f * top);
    }
}

TEST(SoundSynthBand, DecaysAreExponentialAndEveryToneReleases) {
    // No envelope given: the tone still fades over its last 30 %, and on a log scale (halfway
    // through the release it is already far below half).
    const std::vector<float> x = SoundSynth::Mix(
        DataNode::Parse(R"({"layers": [{"wave": "sine", "freq": 200, "duration": 1.0}]})", "tone.json"), 8000);
    const float full = SoundMeter::RmsDb(x, 1000, 5000);
    EXPECT_NEAR(SoundMeter::RmsDb(x, 5000, 5500), full, 1.f);  // still sustained at 0.65 s
    EXPECT_LT(SoundMeter::RmsDb(x, 6700, 6900), full - 12.f);  // halfway through the release
    EXPECT_LT(SoundMeter::RmsDb(x, 7960, 8000), full - 40.f);  // silent at the end
}

TEST(SoundLibraryLevels, BadKindsNameTheirField) {
    HeadlessWorld hw;
    const std::string tone = R"({"kind": "ui", "layers": [{"wave": "sine", "freq": 440, "duration": 0.2}]})";
    const std::pair<std::string, const char*> cases[] = {
        {R"({"kinds": {"ui": -14}, "sounds": {"a": {"layers": [{"wave": "sine", "freq": 440, "duration": 0.2}]}}})",
         "a.kind"},
        {R"({"kinds": {"combat": -14}, "sounds": {"a": )" + tone + "}}", "a.kind"},
        {R"({"kinds": {"ui": 3}, "sounds": {"a": )" + tone + "}}", "kinds.ui"},
        {R"({"kinds": {"ui": -14}, "ceiling": 0.5, "sounds": {"a": )" + tone + "}}", "ceiling"},
        {R"({"kinds": {"ui": -14}, "sounds": {"a": {"kind": "ui", "peak": 0.8, "layers": []}}})", "a.layers"},
        {R"({"kinds": {"ui": -14}, "sounds": {"a": {"kind": "ui", "peak": 0.8,
             "layers": [{"wave": "sine", "freq": 440, "duration": 0.2}]}}})", "a.peak"},
    };
    for (bool silent : {false, true}) {
        SoundLibrary::SetSilent(silent);
        for (const auto& [json, field] : cases) {
            SCOPED_TRACE(std::string(silent ? "silent: " : "") + json);
            try {
                SoundLibrary::Load(DataNode::Parse(json, "sounds.json"));
                ADD_FAILURE() << "accepted";
            } catch (const DataError& e) {
                EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
            }
        }
    }
}

// Headless runs load silent clips: the same names, rates and lengths, no rendering, and the
// audible ones come back when the run hears again.
TEST(SoundLibraryLevels, SilentClipsKeepEveryLengthAndHoldNothing) {
    HeadlessWorld hw;
    SoundLibrary::LoadDefault();
    std::map<std::string, AudioClipPtr> heard;
    for (const std::string& name : SoundLibrary::Names()) heard[name] = SoundLibrary::Get(name);

    SoundLibrary::SetSilent(true);
    SoundLibrary::LoadDefault();
    ASSERT_EQ(SoundLibrary::Names().size(), heard.size());
    for (const auto& [name, clip] : heard) {
        SCOPED_TRACE(name);
        AudioClipPtr silent = SoundLibrary::Get(name);
        ASSERT_TRUE(silent);
        EXPECT_EQ(silent->samples(), clip->samples());
        EXPECT_EQ(silent->frequency(), clip->frequency());
        EXPECT_TRUE(std::all_of(silent->data().begin(), silent->data().end(), [](int16_t v) { return v == 0; }));
    }

    SoundLibrary::SetSilent(false);
    SoundLibrary::LoadDefault();
    const std::string name = heard.begin()->first;
    EXPECT_EQ(SoundLibrary::Get(name)->data(), heard[name]->data());
}

}  // namespace
}  // namespace td
