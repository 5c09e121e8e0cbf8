// Measures sound the way a listener hears it, so clips can be levelled by loudness rather than by
// their peaks, and so tests and tools can check what the synthesiser makes. Samples are floats
// at full scale ±1.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace td {

class SoundMeter {
public:
    static constexpr float kWindowSeconds = 0.05f;

    // The loudest 50 ms (A-weighted RMS) in dBFS; a clip shorter than the window counts as
    // padded with silence. Silence reads -120.
    static float Loudness(const std::vector<float>& x, int rate, float windowSeconds = kWindowSeconds);
    // The A-weighting curve (0 dB at 1 kHz), as a filter over the samples.
    static std::vector<float> AWeighted(const std::vector<float>& x, int rate);
    static float PeakDb(const std::vector<float>& x);
    static float RmsDb(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX);
    // The mean, in full-scale units.
    static float Dc(const std::vector<float>& x);
    // Share of the energy between lo and hi Hz (0 … 1).
    static float BandShare(const std::vector<float>& x, int rate, float lo, float hi);
    // Magnitudes of the positive-frequency bins of a Hann-windowed FFT of `n` samples from
    // `from` (n a power of two); bin k is k × rate / n Hz.
    static std::vector<float> Spectrum(const std::vector<float>& x, size_t from, size_t n);

    static std::vector<float> Samples(const AudioClip& clip);
    // Mono 16-bit PCM WAV. Returns false (and says why) when the file cannot be written.
    static bool WriteWav(const std::string& path, const AudioClip& clip, std::string* error = nullptr);

    static float ToDb(double amplitude);
};

}  // namespace td
