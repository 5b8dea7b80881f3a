#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutput.h"

namespace bench {

// The clock reading at which the driver asked for a block, and the block's size.
struct BlockStamp {
  double micros = 0;
  int frames = 0;
};

// The engine's output stream, as AudioEngine::start opens it, with every block stamped. With
// SDL's disk driver the blocks land in a file in the order they were asked for.
class StampedOutput {
 public:
  explicit StampedOutput(platform::audio::AudioEngine& engine);
  std::string driver() const { return output_ ? output_->driver() : ""; }
  // Closes the output; the stamps are complete afterwards.
  std::vector<BlockStamp> close();

 private:
  std::vector<BlockStamp> stamps_;
  std::atomic<std::size_t> count_{0};
  std::unique_ptr<platform::audio::AudioOutput> output_;
};

// When the output handed frame f to the driver: a line fitted through the block stamps.
struct OutputClock {
  double origin = 0;          // micros of frame 0
  double microsPerFrame = 0;  // the driver's real pace
  double jitterMicros = 0;    // standard deviation of the stamps around the line
  double microsAt(double frame) const { return origin + frame * microsPerFrame; }
  double frameAt(double micros) const { return (micros - origin) / microsPerFrame; }
};
OutputClock FitOutputClock(const std::vector<BlockStamp>& stamps);

// Interleaved float stereo from a raw file of the disk driver.
std::vector<float> ReadPcm(const std::string& path);

}  // namespace bench
