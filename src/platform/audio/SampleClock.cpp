#include "platform/audio/SampleClock.h"

#include <cmath>
#include <numbers>

namespace platform::audio {

namespace {
// The loop's bandwidth: it follows slower changes of the output's pace and smooths faster ones.
constexpr double kBandwidthHz = 0.5;
// Beyond this the output stalled or skipped; start counting afresh.
constexpr double kResyncMicros = 100000;
}  // namespace

SampleClock::SampleClock(double rate, double latencyMicros)
    : rate_(rate), latency_(latencyMicros), microsPerFrame_(1e6 / rate) {}

void SampleClock::anchor(double nowMicros) {
  anchorFrame_ = position_;
  anchorMicros_ = nowMicros;
  microsPerFrame_ = 1e6 / rate_;
  anchored_ = true;
}

// A second-order loop (one gain for the phase, one for the pace), so a steady difference
// between the output's pace and the clock leaves no lasting offset.
void SampleClock::beginBlock(double nowMicros) {
  const auto frames = static_cast<double>(position_ - anchorFrame_);
  const double predicted = anchorMicros_ + frames * microsPerFrame_;
  const double error = nowMicros - predicted;
  if (!anchored_ || std::abs(error) > kResyncMicros) return anchor(nowMicros);
  if (frames <= 0) return;
  const double omega = 2 * std::numbers::pi * kBandwidthHz * frames / rate_;
  anchorFrame_ = position_;
  anchorMicros_ = predicted + std::numbers::sqrt2 * omega * error;
  microsPerFrame_ += omega * omega * error / frames;
}

std::int64_t SampleClock::frameFor(double micros) const {
  return anchorFrame_ + std::llround((micros + latency_ - anchorMicros_) / microsPerFrame_);
}

}  // namespace platform::audio
