#pragma once

#include <cstdint>

namespace platform::audio {

// Maps the platform clock (microseconds) onto output frames: a moment t sounds at the frame that
// the output hands out at t + latency. A delay-locked loop follows the moments at which the
// output asks for blocks, so the mapping keeps the output's own pace (a driver that runs slow or
// fast stays in step) and smooths the callbacks' jitter. Audio thread only.
class SampleClock {
 public:
  SampleClock(double rate, double latencyMicros);

  // Called as each block is asked for, with the clock reading at that moment.
  void beginBlock(double nowMicros);
  // The frame at which an event stamped at `micros` belongs.
  std::int64_t frameFor(double micros) const;
  // Frames handed out so far: the frame that the next rendered sample will have.
  std::int64_t position() const { return position_; }
  void advance(int frames) { position_ += frames; }

 private:
  void anchor(double nowMicros);

  double rate_;
  double latency_;
  bool anchored_ = false;
  std::int64_t anchorFrame_ = 0;  // the frame that the output hands out at anchorMicros_
  double anchorMicros_ = 0;
  double microsPerFrame_;
  std::int64_t position_ = 0;
};

}  // namespace platform::audio
