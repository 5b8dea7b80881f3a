#pragma once

#include <vector>

namespace bench {

// What a server's output played, as it is recorded, with when each frame was played on the
// platform clock.
class Recording {
 public:
  virtual ~Recording() = default;
  // Mono frames so far.
  virtual std::vector<float> frames() const = 0;
  // Frames a second.
  virtual double rate() const = 0;
  // The frame played at `micros`.
  virtual long frameAt(double micros) const = 0;
  // How far the recording's timing readings scatter, in ms (95th percentile).
  virtual double readingSpreadMs() const = 0;
};

}  // namespace bench
