// Every clip the game names, synthesized from data/sounds.json. Loading is safe on a worker
// thread; clips are shared, immutable, and uploaded to the device when first played.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/json_data.h"

namespace td {

class SoundLibrary {
public:
    // Builds every recipe of the document. Throws DataError on a bad recipe (nothing replaced).
    static void Load(const DataNode& root);
    // data/sounds.json from the data folder.
    static void LoadDefault();
    static bool loaded();
    // The clip, loading the data file first if needed. An unknown name logs once and gives null
    // (playing null is silence).
    static AudioClipPtr Get(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
    static void Clear();
};

}  // namespace td
