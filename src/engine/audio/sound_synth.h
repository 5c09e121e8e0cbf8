// Builds clips from recipes: layers of tones (sine, square, triangle, saw) or noise, each with a
// pitch or a sweep, a chord or a note sequence, an optional filter and an ADSR envelope. Tones
// are summed from their harmonics below the top of the band, so high notes never fold back into
// off-pitch tones, and every wave is free of DC. Decays and releases are exponential, and every
// one-shot tone ends with a release (30 % of the note when its recipe gives none).
//
// A clip given a level is cleared of rumble below `lowCut`, then scaled so its loudest 50 ms
// (A-weighted) sit at the level's loudness, with a limiter holding its peaks under `ceiling`.
// Without a level the mix is scaled to the recipe's `peak`.
//
// A recipe (one entry of data/sounds.json "sounds"):
//   { "kind": "combat", "peak": 0.8 (only without a level), "loop": false, "layers": [ {
//       "wave": "square", "freq": 880 | "A5" | [from, to], "notes": [..] (chord),
//       "sequence": [..], "step": 0.1 (notes one after another), "start": 0, "duration": 0.2,
//       "volume": 1, "duty": 0.5, "vibrato": {"rate": 6, "depth": 0.3 (semitones)},
//       "filter": {"type": "lowpass" | "highpass" | "bandpass", "cutoff": 2000 | [from, to], "q": 0.7},
//       "envelope": {"attack": 0.005, "decay": 0, "sustain": 1, "release": 0.02},
//       "seed": 1 } ] }
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/json_data.h"

namespace td {

// How loud a clip is made: its loudest 50 ms (A-weighted) in dBFS, the highest peak allowed
// (full scale 1) and the corner of the rumble filter in Hz (0: none).
struct SoundLevel {
    float loudness = -14.f;
    float ceiling = 0.89f;
    float lowCut = 40.f;
};

class SoundSynth {
public:
    static constexpr int kDefaultFrequency = 22050;
    static constexpr float kMaxSeconds = 10.f;

    // Throws DataError naming the file and field of a bad recipe.
    static AudioClipPtr Build(const std::string& name, const DataNode& recipe, int frequency = kDefaultFrequency,
                              const SoundLevel* level = nullptr);
    // The clip as Build makes it, checked the same way and just as long, but silent: for runs
    // nobody hears (headless), where rendering would only cost time.
    static AudioClipPtr BuildSilent(const std::string& name, const DataNode& recipe, int frequency = kDefaultFrequency,
                                    const SoundLevel* level = nullptr);
    // The layers mixed at `frequency`, before any filtering or levelling (a loop as one seamless
    // period). Tools compare renders at two rates with it.
    static std::vector<float> Mix(const DataNode& recipe, int frequency);
    // "A4" → 440, "C#5", "Eb3"; numbers pass through. Fails on anything else.
    static float Frequency(const DataNode& node);
    static bool ParseNote(const std::string& text, float& hz);
};

}  // namespace td
