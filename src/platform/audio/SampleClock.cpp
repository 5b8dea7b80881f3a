#include "platform/audio/SampleClock.h"

#include <cmath>

namespace platform::audio {

namespace {
// Share of each block's timing error taken into the origin: smooths the callbacks' jitter.
constexpr double kTracking = 0.01;
// Beyond this the output stalled or skipped; start counting afresh.
constexpr double kResyncMicros = 100000;
}  // namespace

void SampleClock::beginBlock(double nowMicros) {
  const double error = nowMicros - microsOf(position_);
  if (!anchored_ || std::abs(error) > kResyncMicros) {
    origin_ += error;
    anchored_ = true;
    return;
  }
  origin_ += error * kTracking;
}

std::int64_t SampleClock::frameFor(double micros) const {
  return std::llround((micros + latency_ - origin_) * rate_ / 1e6);
}

}  // namespace platform::audio
