#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/Mp3Decoder.h"

struct syn123_struct;

namespace platform::audio {

// Converts decoded float blocks from `rate` to the output rate (unchanged when they match) and
// appends them as 16-bit samples. One thread at a time.
class Resampler {
 public:
  Resampler(long rate, int channels, std::int64_t expectedFrames);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  void feed(const float* samples, std::size_t frames, std::vector<std::int16_t>& out);
  // The exact length at the output rate of `inputFrames` input frames.
  std::int64_t outputFrames(std::int64_t inputFrames) const;

 private:
  void append(const float* samples, std::size_t frames, std::vector<std::int16_t>& out) const;

  long rate_;
  int channels_;
  syn123_struct* handle_ = nullptr;  // only when the rates differ
  std::size_t chunk_ = 0;
  std::vector<float> buffer_;
};

}  // namespace platform::audio
