// A sound in memory: mono 16-bit PCM. Clips are made by SoundSynth (the game ships no sound
// files) and shared between the sources that play them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace td {

class AudioClip {
public:
    AudioClip(std::string name, int frequency, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    const std::vector<int16_t>& data() const { return samples_; }
    size_t samples() const { return samples_.size(); }
    // Seconds at pitch 1.
    float length() const { return frequency_ > 0 ? float(samples_.size()) / float(frequency_) : 0.f; }
    // Unique for the life of the process; backends key their uploaded copies by it.
    uint64_t id() const { return id_; }

private:
    std::string name_;
    int frequency_;
    std::vector<int16_t> samples_;
    uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace td
