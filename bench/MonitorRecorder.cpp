/*
 * Records a pulse monitor source through the simple API on a thread of its own, averaging stereo
 * blocks of 441 frames to mono. After each read it takes the platform clock and the server's
 * record latency, and works back to when frame 0 was played. frameAt and readingSpreadMs use the
 * median of those estimates and their spread around it.
 */
#include "MonitorRecorder.h"

#include <pulse/error.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "BenchSupport.h"
#include "platform/threads/Scheduler.h"

namespace bench {

namespace {
constexpr double kRate = 44100;
constexpr int kReadFrames = 441;
// A sink that has just started delivers its first blocks late and all at once.
constexpr double kSettleFrames = 2 * kRate;
}  // namespace

MonitorRecorder::MonitorRecorder(const std::string& source) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(kRate), 2};
  // Only fragsize is set, to one read of 441 stereo float frames; the server chooses the other
  // fields.
  const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                            static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                            static_cast<std::uint32_t>(kReadFrames * 2 * sizeof(float))};
  int error = 0;
  stream_ = pa_simple_new(nullptr, "bench_heard", PA_STREAM_RECORD, source.c_str(), "monitor",
                          &spec, nullptr, &attr, &error);
  if (!stream_) throw std::runtime_error(std::string("cannot record: ") + pa_strerror(error));
  // The thread starts last, once stream_ is valid.
  thread_ = std::thread([this] { run(); });
}

MonitorRecorder::~MonitorRecorder() {
  // stop_ is checked between reads, so join waits for a read in progress to return.
  stop_ = true;
  thread_.join();
  pa_simple_free(stream_);
}

std::vector<float> MonitorRecorder::frames() const {
  std::lock_guard lock(mutex_);
  return mono_;
}

double MonitorRecorder::rate() const {
  return kRate;
}

long MonitorRecorder::frameAt(double micros) const {
  std::lock_guard lock(mutex_);
  // The median origin keeps a single bad latency report from moving the result.
  return std::lround((micros - Median(origins_)) * kRate / 1e6);
}

double MonitorRecorder::readingSpreadMs() const {
  std::lock_guard lock(mutex_);
  std::vector<double> off;
  const double median = Median(origins_);
  for (double o : origins_) off.push_back(std::abs(o - median) / 1000);
  return Percentile(off, 95);
}

void MonitorRecorder::run() {
  std::vector<float> block(2 * kReadFrames);
  while (!stop_) {
    int error = 0;
    // A failed read ends the thread; what was already recorded stays.
    if (pa_simple_read(stream_, block.data(), block.size() * sizeof(float), &error) < 0) return;
    const double now = platform::Microseconds();
    const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kReadFrames; ++i) {
      mono_.push_back(0.5f * (block[2 * i] + block[2 * i + 1]));
    }
    // The newest frame read was played `latency` ago.
    const double last = static_cast<double>(mono_.size() - 1);
    // Readings from the first two seconds are not kept; at 44100 Hz they count once more than
    // 88200 frames are in.
    if (last > kSettleFrames) {
      // For example, now = 10 s, latency = 50 ms and last frame 88641 (2.01 s) give an origin of
      // 7.94 s.
      origins_.push_back(now - static_cast<double>(latency) - last * 1e6 / kRate);
    }
  }
}

}  // namespace bench
