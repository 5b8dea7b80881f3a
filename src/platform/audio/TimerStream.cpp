#include "platform/audio/TimerStream.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace platform::audio {

TimerStream::~TimerStream() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
}

void TimerStream::start() {
  thread_ = std::thread([this] { run(); });
}

void TimerStream::run() {
  std::vector<float> block(static_cast<std::size_t>(kPacedBlockFrames) * kOutputChannels);
  const auto period = std::chrono::duration<double>(double(kPacedBlockFrames) / kOutputRate);
  // Later than this, the thread was held up; its blocks are not made up in a rush.
  constexpr auto kResync = std::chrono::milliseconds(100);
  auto next = std::chrono::steady_clock::now();
  while (running_) {
    render_(block.data(), kPacedBlockFrames, PacedTimingNow());
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    next = std::max(next, std::chrono::steady_clock::now() - kResync);
    std::this_thread::sleep_until(next);
  }
}

}  // namespace platform::audio
