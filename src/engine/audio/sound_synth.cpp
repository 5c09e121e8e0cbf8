#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/audio/sound_meter.h"

namespace td {

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct Envelope {
    float attack = 0.005f, decay = 0.f, sustain = 1.f;
    float release = -1.f;  // negative: 30 % of the note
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
        l.env.release = Positive(e["release"], 0.02f);
        if (l.env.sustain > 1.f) e["sustain"].Fail("is a level, 0 … 1");
    }
    l.seed = uint32_t(std::max(1, n["seed"].Int(1)));
    return l;
}

// 1 at u = 0 falling to exactly 0 at u = 1 along an exponential that would reach -60 dB there:
// decays and releases that sound natural and still end in silence.
float Fall(float u) {
    constexpr float k = 6.9077553f;  // ln 1000
    static const float tail = std::exp(-k);
    u = std::clamp(u, 0.f, 1.f);
    return (std::exp(-k * u) - tail) / (1.f - tail);
}

// ADSR over a note of length `len`; the release ends the note. A negative release is 30 % of
// the note (at least 20 ms).
float EnvelopeAt(const Envelope& e, float t, float len) {
    if (t < 0.f || t >= len) return 0.f;
    float release = e.release >= 0.f ? e.release : std::max(0.02f, 0.3f * len);
    float a = std::min(e.attack, len), r = std::min(release, std::max(0.f, len - a));
    float level;
    if (t < a) level = t / a;
    else if (t < a + e.decay) level = e.sustain + (1.f - e.sustain) * Fall((t - a) / e.decay);
    else level = e.sustain;
    float untilEnd = len - t;
    if (r > 0.f && untilEnd < r) level *= Fall(1.f - untilEnd / r);
    return level;
}

// 1/k for the harmonic sums (a division per harmonic would cost more than the rest).
constexpr int kMaxHarmonics = 4096;
const double* InverseK() {
    static const std::vector<double> inv = [] {
        std::vector<double> v(kMaxHarmonics + 1, 0.0);
        for (int k = 1; k <= kMaxHarmonics; ++k) v[size_t(k)] = 1.0 / k;
        return v;
    }();
    return inv.data();
}

// One sample of a wave at `phase` (cycles) and `hz`, summed from its harmonics below the top of
// the band; harmonics fade out over the last stretch so a sweep never switches one on with a
// click. Squares are centred pulses of the given duty, so they carry no DC. cos(kθ) and sin(kθ)
// come from the Chebyshev recurrence: a multiply-add per harmonic.
float Osc(Wave w, double phase, float duty, double hz, double rate) {
    phase -= std::floor(phase);
    if (w == Wave::Sine) return float(std::sin(kTwoPi * phase));
    if (w == Wave::Noise || hz <= 0.0) return 0.f;
    constexpr double kPi = kTwoPi / 2.0;
    const double top = 0.46 * rate, fade = 0.06 * rate;
    int count = std::min(int(top / hz), kMaxHarmonics);
    // A triangle's harmonics fall as 1/k²: past the 199th they are under -90 dB.
    if (w == Wave::Triangle) count = std::min(count, 199);
    const int full = std::min(count, int((top - fade) / hz));
    auto taper = [&](int k) { return (top - double(k) * hz) / fade; };
    const double* inv = InverseK();

    if (w == Wave::Saw) {
        const double theta = kTwoPi * phase, c2 = 2.0 * std::cos(theta);
        double sPrev = 0.0, s = std::sin(theta), sum = 0.0;
        for (int k = 1; k <= count; ++k) {
            sum += (k <= full ? 1.0 : taper(k)) * s * inv[k];
            const double sn = c2 * s - sPrev;
            sPrev = s, s = sn;
        }
        return float(-2.0 / kPi * sum);
    }
    if (w == Wave::Triangle) {
        const double theta = kTwoPi * phase, c2 = 2.0 * std::cos(theta);
        double cPrev = 1.0, c = 0.5 * c2, sum = 0.0;
        for (int k = 1; k <= count; ++k) {
            if (k & 1) sum += (k <= full ? 1.0 : taper(k)) * c * inv[k] * inv[k];
            const double cn = c2 * c - cPrev;
            cPrev = c, c = cn;
        }
        return float(-8.0 / (kPi * kPi) * sum);
    }
    // Square: a pulse centred on its high part, Σ 4 sin(kπ·duty) cos(kθ) / (kπ).
    const double theta = kTwoPi * (phase - 0.5 * duty), c2 = 2.0 * std::cos(theta);
    const double d2 = 2.0 * std::cos(kPi * duty);
    double cPrev = 1.0, c = 0.5 * c2, dPrev = 0.0, d = std::sin(kPi * duty), sum = 0.0;
    for (int k = 1; k <= count; ++k) {
        sum += (k <= full ? 1.0 : taper(k)) * d * c * inv[k];
        const double cn = c2 * c - cPrev, dn = d2 * d - dPrev;
        cPrev = c, c = cn, dPrev = d, d = dn;
    }
    return float(4.0 / kPi * sum);
}

// Zero-delay-feedback state-variable filter: stable under swept cutoffs.
struct Svf {
    float ic1 = 0.f, ic2 = 0.f;
    float lastCutoff = -1.f, g = 0.f;  // the tangent is worked out again only when the cutoff moves
    float Process(float x, float cutoff, float q, float rate, FilterType t) {
        if (cutoff != lastCutoff) {
            lastCutoff = cutoff;
            g = std::tan(3.14159265f * std::clamp(cutoff, 10.f, rate * 0.49f) / rate);
        }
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

// What a layer carries from one pass over its samples to the next (a loop is rendered twice so
// its second pass starts where the first ended).
struct LayerState {
    std::vector<double> phases;
    double seqPhase = 0.0;
    Svf filter;
};

void Render(const Layer& l, LayerState& st, std::vector<float>& mix, size_t offset, int rate, bool loopClip) {
    // The first sample on or after the layer's start, and how far after it lies, so a layer sounds
    // the same at any rate.
    const double startAt = std::ceil(double(l.start) * rate - 1e-6);
    const double lag = startAt - double(l.start) * rate;
    size_t first = offset + size_t(startAt);
    size_t count = size_t(std::lround(l.duration * float(rate) - lag));
    Envelope env = l.env;
    // A loop must join its own start without a fade.
    if (loopClip && !l.hasEnvelope) env = Envelope{0.f, 0.f, 1.f, 0.f};
    st.phases.resize(std::max<size_t>(1, l.voices.size()), 0.0);
    // The same noise each pass, so a looped noise layer repeats with the loop.
    uint32_t noise = l.seed * 2654435761u + 1u;
    const float invRate = 1.f / float(rate);
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        float t = float((double(i) + lag) / rate);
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
            const double hz = double(l.sequence[k] * vib);
            st.seqPhase += hz * invRate;
            s = Osc(l.wave, st.seqPhase, l.duty, hz, rate);
        } else {
            e = EnvelopeAt(env, t, l.duration);
            if (l.wave == Wave::Noise) {
                noise = noise * 1664525u + 1013904223u;
                s = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
            } else {
                for (size_t v = 0; v < l.voices.size(); ++v) {
                    const double f = double(SweepAt(l.voices[v].first, l.voices[v].second, frac) * vib);
                    st.phases[v] += f * invRate;
                    s += Osc(l.wave, st.phases[v], l.duty, f, rate);
                }
                s /= float(l.voices.size());
            }
        }
        if (l.filter != FilterType::None)
            s = st.filter.Process(s, SweepAt(l.cutoffFrom, l.cutoffTo, frac), l.q, float(rate), l.filter);
        mix[first + i] += s * e * l.volume;
    }
}

struct Parsed {
    std::vector<Layer> layers;
    float length = 0.f;
    bool loop = false;
};

Parsed ParseRecipe(const DataNode& recipe, int frequency) {
    if (!recipe.IsObject()) recipe.Fail("expected a recipe object");
    const DataNode layersNode = recipe["layers"];
    if (!layersNode.IsArray() || layersNode.Size() == 0) layersNode.Fail("expected a list of layers");
    Parsed p;
    p.loop = recipe["loop"].Bool(false);
    for (size_t i = 0; i < layersNode.Size(); ++i) {
        p.layers.push_back(ParseLayer(layersNode[i], float(frequency) * 0.5f));
        p.length = std::max(p.length, p.layers.back().start + p.layers.back().duration);
    }
    if (p.length > SoundSynth::kMaxSeconds) recipe.Fail("is longer than 10 seconds");
    return p;
}

// A loop is rendered over two periods and keeps the second: its filters have settled, and the
// period ends exactly where it begins.
std::vector<float> RenderMix(const Parsed& p, int rate) {
    const size_t n = size_t(std::lround(p.length * float(rate)));
    std::vector<float> mix(p.loop ? 2 * n : n, 0.f);
    for (const Layer& l : p.layers) {
        LayerState st;
        Render(l, st, mix, 0, rate, p.loop);
        if (p.loop) Render(l, st, mix, n, rate, p.loop);
    }
    return mix;
}

// Takes out rumble no small speaker plays (two poles at `hz`), on the whole render so a loop's
// kept period has a settled filter.
void CutRumble(std::vector<float>& x, float hz, int rate) {
    if (hz <= 0.f) return;
    Svf f;
    for (float& v : x) v = f.Process(v, hz, 0.7071f, float(rate), FilterType::Highpass);
}

// Takes the mean out under a raised-cosine window: no DC, and the ends stay where they were.
void RemoveDc(std::vector<float>& x) {
    if (x.size() < 3) return;
    const size_t n = x.size();
    double mean = 0.0;
    for (float v : x) mean += v;
    mean /= double(n);
    // The window averages 0.5, so twice the mean comes out under it.
    for (size_t i = 0; i < n; ++i) {
        double w = 0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(n));
        x[i] -= float(2.0 * mean * w);
    }
}

// An offline look-ahead limiter: gain never rises above what keeps |x| ≤ ceiling anywhere within
// ±1.5 ms, recovers over about 60 ms, and is smoothed so it adds no clicks.
void Limit(std::vector<float>& x, float ceiling, int rate) {
    const size_t n = x.size();
    const int reach = std::max(1, int(0.0015f * float(rate)));
    std::vector<float> need(n), held(n), gain(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        float a = std::fabs(x[i]);
        need[i] = a > ceiling ? ceiling / a : 1.f;
        any = any || a > ceiling;
    }
    if (!any) return;
    // The least need within ±reach of each sample: a sliding minimum over a queue of candidates.
    std::deque<size_t> window;
    for (size_t j = 0; j < n + size_t(reach); ++j) {
        if (j < n) {
            while (!window.empty() && need[window.back()] >= need[j]) window.pop_back();
            window.push_back(j);
        }
        if (j < size_t(reach)) continue;
        const size_t i = j - reach;
        while (window.front() + size_t(reach) < i) window.pop_front();
        held[i] = need[window.front()];
    }
    const float recover = 1.f - std::exp(-1.f / (0.06f * float(rate)));
    float g = 1.f;
    for (size_t i = 0; i < n; ++i) {
        g = std::min(held[i], g + (1.f - g) * recover);
        held[i] = g;
    }
    std::vector<double> prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + held[i];
    for (size_t c = 0; c < n; ++c) {
        size_t lo = c >= size_t(reach) ? c - reach : 0, hi = std::min(n - 1, c + size_t(reach));
        gain[c] = float((prefix[hi + 1] - prefix[lo]) / double(hi - lo + 1));
    }
    for (size_t i = 0; i < n; ++i) x[i] *= gain[i];
}

void Scale(std::vector<float>& x, float g) {
    for (float& v : x) v *= g;
}

float Peak(const std::vector<float>& x) {
    float top = 0.f;
    for (float v : x) top = std::max(top, std::fabs(v));
    return top;
}

// Bends the wave softly towards the ceiling, sample by sample (small values pass almost
// untouched): having no memory, it keeps a loop's join.
void Saturate(std::vector<float>& x, float ceiling) {
    for (float& v : x) v = ceiling * std::tanh(v / ceiling);
}

// Scales to the loudness target and holds the peaks under the ceiling (lifting again for what
// that took): one-shots through the limiter, loops through a soft saturation, since a limiter's
// memory could break their join.
void Level(std::vector<float>& x, const SoundLevel& level, int rate, bool loop) {
    const float loud = SoundMeter::Loudness(x, rate);
    if (loud <= -119.f) return;
    Scale(x, std::pow(10.f, (level.loudness - loud) / 20.f));
    if (loop) {
        std::vector<float> clean = x;
        float gain = 1.f;
        for (int pass = 0; pass < 4; ++pass) {
            x = clean;
            Scale(x, gain);
            if (Peak(x) <= level.ceiling) break;
            Saturate(x, level.ceiling);
            const float short_ = level.loudness - SoundMeter::Loudness(x, rate);
            if (short_ < 0.1f) break;
            gain *= std::pow(10.f, short_ / 20.f);
        }
        return;
    }
    for (int pass = 0; pass < 4; ++pass) {
        Limit(x, level.ceiling, rate);
        const float short_ = level.loudness - SoundMeter::Loudness(x, rate);
        if (short_ < 0.1f) break;
        Scale(x, std::pow(10.f, short_ / 20.f));
    }
    Limit(x, level.ceiling, rate);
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

std::vector<float> SoundSynth::Mix(const DataNode& recipe, int frequency) {
    const Parsed p = ParseRecipe(recipe, frequency);
    std::vector<float> mix = RenderMix(p, frequency);
    if (p.loop) mix.erase(mix.begin(), mix.begin() + std::ptrdiff_t(mix.size() / 2));
    return mix;
}

namespace {
// What Build refuses besides the recipe itself: a peak where the kind's loudness decides, or one
// out of range.
float CheckedPeak(const DataNode& recipe, const SoundLevel* level) {
    if (level) {
        if (recipe.Has("peak")) recipe["peak"].Fail("is not used: the clip is levelled by its kind's loudness");
        return 0.f;
    }
    float peak = recipe["peak"].Float(0.8f);
    if (!(peak > 0.f) || peak > 1.f) recipe["peak"].Fail("must lie in (0, 1]");
    return peak;
}
}  // namespace

AudioClipPtr SoundSynth::BuildSilent(const std::string& name, const DataNode& recipe, int frequency,
                                     const SoundLevel* level) {
    const Parsed p = ParseRecipe(recipe, frequency);
    CheckedPeak(recipe, level);
    // A loop is rendered over two periods and keeps the second: one period either way.
    const size_t n = size_t(std::lround(p.length * float(frequency)));
    return std::make_shared<AudioClip>(name, frequency, std::vector<int16_t>(n, 0));
}

AudioClipPtr SoundSynth::Build(const std::string& name, const DataNode& recipe, int frequency,
                               const SoundLevel* level) {
    const Parsed p = ParseRecipe(recipe, frequency);
    const float peak = CheckedPeak(recipe, level);
    std::vector<float> mix = RenderMix(p, frequency);
    if (level) CutRumble(mix, level->lowCut, frequency);
    if (p.loop) mix.erase(mix.begin(), mix.begin() + std::ptrdiff_t(mix.size() / 2));
    RemoveDc(mix);
    if (level) {
        Level(mix, *level, frequency, p.loop);
        // Limiting lopsided peaks leaves a little DC behind; take it out and hold the ceiling.
        RemoveDc(mix);
        for (float& v : mix) v = std::clamp(v, -level->ceiling, level->ceiling);
    } else {
        const float top = Peak(mix);
        Scale(mix, top > 1e-6f ? peak / top : 0.f);
    }
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = int16_t(std::clamp(std::lround(mix[i] * 32767.f), -32767L, 32767L));
    return std::make_shared<AudioClip>(name, frequency, std::move(pcm));
}

}  // namespace td
