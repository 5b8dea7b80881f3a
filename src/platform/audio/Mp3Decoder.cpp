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

void append(std::vector<float>& samples, const unsigned char* bytes, std::size_t size) {
  const auto* first = reinterpret_cast<const float*>(bytes);
  samples.insert(samples.end(), first, first + size / sizeof(float));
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

Format decodeAll(mpg123_handle* handle, Pcm& pcm) {
  Format format;
  std::vector<unsigned char> buffer(mpg123_outblock(handle));
  for (;;) {
    std::size_t done = 0;
    const int rc = mpg123_read(handle, buffer.data(), buffer.size(), &done);
    append(pcm.samples, buffer.data(), done);
    if (rc == MPG123_DONE) return format;
    if (rc == MPG123_NEW_FORMAT) {
      takeFormat(handle, format);
      pcm.channels = format.channels;
    } else if (rc != MPG123_OK) {
      fail(handle);
    }
  }
}
}  // namespace

Pcm DecodeMp3(const std::filesystem::path& path) {
  Mpg123Handle handle = openDecoder(path);
  Pcm pcm;
  const Format format = decodeAll(handle.get(), pcm);
  if (pcm.frames() == 0) throw DecodeError("no MPEG audio in the file");
  if (format.declaredFrames && *format.declaredFrames != pcm.frames()) {
    throw DecodeError("truncated: " + std::to_string(pcm.frames()) + " of " +
                      std::to_string(*format.declaredFrames) + " frames");
  }
  return ResampleToOutputRate(std::move(pcm), format.rate);
}

}  // namespace platform::audio
