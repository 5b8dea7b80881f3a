#pragma once

#include <pulse/simple.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Recording.h"

namespace bench {

// Records a sound server's monitor source as a pulse client, on a thread of its own. Frames are
// put on the platform clock by the server's report of the record latency (when the newest frame
// read was played), taken after every read.
class MonitorRecorder : public Recording {
 public:
  explicit MonitorRecorder(const std::string& source);
  ~MonitorRecorder() override;
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  std::vector<float> frames() const override;
  double rate() const override;
  long frameAt(double micros) const override;
  double readingSpreadMs() const override;

 private:
  void run();

  pa_simple* stream_ = nullptr;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<float> mono_;
  std::vector<double> origins_;  // when frame 0 was played, by each reading
  std::thread thread_;
};

}  // namespace bench
