#include "platform/audio/Resampler.h"

#include <syn123.h>

#include <algorithm>
#include <memory>

#include "platform/audio/AudioFormat.h"

namespace platform::audio {

namespace {
struct Syn123Deleter {
  void operator()(syn123_handle* handle) const { syn123_del(handle); }
};
using Syn123Handle = std::unique_ptr<syn123_handle, Syn123Deleter>;

Syn123Handle makeResampler(long rate, int channels) {
  int err = SYN123_OK;
  Syn123Handle handle(syn123_new(kOutputRate, channels, MPG123_ENC_FLOAT_32, 0, &err));
  if (!handle) throw DecodeError(std::string("resampler: ") + syn123_strerror(err));
  err = syn123_setup_resample(handle.get(), rate, kOutputRate, channels, 0, 0);
  if (err != SYN123_OK) throw DecodeError(std::string("resampler: ") + syn123_strerror(err));
  return handle;
}
}  // namespace

Pcm ResampleToOutputRate(Pcm pcm, long rate) {
  if (rate == kOutputRate || pcm.frames() == 0) return pcm;
  const int channels = pcm.channels;
  Syn123Handle resampler = makeResampler(rate, channels);
  const auto total = syn123_resample_total(rate, kOutputRate, pcm.frames());
  if (total < 0) throw DecodeError("resampler: unsupported sample rate");

  const auto width = static_cast<std::size_t>(channels);
  Pcm out{channels, std::vector<float>(static_cast<std::size_t>(total) * width)};
  const std::size_t chunk =
      std::min<std::size_t>(4096, syn123_resample_maxincount(rate, kOutputRate));
  const auto frames = static_cast<std::size_t>(pcm.frames());
  std::size_t written = 0;
  for (std::size_t done = 0; done < frames; done += chunk) {
    const std::size_t count = std::min(chunk, frames - done);
    const std::size_t room = syn123_resample_count(rate, kOutputRate, count);
    out.samples.resize(std::max(out.samples.size(), (written + room) * width));
    written += syn123_resample(resampler.get(), out.samples.data() + written * width,
                               pcm.samples.data() + done * width, count);
  }
  out.samples.resize(std::min(written, static_cast<std::size_t>(total)) * width);
  return out;
}

}  // namespace platform::audio
