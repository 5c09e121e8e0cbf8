/*
 * Turns a document of recipes into named clips and answers lookups by name. Load checks the
 * document and synthesizes into local maps with no lock held, then puts the result into the shared
 * state under its mutex, so readers find either the old set or the new one whole. A second cache
 * keeps the last document built and outlives Clear, which makes loading the same document again
 * cheap. Get, Has, Names and Info load the default document first when nothing is loaded yet.
 */
#include "engine/audio/sound_library.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "engine/audio/sound_meter.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"

namespace td {

namespace {

// The mutex guards all the other fields. The transparent std::less<> lets the maps be searched by
// string_view without building a string.
struct State {
    std::mutex mutex;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::map<std::string, SoundInfo, std::less<>> info;
    std::set<std::string, std::less<>> warned;
    bool loaded = false;
    bool silent = false;
};

// Created on first use, so code that runs during static initialization cannot reach it too early.
State& S() {
    static State s;
    return s;
}

// Clear leaves the silent flag alone, so the reset puts it back separately.
TD_STATIC_RESET([] {
    SoundLibrary::Clear();
    SoundLibrary::SetSilent(false);
});

// The last document built and what it gave. Synthesis is a pure function of the document, so
// loading the same one again (every test does) shares the clips instead of making them again.
struct Built {
    std::mutex mutex;
    std::string document;
    bool silent = false;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::map<std::string, SoundInfo, std::less<>> info;
};

Built& LastBuilt() {
    static Built b;
    return b;
}

}  // namespace

void SoundLibrary::Load(const DataNode& root) {
    if (!root.IsObject()) root.Fail("expected an object");
    std::string document = root.json()->dump();
    bool silent = false;
    {
        // Load is the one place that needs both mutexes, and scoped_lock takes them without risk
        // of deadlock between two loads. They are released before synthesis, so lookups are not
        // blocked while clips are made.
        std::scoped_lock lock(LastBuilt().mutex, S().mutex);
        // The flag is read once, so a SetSilent call during the build cannot mix silent and
        // rendered clips in one set.
        silent = S().silent;
        // The flag must match too, because silent clips cannot stand in for rendered ones.
        if (!LastBuilt().document.empty() && LastBuilt().document == document && LastBuilt().silent == silent) {
            S().clips = LastBuilt().clips;
            S().info = LastBuilt().info;
            S().loaded = true;
            return;
        }
    }
    int rate = root["sampleRate"].Int(SoundSynth::kDefaultFrequency);
    if (rate < 8000 || rate > 96000) root["sampleRate"].Fail("must lie between 8000 and 96000");
    const DataNode sounds = root["sounds"];
    if (!sounds.IsObject()) sounds.Fail("expected an object of recipes by clip name");

    // Without "kinds" every clip is scaled to its own peak.
    const DataNode kinds = root["kinds"];
    std::map<std::string, SoundLevel> levels;
    if (kinds.Exists()) {
        if (!kinds.IsObject() || kinds.Keys().empty()) kinds.Fail("expected an object of loudness (dBFS) by kind");
        const float ceilingDb = root["ceiling"].Float(-1.f);
        // Written as a negated comparison so that NaN is turned down as well; the checks on lowCut
        // and loudness do the same.
        if (!(ceilingDb < 0.f) || ceilingDb < -20.f) root["ceiling"].Fail("must lie between -20 and 0 dBFS (below full scale)");
        const float lowCut = root["lowCut"].Float(40.f);
        if (!(lowCut >= 0.f) || lowCut > 200.f) root["lowCut"].Fail("must lie between 0 and 200 Hz");
        for (const std::string& kind : kinds.Keys()) {
            SoundLevel level;
            level.loudness = kinds[kind].Float();
            if (!(level.loudness < 0.f) || level.loudness < -60.f) kinds[kind].Fail("must lie between -60 and 0 dBFS");
            // Decibels become linear amplitude: -1 dBFS gives 10^(-0.05), about 0.891.
            level.ceiling = std::pow(10.f, ceilingDb / 20.f);
            level.lowCut = lowCut;
            levels[kind] = level;
        }
    }

    std::map<std::string, AudioClipPtr, std::less<>> built;
    std::map<std::string, SoundInfo, std::less<>> info;
    for (const std::string& name : sounds.Keys()) {
        const DataNode recipe = sounds[name];
        SoundInfo i;
        i.loop = recipe["loop"].Bool(false);
        // Stays null when the document has no kinds. Otherwise it points into `levels`, which no
        // longer changes while the clips are built.
        const SoundLevel* level = nullptr;
        if (!levels.empty()) {
            i.kind = recipe["kind"].String("");
            auto it = levels.find(i.kind);
            // The lines after this rely on Fail throwing, since `it` is the end iterator here.
            if (it == levels.end()) recipe["kind"].Fail("expected one of the kinds listed in \"kinds\"");
            i.level = it->second;
            level = &it->second;
        }
        built[name] = silent ? SoundSynth::BuildSilent(name, recipe, rate, level) : SoundSynth::Build(name, recipe, rate, level);
        info[name] = i;
    }
    std::scoped_lock lock(LastBuilt().mutex, S().mutex);
    LastBuilt().document = std::move(document);
    LastBuilt().silent = silent;
    // The cache takes copies of the maps and the library then takes the originals by move. Both
    // end up pointing at the same clips.
    LastBuilt().clips = built;
    LastBuilt().info = info;
    S().clips = std::move(built);
    S().info = std::move(info);
    S().loaded = true;
}

void SoundLibrary::LoadDefault() { Load(DataFiles::Load("sounds.json")); }

bool SoundLibrary::loaded() {
    std::lock_guard lock(S().mutex);
    return S().loaded;
}

AudioClipPtr SoundLibrary::Get(std::string_view name) {
    // loaded() has released the mutex by the time it returns. That matters because Load locks the
    // same mutex, which is not recursive, so the lock below comes only afterwards.
    if (!loaded()) LoadDefault();
    std::lock_guard lock(S().mutex);
    if (auto it = S().clips.find(name); it != S().clips.end()) return it->second;
    // The insert succeeds only for a new name, which limits the error to one per name until Clear
    // empties the set.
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

bool SoundLibrary::Info(std::string_view name, SoundInfo& out) {
    if (!loaded()) LoadDefault();
    std::lock_guard lock(S().mutex);
    auto it = S().info.find(name);
    if (it == S().info.end()) return false;
    out = it->second;
    return true;
}

bool SoundLibrary::Dump(const std::string& dir, std::string& table, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        error = "'" + dir + "' is not a folder that can be written";
        return false;
    }
    char line[256];
    // These column widths match the row format further down, so change the two together.
    std::snprintf(line, sizeof line, "%-16s %-7s %6s %9s %9s %8s %8s %7s\n", "clip", "kind", "sec", "loudness",
                  "peak", "dc%", "<60Hz%", "target");
    table = line;
    // Names returns a copy, so no lock is held while Get and Info take it again for each clip.
    for (const std::string& name : Names()) {
        AudioClipPtr clip = Get(name);
        SoundInfo info;
        Info(name, info);
        const std::filesystem::path file = std::filesystem::path(dir) / (name + ".wav");
        // The first failure ends the dump. Files already written stay on disk, and `table` keeps
        // the rows of the clips before it.
        if (!SoundMeter::WriteWav(file.string(), *clip, &error)) return false;
        const std::vector<float> x = SoundMeter::Samples(*clip);
        std::snprintf(line, sizeof line, "%-16s %-7s %6.2f %9.1f %9.1f %8.2f %8.1f %7.1f\n", name.c_str(),
                      info.kind.c_str(), clip->length(), SoundMeter::Loudness(x, clip->frequency()),
                      SoundMeter::PeakDb(x), 100.f * SoundMeter::Dc(x),
                      100.f * SoundMeter::BandShare(x, clip->frequency(), 0.f, 60.f), info.level.loudness);
        table += line;
    }
    return true;
}

// The last-built cache is left in place, so the next load of the same document takes its clips
// from there.
void SoundLibrary::Clear() {
    std::lock_guard lock(S().mutex);
    S().clips.clear();
    S().info.clear();
    S().warned.clear();
    S().loaded = false;
}

}  // namespace td

namespace td {

void SoundLibrary::SetSilent(bool silent) {
    std::lock_guard lock(S().mutex);
    S().silent = silent;
}

bool SoundLibrary::silent() {
    std::lock_guard lock(S().mutex);
    return S().silent;
}

}  // namespace td
