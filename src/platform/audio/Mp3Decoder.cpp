#include "platform/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/audio/Resampler.h"

namespace platform::audio {

namespace {
struct Mpg123Deleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Mpg123Handle = std::unique_ptr<mpg123_handle, Mpg123Deleter>;

struct Format {
  long rate = 0;
  int channels = 0;
  std::optional<std::int64_t> declaredFrames;  // from an encoder's tag, so exact
};

[[noreturn]] void fail(mpg123_handle* handle) {
  throw DecodeError(mpg123_strerror(handle));
}

void check(mpg123_handle* handle, int rc) {
  if (rc != MPG123_OK) fail(handle);
}

// Float output at the stream's own rate: resampling is ours, so lengths stay exact.
void acceptNativeFloat(mpg123_handle* handle) {
  check(handle, mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0));
  check(handle, mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0));
  check(handle, mpg123_format_none(handle));
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) {
    check(handle,
          mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32));
  }
}

Mpg123Handle openDecoder(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw DecodeError(std::filesystem::exists(path, error) ? "not a regular file" : "no such file");
  }
  int err = MPG123_OK;
  Mpg123Handle handle(mpg123_new(nullptr, &err));
  if (!handle) throw DecodeError(mpg123_plain_strerror(err));
  acceptNativeFloat(handle.get());
  check(handle.get(), mpg123_open(handle.get(), path.c_str()));
  return handle;
}

// The length an encoder's tag declares (it also gives the encoder delay), when there is one.
std::optional<std::int64_t> declaredFrames(mpg123_handle* handle) {
  long delay = -1;
  if (mpg123_getstate(handle, MPG123_ENC_DELAY, &delay, nullptr) != MPG123_OK || delay < 0) {
    return std::nullopt;
  }
  const auto length = mpg123_length(handle);
  return length >= 0 ? std::optional<std::int64_t>(length) : std::nullopt;
}

// Takes the format at the first frame; a stream that changes it later is refused.
void takeFormat(mpg123_handle* handle, Format& format) {
  Format next;
  int encoding = 0;
  check(handle, mpg123_getformat(handle, &next.rate, &next.channels, &encoding));
  if (format.rate == 0) {
    format = next;
    format.declaredFrames = declaredFrames(handle);
  } else if (next.rate != format.rate || next.channels != format.channels) {
    throw DecodeError("the stream changes its format");
  }
}

// Decodes block by block; each block goes to the resampler, which keeps 16-bit samples.
class Decoding {
 public:
  explicit Decoding(mpg123_handle* handle) : handle_(handle), buffer_(mpg123_outblock(handle)) {}

  Pcm run() {
    for (;;) {
      std::size_t done = 0;
      const int rc = mpg123_read(handle_, buffer_.data(), buffer_.size(), &done);
      take(done);
      if (rc == MPG123_DONE) return finish();
      if (rc == MPG123_NEW_FORMAT) {
        newFormat();
      } else if (rc != MPG123_OK) {
        fail(handle_);
      }
    }
  }

 private:
  void newFormat() {
    takeFormat(handle_, format_);
    if (resampler_) return;
    pcm_.channels = format_.channels;
    const std::int64_t expected = format_.declaredFrames.value_or(0);
    resampler_ = std::make_unique<Resampler>(format_.rate, format_.channels, expected);
    pcm_.samples.reserve(
        static_cast<std::size_t>(resampler_->outputFrames(expected) * format_.channels));
  }

  void take(std::size_t bytes) {
    if (bytes == 0 || !resampler_) return;
    const std::size_t frames = bytes / (sizeof(float) * static_cast<std::size_t>(pcm_.channels));
    resampler_->feed(reinterpret_cast<const float*>(buffer_.data()), frames, pcm_);
    inputFrames_ += static_cast<std::int64_t>(frames);
  }

  Pcm finish() {
    if (inputFrames_ == 0) throw DecodeError("no MPEG audio in the file");
    if (format_.declaredFrames && *format_.declaredFrames != inputFrames_) {
      throw DecodeError("truncated: " + std::to_string(inputFrames_) + " of " +
                        std::to_string(*format_.declaredFrames) + " frames");
    }
    resampler_->finish(inputFrames_, pcm_);
    return std::move(pcm_);
  }

  mpg123_handle* handle_;
  std::vector<unsigned char> buffer_;
  Format format_;
  std::unique_ptr<Resampler> resampler_;
  std::int64_t inputFrames_ = 0;
  Pcm pcm_;
};
}  // namespace

Pcm DecodeMp3(const std::filesystem::path& path) {
  Mpg123Handle handle = openDecoder(path);
  return Decoding(handle.get()).run();
}

}  // namespace platform::audio
