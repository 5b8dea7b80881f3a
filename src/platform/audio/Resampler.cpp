/*
 * Converts decoded float frames to the output rate through syn123 when the source rate differs,
 * and appends them as 16-bit samples. The constructor makes a resampling handle only for a
 * differing rate. feed then passes the input in chunks no longer than the handle takes at once,
 * and append converts either the input or the resampled floats.
 */
#include "platform/audio/Resampler.h"

#include <syn123.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "platform/audio/AudioFormat.h"

namespace platform::audio {

namespace {
std::int16_t toSample(float value) {
  // Scaling by 32768 and clamping maps 1.0 to 32767 rather than letting it wrap, and -1.0 to
  // -32768.
  return static_cast<std::int16_t>(std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

[[noreturn]] void fail(int err) {
  throw DecodeError(std::string("resampler: ") + syn123_strerror(err));
}
}  // namespace

Resampler::Resampler(long rate, int channels, std::int64_t expectedFrames)
    : rate_(rate), channels_(channels) {
  if (rate == kOutputRate) return;
  int err = SYN123_OK;
  handle_ = syn123_new(kOutputRate, channels, MPG123_ENC_FLOAT_32, 0, &err);
  if (!handle_) fail(err);
  err = syn123_setup_resample(handle_, rate, kOutputRate, channels, 0, 0);
  // A constructor that throws runs no destructor, so each failure path frees the handle itself.
  if (err != SYN123_OK) {
    syn123_del(handle_);
    fail(err);
  }
  if (expectedFrames > 0 && syn123_resample_total(rate, kOutputRate, expectedFrames) < 0) {
    syn123_del(handle_);
    throw DecodeError("resampler: unsupported sample rate");
  }
  // At most 4096 input frames per call, fewer if syn123 accepts fewer.
  chunk_ = std::min<std::size_t>(4096, syn123_resample_maxincount(rate, kOutputRate));
}

Resampler::~Resampler() {
  if (handle_) syn123_del(handle_);
}

std::int64_t Resampler::outputFrames(std::int64_t inputFrames) const {
  if (!handle_) return inputFrames;
  return std::max<std::int64_t>(0, syn123_resample_total(rate_, kOutputRate, inputFrames));
}

void Resampler::append(const float* samples, std::size_t frames,
                       std::vector<std::int16_t>& out) const {
  const std::size_t count = frames * static_cast<std::size_t>(channels_);
  std::transform(samples, samples + count, std::back_inserter(out), toSample);
}

void Resampler::feed(const float* samples, std::size_t frames, std::vector<std::int16_t>& out) {
  if (!handle_) return append(samples, frames, out);
  const auto width = static_cast<std::size_t>(channels_);
  for (std::size_t done = 0; done < frames; done += chunk_) {
    const std::size_t count = std::min(chunk_, frames - done);
    // The scratch buffer is sized for this chunk's output frames across all channels.
    buffer_.resize(syn123_resample_count(rate_, kOutputRate, count) * width);
    const std::size_t made =
        syn123_resample(handle_, buffer_.data(), const_cast<float*>(samples + done * width), count);
    append(buffer_.data(), made, out);
  }
}

}  // namespace platform::audio
