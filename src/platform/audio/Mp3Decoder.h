#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::audio {

// Decoded audio at the output rate: interleaved 16-bit samples (full scale 32768), one or two
// channels.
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

// An MP3 recording: its file's bytes in memory, decoded a block at a time (gapless, so the length
// is exact) and resampled to the output rate, as 16-bit samples. Opening decodes it through once,
// so a missing, empty, truncated or unreadable file fails there (DecodeError) and `frames` is
// exact; no decoded copy of the whole recording is ever held. One thread at a time.
class Mp3Stream {
 public:
  explicit Mp3Stream(const std::filesystem::path& path);
  ~Mp3Stream();
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  int channels() const { return channels_; }
  std::int64_t frames() const { return frames_; }

  // Starts again from the first frame.
  void rewind();
  // Appends the next decoded block (about a thousand frames) to `out`; false at the end.
  bool next(std::vector<std::int16_t>& out);

 private:
  class Pass;

  std::vector<unsigned char> bytes_;
  std::unique_ptr<Pass> pass_;
  int channels_ = 0;
  std::int64_t frames_ = 0;
};

// Decodes a whole MP3 file into memory. Throws DecodeError as Mp3Stream does. Any thread.
Pcm DecodeMp3(const std::filesystem::path& path);

}  // namespace platform::audio
