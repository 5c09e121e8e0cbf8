#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace td {

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct Envelope {
    float attack = 0.005f, decay = 0.f, sustain = 1.f, release = 0.02f;
};

struct Layer {
    Wave wave = Wave::Sine;
    std::vector<std::pair<float, float>> voices;  // (from, to) Hz per chord note
    std::vector<float> sequence;
    float step = 0.f;
    float start = 0.f, duration = 0.f, volume = 1.f, duty = 0.5f;
    float vibratoRate = 0.f, vibratoDepth = 0.f;
    FilterType filter = FilterType::None;
    float cutoffFrom = 0.f, cutoffTo = 0.f, q = 0.7071f;
    Envelope env;
    bool hasEnvelope = false;
    uint32_t seed = 1;
};

float Positive(const DataNode& n, float fallback, bool allowZero = true) {
    float v = n.Float(fallback);
    if (v < 0.f || (!allowZero && v == 0.f) || !std::isfinite(v)) n.Fail(allowZero ? "must not be negative" : "must be positive");
    return v;
}

Wave ParseWave(const DataNode& n) {
    std::string w = n.String("sine");
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "triangle") return Wave::Triangle;
    if (w == "saw") return Wave::Saw;
    if (w == "noise") return Wave::Noise;
    n.Fail("unknown wave '" + w + "' (sine, square, triangle, saw, noise)");
}

// A pitch or a [from, to] sweep.
std::pair<float, float> ParseSweep(const DataNode& n) {
    if (n.IsArray()) {
        if (n.Size() != 2) n.Fail("a sweep is [from, to]");
        return {SoundSynth::Frequency(n[0]), SoundSynth::Frequency(n[1])};
    }
    float f = SoundSynth::Frequency(n);
    return {f, f};
}

Layer ParseLayer(const DataNode& n, float nyquist) {
    if (!n.IsObject()) n.Fail("expected a layer object");
    Layer l;
    l.wave = ParseWave(n["wave"]);
    if (n.Has("notes")) {
        const DataNode notes = n["notes"];
        if (!notes.IsArray() || notes.Size() == 0) notes.Fail("expected a list of notes");
        for (size_t i = 0; i < notes.Size(); ++i) l.voices.push_back(ParseSweep(notes[i]));
    } else if (n.Has("sequence")) {
        const DataNode seq = n["sequence"];
        if (!seq.IsArray() || seq.Size() == 0) seq.Fail("expected a list of notes");
        for (size_t i = 0; i < seq.Size(); ++i) l.sequence.push_back(SoundSynth::Frequency(seq[i]));
        l.step = Positive(n["step"], 0.f, false);
    } else if (n.Has("freq")) {
        l.voices.push_back(ParseSweep(n["freq"]));
    } else if (l.wave != Wave::Noise) {
        n.Fail("a tone needs \"freq\", \"notes\" or \"sequence\"");
    }
    for (auto& [a, b] : l.voices)
        if (a >= nyquist || b >= nyquist) n.Fail("a pitch is above half the sample rate");
    l.start = Positive(n["start"], 0.f);
    l.duration = l.sequence.empty() ? Positive(n["duration"], 0.f, false)
                                    : n["duration"].Float(l.step * float(l.sequence.size()));
    if (l.duration <= 0.f) n["duration"].Fail("must be positive");
    l.volume = Positive(n["volume"], 1.f);
    l.duty = n["duty"].Float(0.5f);
    if (l.duty <= 0.f || l.duty >= 1.f) n["duty"].Fail("must lie between 0 and 1");
    if (n.Has("vibrato")) {
        l.vibratoRate = Positive(n["vibrato"]["rate"], 5.f);
        l.vibratoDepth = Positive(n["vibrato"]["depth"], 0.f);
    }
    if (n.Has("filter")) {
        const DataNode f = n["filter"];
        std::string t = f["type"].String();
        if (t == "lowpass") l.filter = FilterType::Lowpass;
        else if (t == "highpass") l.filter = FilterType::Highpass;
        else if (t == "bandpass") l.filter = FilterType::Bandpass;
        else f["type"].Fail("unknown filter '" + t + "' (lowpass, highpass, bandpass)");
        auto [c0, c1] = ParseSweep(f["cutoff"]);
        l.cutoffFrom = c0;
        l.cutoffTo = c1;
        l.q = Positive(f["q"], 0.7071f, false);
    }
    if (n.Has("envelope")) {
        const DataNode e = n["envelope"];
        l.hasEnvelope = true;
        l.env.attack = Positive(e["attack"], l.env.attack);
        l.env.decay = Positive(e["decay"], l.env.decay);
        l.env.sustain = Positive(e["sustain"], l.env.sustain);
        l.env.release = Positive(e["release"], l.env.release);
        if (l.env.sustain > 1.f) e["sustain"].Fail("is a level, 0 … 1");
    }
    l.seed = uint32_t(std::max(1, n["seed"].Int(1)));
    return l;
}

// ADSR over a note of length `len`; the release ends the note.
float EnvelopeAt(const Envelope& e, float t, float len) {
    if (t < 0.f || t >= len) return 0.f;
    float a = std::min(e.attack, len), r = std::min(e.release, std::max(0.f, len - a));
    float level;
    if (t < a) level = t / a;
    else if (t < a + e.decay) level = 1.f + (e.sustain - 1.f) * ((t - a) / e.decay);
    else level = e.sustain;
    float untilEnd = len - t;
    if (r > 0.f && untilEnd < r) level *= untilEnd / r;
    return level;
}

float Osc(Wave w, double phase, float duty) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return float(std::sin(kTwoPi * p));
        case Wave::Square: return p < duty ? 1.f : -1.f;
        case Wave::Triangle: return float(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        case Wave::Saw: return float(2.0 * p - 1.0);
        case Wave::Noise: return 0.f;
    }
    return 0.f;
}

// Zero-delay-feedback state-variable filter: stable under swept cutoffs.
struct Svf {
    float ic1 = 0.f, ic2 = 0.f;
    float Process(float x, float cutoff, float q, float rate, FilterType t) {
        float g = std::tan(3.14159265f * std::clamp(cutoff, 10.f, rate * 0.49f) / rate);
        float k = 1.f / q;
        float a1 = 1.f / (1.f + g * (g + k)), a2 = g * a1, a3 = g * a2;
        float v3 = x - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.f * v1 - ic1;
        ic2 = 2.f * v2 - ic2;
        switch (t) {
            case FilterType::Lowpass: return v2;
            case FilterType::Highpass: return x - k * v1 - v2;
            case FilterType::Bandpass: return v1;
            case FilterType::None: break;
        }
        return x;
    }
};

float SweepAt(float from, float to, float frac) {
    if (from == to || from <= 0.f || to <= 0.f) return from + (to - from) * frac;
    return from * std::pow(to / from, frac);  // pitch sweeps sound even on a log scale
}

void Render(const Layer& l, std::vector<float>& mix, int rate, bool loopClip) {
    size_t first = size_t(std::lround(l.start * float(rate)));
    size_t count = size_t(std::lround(l.duration * float(rate)));
    Envelope env = l.env;
    // A loop must join its own start without a fade.
    if (loopClip && !l.hasEnvelope) env = Envelope{0.f, 0.f, 1.f, 0.f};
    std::vector<double> phases(std::max<size_t>(1, l.voices.size()), 0.0);
    double seqPhase = 0.0;
    uint32_t noise = l.seed * 2654435761u + 1u;
    Svf filter;
    const float invRate = 1.f / float(rate);
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        float t = float(i) * invRate;
        float frac = l.duration > 0.f ? t / l.duration : 0.f;
        float vib = l.vibratoDepth > 0.f
                        ? std::pow(2.f, l.vibratoDepth / 12.f * std::sin(float(kTwoPi) * l.vibratoRate * t))
                        : 1.f;
        float s = 0.f, e;
        if (!l.sequence.empty()) {
            size_t k = std::min(l.sequence.size() - 1, size_t(t / l.step));
            float noteT = t - float(k) * l.step;
            float noteLen = (k + 1 == l.sequence.size()) ? l.duration - float(k) * l.step : l.step;
            e = EnvelopeAt(env, noteT, noteLen);
            seqPhase += double(l.sequence[k] * vib) * invRate;
            s = Osc(l.wave, seqPhase, l.duty);
        } else {
            e = EnvelopeAt(env, t, l.duration);
            if (l.wave == Wave::Noise) {
                noise = noise * 1664525u + 1013904223u;
                s = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
            } else {
                for (size_t v = 0; v < l.voices.size(); ++v) {
                    float f = SweepAt(l.voices[v].first, l.voices[v].second, frac) * vib;
                    phases[v] += double(f) * invRate;
                    s += Osc(l.wave, phases[v], l.duty);
                }
                s /= float(l.voices.size());
            }
        }
        if (l.filter != FilterType::None)
            s = filter.Process(s, SweepAt(l.cutoffFrom, l.cutoffTo, frac), l.q, float(rate), l.filter);
        mix[first + i] += s * e * l.volume;
    }
}

}  // namespace

bool SoundSynth::ParseNote(const std::string& text, float& hz) {
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (text.size() < 2) return false;
    char c = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (c < 'A' || c > 'G') return false;
    int semi = semis[c - 'A'];
    size_t i = 1;
    if (text[i] == '#') ++semi, ++i;
    else if (text[i] == 'b') --semi, ++i;
    if (i >= text.size()) return false;
    bool neg = text[i] == '-';
    if (neg) ++i;
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int octave = (text[i] - '0') * (neg ? -1 : 1);
    int midi = (octave + 1) * 12 + semi;
    hz = 440.f * std::pow(2.f, float(midi - 69) / 12.f);
    return true;
}

float SoundSynth::Frequency(const DataNode& node) {
    if (node.Exists() && node.json()->is_string()) {
        float hz = 0.f;
        if (!ParseNote(node.String(), hz)) node.Fail("expected a note like \"A4\" or \"C#5\"");
        return hz;
    }
    float f = node.Float();
    if (!(f > 0.f) || !std::isfinite(f)) node.Fail("a pitch must be positive");
    return f;
}

AudioClipPtr SoundSynth::Build(const std::string& name, const DataNode& recipe, int frequency) {
    if (!recipe.IsObject()) recipe.Fail("expected a recipe object");
    const DataNode layersNode = recipe["layers"];
    if (!layersNode.IsArray() || layersNode.Size() == 0) layersNode.Fail("expected a list of layers");
    float peak = recipe["peak"].Float(0.8f);
    if (!(peak > 0.f) || peak > 1.f) recipe["peak"].Fail("must lie in (0, 1]");
    bool loopClip = recipe["loop"].Bool(false);

    std::vector<Layer> layers;
    float length = 0.f;
    for (size_t i = 0; i < layersNode.Size(); ++i) {
        layers.push_back(ParseLayer(layersNode[i], float(frequency) * 0.5f));
        length = std::max(length, layers.back().start + layers.back().duration);
    }
    if (length > kMaxSeconds) recipe.Fail("is longer than 10 seconds");

    std::vector<float> mix(size_t(std::lround(length * float(frequency))), 0.f);
    for (const Layer& l : layers) Render(l, mix, frequency, loopClip);

    float top = 0.f;
    for (float s : mix) top = std::max(top, std::fabs(s));
    float scale = top > 1e-6f ? peak / top : 0.f;
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = int16_t(std::clamp(std::lround(mix[i] * scale * 32767.f), -32767L, 32767L));
    return std::make_shared<AudioClip>(name, frequency, std::move(pcm));
}

}  // namespace td
