#pragma once

#include <cstdint>

namespace platform::audio {

// How an output's timing is to be read: what the output says of each block, and how much of it
// to trust.
struct BlockTiming {
  // When the block's first frame will be heard, on the platform clock, as well as the output
  // knows: a sound server says it; an output without a clock only says when the block was asked.
  double heardMicros = 0;
  // How long before it is heard a frame may be asked for: a note sent at t sounds at t plus this,
  // always, so every note keeps its place among the others.
  double latencyMicros = 0;
  // How fast the placement follows the readings: slower smooths more of their jitter.
  double bandwidthHz = 0.5;
  // A reading this far off means the output stalled or skipped: the placement starts afresh.
  double resyncMicros = 100000;
};

// Maps the platform clock (microseconds) onto output frames: a moment t sounds at the frame that
// is heard at t + latency. A delay-locked loop follows the moments at which the output says its
// blocks are heard, so the mapping keeps the output's own pace (a driver or a sound card that runs
// slow or fast stays in step) and smooths the readings' jitter. Audio thread only.
class SampleClock {
 public:
  explicit SampleClock(double rate);

  // Called as each block is asked for, before its events are placed.
  void beginBlock(const BlockTiming& timing);
  // The frame at which an event stamped at `micros` belongs.
  std::int64_t frameFor(double micros) const;
  // Frames handed out so far: the frame that the next rendered sample will have.
  std::int64_t position() const { return position_; }
  void advance(int frames) { position_ += frames; }

 private:
  void anchor(const BlockTiming& timing);

  double rate_;
  double latency_ = 0;
  bool anchored_ = false;
  std::int64_t anchorFrame_ = 0;  // the frame that is heard at anchorMicros_
  double anchorMicros_ = 0;
  double microsPerFrame_;
  std::int64_t settledFrames_ = 0;  // frames followed since the last anchoring
  std::int64_t position_ = 0;
};

}  // namespace platform::audio
