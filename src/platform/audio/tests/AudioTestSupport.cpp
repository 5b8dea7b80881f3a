/*
 * Helpers for audio tests: peak and onset measures on interleaved stereo, where frame i holds
 * samples 2i and 2i+1, and offline rendering of a Synth into that layout. Also a throwaway folder
 * and the paths of fixture files.
 */
#include "AudioTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace audio_test {

float peak(const Stereo& stereo, std::int64_t from, std::int64_t to) {
  float result = 0;
  // Only to is clamped to the frames present; from is not, and from >= to yields 0.
  to = std::min<std::int64_t>(to, static_cast<std::int64_t>(stereo.size() / 2));
  for (std::int64_t i = 2 * from; i < 2 * to; ++i) result = std::max(result, std::abs(stereo[i]));
  return result;
}

std::int64_t firstSounding(const Stereo& stereo, std::int64_t from, float threshold) {
  for (auto i = static_cast<std::size_t>(2 * from); i < stereo.size(); ++i) {
    // i counts samples, so i / 2 is its frame: sample 7 is the right channel of frame 3.
    if (std::abs(stereo[i]) > threshold) return static_cast<std::int64_t>(i / 2);
  }
  return -1;
}

Stereo renderSynth(platform::audio::Synth& synth, double seconds) {
  // Seconds are truncated to whole frames.
  const auto frames = static_cast<int>(seconds * platform::audio::kOutputRate);
  std::vector<float> left(frames), right(frames);
  synth.render(left.data(), right.data(), frames);
  Stereo stereo(2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    stereo[2 * i] = left[i];
    stereo[2 * i + 1] = right[i];
  }
  return stereo;
}

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("tessaran-audio-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path fixture(const char* name) {
  return std::filesystem::path(TESSARAN_AUDIO_FIXTURES) / name;
}

}  // namespace audio_test
