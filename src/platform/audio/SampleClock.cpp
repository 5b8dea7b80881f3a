#include "platform/audio/SampleClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "platform/audio/AudioFormat.h"
#include "platform/threads/Scheduler.h"

namespace platform::audio {

namespace {
// Right after anchoring, the loop narrows from its lock bandwidth to the output's over this long.
constexpr double kLockSeconds = 1;
// Beyond this loop gain per reading the loop would overshoot: rare, long blocks count as shorter.
constexpr double kMaxOmega = 0.3;
// When notes come late, the latency grows by their lateness and this much more.
constexpr double kLengthenMarginMicros = 2000;
constexpr double kNoReading = std::numeric_limits<double>::infinity();
}  // namespace

BlockTiming PacedTimingNow() {
  BlockTiming timing;
  timing.dueMicros = Microseconds();
  timing.latencyMicros = kPacedLatencyMicros;
  return timing;
}

SampleClock::SampleClock(double rate)
    : rate_(rate), microsPerFrame_(1e6 / rate), earliest_(kNoReading) {}

void SampleClock::anchor(const BlockTiming& timing) {
  if (timing.latencyMicros != latency_) lengthened_ = 0;
  anchorFrame_ = position_;
  freshFrom_ = position_;
  anchorMicros_ = timing.dueMicros;
  microsPerFrame_ = 1e6 / rate_;
  latency_ = timing.latencyMicros;
  settledFrames_ = 0;
  earliest_ = kNoReading;
  anchored_ = true;
}

// A second-order loop (one gain for the phase, one for the pace), so a steady difference
// between the output's pace and the clock leaves no lasting offset.
void SampleClock::beginBlock(const BlockTiming& timing) {
  const auto frames = static_cast<double>(position_ - anchorFrame_);
  const double predicted = anchorMicros_ + frames * microsPerFrame_;
  double error = timing.dueMicros - predicted;
  if (!anchored_ || timing.resumed || timing.latencyMicros != latency_ ||
      std::abs(error) > timing.resyncMicros) {
    return anchor(timing);
  }
  if (frames <= 0) return;
  if (timing.windowMicros > 0) {
    earliest_ = std::min(earliest_, error);
    if (frames * microsPerFrame_ < timing.windowMicros) return;
    error = std::exchange(earliest_, kNoReading);
  }
  const double settled = std::min(1.0, settledFrames_ / (kLockSeconds * rate_));
  const double bandwidth = std::max(timing.bandwidthHz, timing.lockHz * (1 - settled));
  const double omega = std::min(kMaxOmega, 2 * std::numbers::pi * bandwidth * frames / rate_);
  anchorFrame_ = position_;
  anchorMicros_ = predicted + std::numbers::sqrt2 * omega * error;
  microsPerFrame_ += omega * omega * error / frames;
  settledFrames_ += static_cast<std::int64_t>(frames);
}

std::int64_t SampleClock::frameFor(double micros) const {
  return anchorFrame_ +
         std::llround((micros + latency_ + lengthened_ - anchorMicros_) / microsPerFrame_);
}

double SampleClock::senderLatenessMicros(double micros) const {
  const std::int64_t frame = frameFor(micros);
  if (frame >= position_ || frame < freshFrom_) return 0;
  return static_cast<double>(position_ - frame) * 1e6 / rate_;
}

void SampleClock::lengthen(double micros) {
  lengthened_ = std::min(kMaxLengthenMicros, lengthened_ + micros + kLengthenMarginMicros);
}

}  // namespace platform::audio
