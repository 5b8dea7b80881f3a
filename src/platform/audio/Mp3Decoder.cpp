/*
 * Decodes an MP3 held wholly in memory through mpg123, which reads it via MemoryFile's callbacks.
 * It asks for 32-bit float at the stream's own rate and resamples to the output rate itself.
 * Mp3Stream's constructor runs one full uncapped Pass to learn the channels and the exact frame
 * count. It then starts a fresh Pass capped at that count; next forwards to that pass. DecodeMp3
 * drains a stream into a Pcm, and every failure surfaces as a DecodeError.
 */
#include "platform/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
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
  // The message is the handle's last error text.
  throw DecodeError(mpg123_strerror(handle));
}

void check(mpg123_handle* handle, int rc) {
  if (rc != MPG123_OK) fail(handle);
}

// Float output at the stream's own rate: resampling is ours, so lengths stay exact.
void acceptNativeFloat(mpg123_handle* handle) {
  // GAPLESS makes the decoder trim the encoder's delay and padding, and QUIET keeps the library
  // off stderr.
  check(handle, mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0));
  check(handle, mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0));
  // Clears every accepted format, so the loop below leaves only float output, mono or stereo, at
  // each rate the library supports.
  check(handle, mpg123_format_none(handle));
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) {
    check(handle,
          mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32));
  }
}

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw DecodeError(std::filesystem::exists(path, error) ? "not a regular file" : "no such file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DecodeError("File access error.");
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  // badbit only: reaching the end of the file is not an error here.
  if (in.bad()) throw DecodeError("File access error.");
  return bytes;
}

// The file's bytes as the decoder reads them.
struct MemoryFile {
  const std::vector<unsigned char>& bytes;
  std::size_t position = 0;

  static mpg123_ssize_t read(void* self, void* buffer, std::size_t size) {
    auto* file = static_cast<MemoryFile*>(self);
    // At the end, count is 0 and the callback returns 0, the way read() reports end of file.
    const std::size_t count = std::min(size, file->bytes.size() - file->position);
    if (count == 0) return 0;
    std::memcpy(buffer, file->bytes.data() + file->position, count);
    file->position += count;
    return static_cast<mpg123_ssize_t>(count);
  }
  static off_t seek(void* self, off_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(self);
    const auto size = static_cast<off_t>(file->bytes.size());
    // Any whence other than SEEK_SET or SEEK_CUR is measured from the end.
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(file->position) : size;
    // A target outside 0..size fails and leaves position alone: at 900 in 1000 bytes, SEEK_CUR
    // +200 gives 1100, so -1.
    if (base + offset < 0 || base + offset > size) return -1;
    file->position = static_cast<std::size_t>(base + offset);
    return base + offset;
  }
};

// The length an encoder's tag declares (it also gives the encoder delay), when there is one.
std::optional<std::int64_t> declaredFrames(mpg123_handle* handle) {
  long delay = -1;
  // Without a nonnegative encoder delay there is no encoder's tag, so there is no declared length
  // to trust.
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
  // A rate of 0 means no format yet: the first NEW_FORMAT fills it in and reads the declared
  // length at that moment.
  if (format.rate == 0) {
    format = next;
    format.declaredFrames = declaredFrames(handle);
  } else if (next.rate != format.rate || next.channels != format.channels) {
    throw DecodeError("the stream changes its format");
  }
}

}  // namespace

// One decoding pass over the file, from its first frame.
class Mp3Stream::Pass {
 public:
  // `cap`: the frames to hand out at most (a resampler may make a few more), 0 for no cap.
  Pass(const std::vector<unsigned char>& bytes, std::int64_t cap) : file_{bytes}, cap_(cap) {
    int err = MPG123_OK;
    handle_.reset(mpg123_new(nullptr, &err));
    if (!handle_) throw DecodeError(mpg123_plain_strerror(err));
    acceptNativeFloat(handle_.get());
    check(handle_.get(), mpg123_replace_reader_handle(handle_.get(), &MemoryFile::read,
                                                      &MemoryFile::seek, nullptr));
    check(handle_.get(), mpg123_open_handle(handle_.get(), &file_));
    // Sized to mpg123_outblock, the most one read can return.
    buffer_.resize(mpg123_outblock(handle_.get()));
  }

  int channels() const { return format_.channels; }
  std::int64_t inputFrames() const { return inputFrames_; }
  std::int64_t handedOut() const { return handedOut_; }
  std::int64_t exactFrames() const {
    // 0 until a format was seen; otherwise the handed-out count, trimmed to the length the
    // resampler gives for the input frames.
    return resampler_ ? std::min(handedOut_, resampler_->outputFrames(inputFrames_)) : 0;
  }

  bool next(std::vector<std::int16_t>& out) {
    for (;;) {
      std::size_t done = 0;
      const int rc = mpg123_read(handle_.get(), buffer_.data(), buffer_.size(), &done);
      // Counted before rc is looked at, so bytes that arrive along with DONE or NEW_FORMAT are
      // kept; bytes read before the first format, with no resampler yet, are dropped.
      const bool made = take(done, out);
      if (rc == MPG123_DONE) return finish();
      if (rc == MPG123_NEW_FORMAT) {
        newFormat();
      } else if (rc != MPG123_OK) {
        fail(handle_.get());
      }
      // Loops until a read yields frames, so true always means something was appended.
      if (made) return true;
    }
  }

 private:
  void newFormat() {
    takeFormat(handle_.get(), format_);
    if (!resampler_) {
      // Made once, from the first format; later formats only pass takeFormat's check.
      resampler_ = std::make_unique<Resampler>(format_.rate, format_.channels,
                                               format_.declaredFrames.value_or(0));
    }
  }

  bool take(std::size_t bytes, std::vector<std::int16_t>& out) {
    if (bytes == 0 || !resampler_) return false;
    const auto width = static_cast<std::size_t>(format_.channels);
    // Four bytes per channel per frame: 4608 stereo bytes are 576 frames.
    const std::size_t frames = bytes / (sizeof(float) * width);
    const std::size_t before = out.size();
    resampler_->feed(reinterpret_cast<const float*>(buffer_.data()), frames, out);
    inputFrames_ += static_cast<std::int64_t>(frames);
    auto made = static_cast<std::int64_t>((out.size() - before) / width);
    // With the cap at 1000, 990 handed out and 15 made, only 10 are kept. Once the cap is reached
    // each read keeps 0 frames, but reading goes on to DONE, so finish still checks the whole
    // file.
    if (cap_ > 0 && handedOut_ + made > cap_) {
      made = std::max<std::int64_t>(0, cap_ - handedOut_);
      out.resize(before + static_cast<std::size_t>(made) * width);
    }
    handedOut_ += made;
    return made > 0;
  }

  bool finish() const {
    if (inputFrames_ == 0) throw DecodeError("no MPEG audio in the file");
    // A tag declaring 100000 frames with only 80000 decoded throws "truncated: 80000 of 100000
    // frames".
    if (format_.declaredFrames && *format_.declaredFrames != inputFrames_) {
      throw DecodeError("truncated: " + std::to_string(inputFrames_) + " of " +
                        std::to_string(*format_.declaredFrames) + " frames");
    }
    return false;
  }

  MemoryFile file_;
  Mpg123Handle handle_;
  std::vector<unsigned char> buffer_;
  Format format_;
  std::unique_ptr<Resampler> resampler_;
  std::int64_t cap_;
  std::int64_t inputFrames_ = 0;
  std::int64_t handedOut_ = 0;
};

Mp3Stream::Mp3Stream(const std::filesystem::path& path) : bytes_(readFile(path)) {
  // Uncapped, and the block is cleared after each step, so the whole recording is never held
  // decoded.
  Pass check(bytes_, 0);
  std::vector<std::int16_t> block;
  while (check.next(block)) block.clear();
  channels_ = check.channels();
  frames_ = check.exactFrames();
  if (frames_ == 0) throw DecodeError("no MPEG audio in the file");
  // Leaves pass_ set for next(), which would otherwise have no pass to read from.
  rewind();
}

Mp3Stream::~Mp3Stream() = default;

void Mp3Stream::rewind() {
  // Replaces the previous pass, whose handle is closed. The new one decodes from the first byte
  // and is capped at frames_.
  pass_ = std::make_unique<Pass>(bytes_, frames_);
}

bool Mp3Stream::next(std::vector<std::int16_t>& out) {
  return pass_->next(out);
}

Pcm DecodeMp3(const std::filesystem::path& path) {
  Mp3Stream stream(path);
  Pcm pcm{stream.channels(), {}};
  // The exact length is known from opening, so a single reservation holds every sample.
  pcm.samples.reserve(static_cast<std::size_t>(stream.frames() * stream.channels()));
  while (stream.next(pcm.samples)) {
  }
  return pcm;
}

}  // namespace platform::audio
