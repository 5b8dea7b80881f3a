#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace platform::audio {

// Decoded audio at the output rate: interleaved float samples, one or two channels.
struct Pcm {
  int channels = 0;
  std::vector<float> samples;

  std::int64_t frames() const {
    return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
  }
};

// Why a file could not be decoded.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes a whole MP3 file (gapless, so the length is exact) and resamples it to the output
// rate. Throws DecodeError for a missing, empty, truncated or unreadable file. Any thread.
Pcm DecodeMp3(const std::filesystem::path& path);

}  // namespace platform::audio
