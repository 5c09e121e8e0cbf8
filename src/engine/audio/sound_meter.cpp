/*
 * Measures the level and frequency content of sample arrays and writes clips as WAV files.
 * Loudness runs the samples through a chain of first-order filters and takes the loudest sliding
 * window, while the frequency measures share one in-place FFT. Levels are in decibels relative to
 * an amplitude of 1, with -120 standing for silence and empty input. Nothing is kept between
 * calls.
 */
#include "engine/audio/sound_meter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>

namespace td {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One first-order section, bilinear with the corner prewarped.
struct FirstOrder {
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    double x1 = 0.0, y1 = 0.0;

    static FirstOrder Highpass(double fc, double rate) {
        // The corner must lie below half the rate, where the tangent runs off to infinity. At a
        // quarter of the rate k is 1, so b0 is 0.5, b1 is -0.5 and a1 is 0: a constant input
        // cancels to zero.
        double k = std::tan(kPi * fc / rate);
        FirstOrder f;
        f.b0 = 1.0 / (1.0 + k);
        f.b1 = -f.b0;
        f.a1 = (k - 1.0) / (k + 1.0);
        return f;
    }
    static FirstOrder Lowpass(double fc, double rate) {
        double k = std::tan(kPi * fc / rate);
        FirstOrder f;
        f.b0 = k / (1.0 + k);
        f.b1 = f.b0;
        f.a1 = (k - 1.0) / (k + 1.0);
        return f;
    }
    // The section remembers one input and one output, so it serves a single signal whose samples
    // arrive in order.
    double Process(double x) {
        double y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
    std::complex<double> Response(double hz, double rate) const {
        std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / rate);
        return (b0 + b1 * z1) / (1.0 + a1 * z1);
    }
};

// The A curve's poles: 20.6 Hz twice, 107.7 Hz, 737.9 Hz, 12194 Hz twice. The top pair sits above
// half of a low sample rate, so it is held just under it there.
std::vector<FirstOrder> AFilter(int rate) {
    // At 44100 Hz the limit is 19845 Hz and the true pole is used; at 22050 Hz the pole is held at
    // 9922.5 Hz.
    const double r = rate, top = std::min(12194.217, 0.45 * r);
    return {FirstOrder::Highpass(20.598997, r), FirstOrder::Highpass(20.598997, r),
            FirstOrder::Highpass(107.65265, r), FirstOrder::Highpass(737.86223, r),
            FirstOrder::Lowpass(top, r),        FirstOrder::Lowpass(top, r)};
}

// The length must be a power of two, and the result is not scaled by it. The first loop puts the
// elements in bit-reversed order (of 8, index 1 trades places with 4), swapping only when i < j so
// that no pair is swapped back. The second merges blocks of doubling length.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2.0 * kPi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// Writes the low byte first whatever the machine's own byte order, as WAV requires.
void PutLe(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xff));
}

}  // namespace

float SoundMeter::ToDb(double amplitude) { return amplitude > 1e-6 ? float(20.0 * std::log10(amplitude)) : -120.f; }

std::vector<float> SoundMeter::AWeighted(const std::vector<float>& x, int rate) {
    std::vector<FirstOrder> chain = AFilter(rate);
    std::complex<double> at1k = 1.0;
    for (const FirstOrder& f : chain) at1k *= f.Response(1000.0, rate);
    // A-weighting is defined as 0 dB at 1000 Hz, so the chain's own gain there is divided out.
    const double norm = 1.0 / std::abs(at1k);
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double v = x[i];
        for (FirstOrder& f : chain) v = f.Process(v);
        y[i] = float(v * norm);
    }
    return y;
}

float SoundMeter::Loudness(const std::vector<float>& x, int rate, float windowSeconds) {
    if (x.empty() || rate <= 0) return -120.f;
    const std::vector<float> a = AWeighted(x, rate);
    const size_t w = std::max<size_t>(1, size_t(std::lround(windowSeconds * float(rate))));
    double sum = 0.0, best = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += double(a[i]) * a[i];
        // Keeps a running sum of squares over the last w samples. The result is divided by w even
        // when the clip is shorter, so a steady tone that fills half the window reads about 3 dB
        // lower.
        if (i >= w) sum -= double(a[i - w]) * a[i - w];
        best = std::max(best, sum);
    }
    return ToDb(std::sqrt(std::max(0.0, best) / double(w)));
}

float SoundMeter::PeakDb(const std::vector<float>& x) {
    float p = 0.f;
    for (float v : x) p = std::max(p, std::fabs(v));
    return ToDb(p);
}

float SoundMeter::RmsDb(const std::vector<float>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    if (from >= to) return -120.f;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return ToDb(std::sqrt(sum / double(to - from)));
}

float SoundMeter::Dc(const std::vector<float>& x) {
    if (x.empty()) return 0.f;
    double sum = 0.0;
    for (float v : x) sum += v;
    return float(sum / double(x.size()));
}

float SoundMeter::BandShare(const std::vector<float>& x, int rate, float lo, float hi) {
    if (x.empty()) return 0.f;
    // Fft needs a power of two, so the samples are padded with zeros: 1000 of them become 1024.
    size_t n = 1;
    while (n < x.size()) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    Fft(a);
    double in = 0.0, all = 0.0;
    // Bin 0 is skipped so that a constant offset does not count as energy. For real input the bins
    // above n / 2 mirror those below.
    for (size_t k = 1; k <= n / 2; ++k) {
        double e = std::norm(a[k]);
        double hz = double(k) * rate / double(n);
        all += e;
        if (hz >= lo && hz <= hi) in += e;
    }
    return all > 0.0 ? float(in / all) : 0.f;
}

std::vector<float> SoundMeter::Spectrum(const std::vector<float>& x, size_t from, size_t n) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) {
        // A Hann window fades both ends to reduce leakage between bins. Positions past the end of
        // `x` count as zero, and `n` must be a power of two for Fft.
        double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n));
        a[i] = from + i < x.size() ? x[from + i] * w : 0.0;
    }
    Fft(a);
    std::vector<float> mag(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) mag[k] = float(std::abs(a[k]));
    return mag;
}

std::vector<float> SoundMeter::Samples(const AudioClip& clip) {
    std::vector<float> x(clip.samples());
    // Dividing by 32768 maps the lowest sample to exactly -1 and the highest to just under 1.
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(clip.data()[i]) / 32768.f;
    return x;
}

bool SoundMeter::WriteWav(const std::string& path, const AudioClip& clip, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    const uint32_t bytes = uint32_t(clip.samples() * 2), rate = uint32_t(clip.frequency());
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 1000 samples are 2000 data bytes, so
    // 2036 is stored and the file is 2044 bytes long.
    PutLe(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, rate, 4);
    PutLe(out, rate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, bytes, 4);
    for (int16_t s : clip.data()) PutLe(out, uint16_t(s), 2);
    // Flushing first brings out a late write error, such as a full disk, while it can still be
    // reported.
    out.flush();
    if (!out) {
        if (error) *error = "writing '" + path + "' failed";
        return false;
    }
    return true;
}

}  // namespace td
