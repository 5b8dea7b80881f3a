/*
 * Wraps the engine's mixing in an audio output whose callback stamps each block with the platform
 * clock and its frame count, in a preallocated array. It fits a least-squares line from cumulative
 * frame to stamp, and reads raw float PCM files.
 */
#include "OutputCapture.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/audio/AudioFormat.h"
#include "platform/threads/Scheduler.h"

namespace bench {

namespace {
constexpr std::size_t kMaxStamps = 1 << 20;
}  // namespace

StampedOutput::StampedOutput(platform::audio::AudioEngine& engine) : stamps_(kMaxStamps) {
  output_ = std::make_unique<platform::audio::AudioOutput>(
      [this, &engine](float* stereo, int frames, const platform::audio::BlockTiming& timing) {
        // The callback fills slot k, then publishes k+1 with release ordering. After kMaxStamps
        // blocks it stops stamping but keeps mixing.
        const std::size_t k = count_.load(std::memory_order_relaxed);
        if (k < stamps_.size()) {
          stamps_[k] = {platform::Microseconds(), frames};
          count_.store(k + 1, std::memory_order_release);
        }
        return engine.mix(stereo, frames, timing);
      });
}

std::vector<BlockStamp> StampedOutput::close() {
  // The output is destroyed before the count is read, and only that many stamps are returned.
  output_.reset();
  return {stamps_.begin(), stamps_.begin() + static_cast<std::ptrdiff_t>(count_.load())};
}

OutputClock FitOutputClock(const std::vector<BlockStamp>& stamps) {
  std::vector<double> frames;
  double frame = 0;
  for (const BlockStamp& s : stamps) {
    frames.push_back(frame);
    frame += s.frames;
  }
  const double n = static_cast<double>(stamps.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    sx += frames[i];
    sy += stamps[i].micros;
    sxx += frames[i] * frames[i];
    sxy += frames[i] * stamps[i].micros;
  }
  OutputClock clock;
  // Fits micros = origin + microsPerFrame × frame over each block's first frame; stamps at 0,
  // 10000 and 20000 µs for 480-frame blocks give 20.83 µs per frame.
  clock.microsPerFrame = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  clock.origin = (sy - clock.microsPerFrame * sx) / n;
  double residuals = 0;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    const double r = stamps[i].micros - clock.microsAt(frames[i]);
    residuals += r * r;
  }
  // This is the residual RMS with n−2 degrees of freedom, floored at 1 so that one or two stamps
  // do not divide by zero or a negative.
  clock.jitterMicros = std::sqrt(residuals / std::max(1.0, n - 2));
  return clock;
}

std::vector<float> ReadPcm(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // tellg at the end gives the file size; a failed open gives −1, which is clamped to an empty
  // result.
  const auto bytes = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
  std::vector<float> pcm(bytes / sizeof(float));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 4));
  return pcm;
}

}  // namespace bench
