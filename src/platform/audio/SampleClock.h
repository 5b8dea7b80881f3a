#pragma once

#include <cstdint>

namespace platform::audio {

// Maps the platform clock (microseconds) onto output frames: frame 0 is the first block, and a
// moment t sounds at frame (t + latency - origin) * rate. The origin follows the times at which
// the output asks for blocks, slowly, so the two clocks cannot drift apart. Audio thread only.
class SampleClock {
 public:
  SampleClock(double rate, double latencyMicros) : rate_(rate), latency_(latencyMicros) {}

  // Called as each block is asked for, with the clock reading at that moment.
  void beginBlock(double nowMicros);
  // The frame at which an event stamped at `micros` belongs.
  std::int64_t frameFor(double micros) const;
  // Frames handed out so far: the frame that the next rendered sample will have.
  std::int64_t position() const { return position_; }
  void advance(int frames) { position_ += frames; }

 private:
  double microsOf(std::int64_t frame) const { return origin_ + frame * 1e6 / rate_; }

  double rate_;
  double latency_;
  double origin_ = 0;
  bool anchored_ = false;
  std::int64_t position_ = 0;
};

}  // namespace platform::audio
