/*
 * Builds a clip by taking over its name and samples and drawing the next id.
 */
#include "engine/audio/audio_clip.h"

#include <atomic>

namespace td {

namespace {
// Atomic, so clips made on different threads cannot draw the same id.
std::atomic<uint64_t> nextClipId{1};
}

AudioClip::AudioClip(std::string name, int frequency, std::vector<int16_t> samples)
    : name_(std::move(name)), frequency_(frequency), samples_(std::move(samples)), id_(nextClipId++) {}

}  // namespace td
