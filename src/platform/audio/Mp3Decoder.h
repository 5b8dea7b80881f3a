#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace platform::audio {

// Decoded audio at the output rate: interleaved 16-bit samples (full scale 32768), one or two
// channels. Half the memory of float samples, and as much as a recording holds.
struct Pcm {
  int channels = 0;
  std::vector<std::int16_t> samples;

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
// rate, a block at a time, so no float copy of the whole recording is ever held. Throws
// DecodeError for a missing, empty, truncated or unreadable file. Any thread.
Pcm DecodeMp3(const std::filesystem::path& path);

}  // namespace platform::audio
