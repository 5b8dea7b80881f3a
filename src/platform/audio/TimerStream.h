#pragma once

#include <atomic>
#include <thread>

#include "platform/audio/OutputStream.h"

namespace platform::audio {

// Asks for blocks at the pace a device would, and drops them: the program plays on, silently
// and in time, while there is no device at all or until one is chosen. Construction, `start`
// and destruction: the output's controlling thread.
class TimerStream final : public OutputStream {
 public:
  explicit TimerStream(const Render& render) : render_(render) {}
  ~TimerStream() override;
  TimerStream(const TimerStream&) = delete;
  TimerStream& operator=(const TimerStream&) = delete;

  void start() override;
  std::string driver() const override { return "timer"; }

 private:
  void run();

  const Render& render_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace platform::audio
