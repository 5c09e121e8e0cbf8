// Builds clips from recipes: layers of tones (sine, square, triangle, saw) or noise, each with a
// pitch or a sweep, a chord or a note sequence, an optional filter and an ADSR envelope, mixed
// and normalised to the recipe's peak so nothing clips.
//
// A recipe (one entry of data/sounds.json "sounds"):
//   { "peak": 0.8, "loop": false, "layers": [ {
//       "wave": "square", "freq": 880 | "A5" | [from, to], "notes": [..] (chord),
//       "sequence": [..], "step": 0.1 (notes one after another), "start": 0, "duration": 0.2,
//       "volume": 1, "duty": 0.5, "vibrato": {"rate": 6, "depth": 0.3 (semitones)},
//       "filter": {"type": "lowpass" | "highpass" | "bandpass", "cutoff": 2000 | [from, to], "q": 0.7},
//       "envelope": {"attack": 0.005, "decay": 0, "sustain": 1, "release": 0.02},
//       "seed": 1 } ] }
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/json_data.h"

namespace td {

class SoundSynth {
public:
    static constexpr int kDefaultFrequency = 22050;
    static constexpr float kMaxSeconds = 10.f;

    // Throws DataError naming the file and field of a bad recipe.
    static AudioClipPtr Build(const std::string& name, const DataNode& recipe, int frequency = kDefaultFrequency);
    // "A4" → 440, "C#5", "Eb3"; numbers pass through. Fails on anything else.
    static float Frequency(const DataNode& node);
    static bool ParseNote(const std::string& text, float& hz);
};

}  // namespace td
