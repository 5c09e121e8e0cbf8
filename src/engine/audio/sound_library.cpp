#include "engine/audio/sound_library.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/audio/sound_synth.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"

namespace td {

namespace {

struct State {
    std::mutex mutex;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::set<std::string, std::less<>> warned;
    bool loaded = false;
};

State& S() {
    static State s;
    return s;
}

TD_STATIC_RESET([] { SoundLibrary::Clear(); });

}  // namespace

void SoundLibrary::Load(const DataNode& root) {
    if (!root.IsObject()) root.Fail("expected an object");
    int rate = root["sampleRate"].Int(SoundSynth::kDefaultFrequency);
    if (rate < 8000 || rate > 96000) root["sampleRate"].Fail("must lie between 8000 and 96000");
    const DataNode sounds = root["sounds"];
    if (!sounds.IsObject()) sounds.Fail("expected an object of recipes by clip name");
    std::map<std::string, AudioClipPtr, std::less<>> built;
    for (const std::string& name : sounds.Keys()) built[name] = SoundSynth::Build(name, sounds[name], rate);
    std::lock_guard lock(S().mutex);
    S().clips = std::move(built);
    S().loaded = true;
}

void SoundLibrary::LoadDefault() { Load(DataFiles::Load("sounds.json")); }

bool SoundLibrary::loaded() {
    std::lock_guard lock(S().mutex);
    return S().loaded;
}

AudioClipPtr SoundLibrary::Get(std::string_view name) {
    if (!loaded()) LoadDefault();
    std::lock_guard lock(S().mutex);
    if (auto it = S().clips.find(name); it != S().clips.end()) return it->second;
    if (S().warned.insert(std::string(name)).second) Debug::LogError(Concat("no sound named '", name, "' in sounds.json"));
    return nullptr;
}

bool SoundLibrary::Has(std::string_view name) {
    if (!loaded()) LoadDefault();
    std::lock_guard lock(S().mutex);
    return S().clips.find(name) != S().clips.end();
}

std::vector<std::string> SoundLibrary::Names() {
    if (!loaded()) LoadDefault();
    std::lock_guard lock(S().mutex);
    std::vector<std::string> out;
    for (const auto& [n, c] : S().clips) out.push_back(n);
    return out;
}

void SoundLibrary::Clear() {
    std::lock_guard lock(S().mutex);
    S().clips.clear();
    S().warned.clear();
    S().loaded = false;
}

}  // namespace td
