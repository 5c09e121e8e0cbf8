// Every clip the game names, synthesized from data/sounds.json. Loading is safe on a worker
// thread; clips are shared, immutable, and uploaded to the device when first played.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/json_data.h"

namespace td {

// What the document says of one clip: its kind, the loudness the kind asks for, and whether it
// loops.
struct SoundInfo {
    std::string kind;
    SoundLevel level;
    bool loop = false;
};

class SoundLibrary {
public:
    // Builds every recipe of the document. Each recipe names its kind ("kind"), and the
    // document's "kinds" give each kind its loudness (dBFS, the loudest 50 ms A-weighted), under a
    // shared "ceiling" (dBFS) and "lowCut" (Hz). Throws DataError on a bad recipe (nothing
    // replaced).
    static void Load(const DataNode& root);
    // data/sounds.json from the data folder.
    static void LoadDefault();
    static bool loaded();
    // The clip, loading the data file first if needed. An unknown name logs once and gives null
    // (playing null is silence).
    static AudioClipPtr Get(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
    // The clip's kind and level; false for an unknown name.
    static bool Info(std::string_view name, SoundInfo& info);
    // Writes every clip as DIR/NAME.wav and a line of measurements per clip to `table`. Returns
    // false with the reason when DIR cannot be made or a file cannot be written.
    static bool Dump(const std::string& dir, std::string& table, std::string& error);
    static void Clear();
    // Headless runs hear nothing: loads from then on make every clip at its full length but
    // silent, skipping the rendering (the recording backend needs only lengths).
    static void SetSilent(bool silent);
    static bool silent();
};

}  // namespace td
