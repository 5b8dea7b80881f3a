#pragma once

namespace platform::audio {

// Keeps an output without a clock of its own (SDL's dummy and disk drivers, which sleep whole
// milliseconds between blocks) to the pace of a device running at exactly its rate: says how
// long to wait before handing out each block. After a stall it starts afresh instead of rushing
// to catch up. The output's thread only.
class BlockPacer {
 public:
  explicit BlockPacer(double rate) : rate_(rate) {}

  // Microseconds to wait before handing out a block of `frames` asked for at `nowMicros`.
  double waitBefore(double nowMicros, int frames);

 private:
  double rate_;
  double due_ = 0;  // when the next block is due; 0: not yet started
};

}  // namespace platform::audio
