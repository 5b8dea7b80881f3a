#pragma once

#include <cstdint>

namespace platform::audio {

// How an output's timing is to be read: what the output says of each block, and how much of it
// to trust.
struct BlockTiming {
  // When the block's first frame is due, on the platform clock, as well as the output knows it:
  // when it will be heard, where the output can say; else when the output asks for it, which an
  // output does at the pace of its own clock, a constant time before it is heard.
  double dueMicros = 0;
  // A note sent at t goes to the frame due at t plus this, always, so every note keeps its place
  // among the others: it covers how long before they are due blocks are asked for.
  double latencyMicros = 0;
  // How fast the placement follows the output: slower smooths more of its jitter.
  double bandwidthHz = 0.5;
  // Right after the placement starts afresh it follows this fast, narrowing to bandwidthHz over
  // a second, so that a first reading a little off, or an output's own pace, is soon learnt. 0:
  // at bandwidthHz from the start, where the pace is known and the first reading is off by a
  // wake-up at most, which a fast correction would make heard as a beat out of place.
  double lockHz = 4;
  // A block this far off means the output stalled or skipped: the placement starts afresh.
  double resyncMicros = 100000;
  // The output paused and plays again from this block: the placement starts afresh.
  bool resumed = false;
  // Where the readings come late by a random amount (a thread's wake-up) but never early, the
  // loop follows only the earliest reading of each window this long, the truest of them, so the
  // placement does not wander with the wake-ups. 0: every reading.
  double windowMicros = 0;
};

// What an output that only says when it asks for a block says of the block asked for now.
BlockTiming PacedTimingNow();

// Maps the platform clock (microseconds) onto output frames: a moment t sounds at the frame that
// is due at t + latency. A delay-locked loop follows the moments at which the output says its
// blocks are due, so the mapping keeps the output's own pace (a driver or a sound card that runs
// slow or fast stays in step) and smooths their jitter. Audio thread only.
class SampleClock {
 public:
  explicit SampleClock(double rate);

  // Called as each block is asked for, before its events are placed.
  void beginBlock(const BlockTiming& timing);
  // The frame at which an event stamped at `micros` belongs.
  std::int64_t frameFor(double micros) const;
  // How late a note stamped at `micros`, first seen as the current block begins, comes for its
  // frame by its sender's fault: 0 when it is in time, and 0 when its frame lies before the block
  // the placement last started afresh from, since the output did not play meanwhile (a new
  // output, a stall, a pause).
  double senderLatenessMicros(double micros) const;
  // A note came too late for its frame, `micros` late: from now on every note waits that much
  // (and a margin) longer, up to kMaxLengthenMicros in all, so they keep their places again.
  void lengthen(double micros);
  double latencyMicros() const { return latency_ + lengthened_; }

  static constexpr double kMaxLengthenMicros = 40000;
  // Frames handed out so far: the frame that the next rendered sample will have.
  std::int64_t position() const { return position_; }
  void advance(int frames) { position_ += frames; }

 private:
  void anchor(const BlockTiming& timing);

  double rate_;
  double latency_ = 0;
  double lengthened_ = 0;  // kept while the output's own latency stays the same
  bool anchored_ = false;
  std::int64_t freshFrom_ = 0;    // the first frame of the block last anchored at
  std::int64_t anchorFrame_ = 0;  // the frame that is due at anchorMicros_
  double anchorMicros_ = 0;
  double microsPerFrame_;
  std::int64_t settledFrames_ = 0;  // frames followed since the last anchoring
  double earliest_;                 // the earliest reading of the window, off the line
  std::int64_t position_ = 0;
};

}  // namespace platform::audio
