#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace audio_test {

// Interleaved stereo rendered offline.
using Stereo = std::vector<float>;

// Largest absolute sample in frames [from, to) of interleaved stereo.
float peak(const Stereo& stereo, std::int64_t from, std::int64_t to);
// First frame at or after `from` whose sample exceeds `threshold`, or -1. The default lies above
// the synthesizer's reverb noise floor (about 3e-8) when nothing plays.
std::int64_t firstSounding(const Stereo& stereo, std::int64_t from = 0, float threshold = 1e-7f);

// Renders `seconds` of a synthesizer into interleaved stereo.
Stereo renderSynth(platform::audio::Synth& synth, double seconds);

// A fresh temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path fixture(const char* name);

}  // namespace audio_test
