#pragma once

#include <atomic>
#include <thread>

#include "platform/audio/AudioOutput.h"

namespace platform::audio {

// Asks for blocks at the pace a device would, and drops them: the program plays on, silently
// and in time, while there is no device at all. Construction and destruction: the output's
// controlling thread.
class TimerStream {
 public:
  explicit TimerStream(const AudioOutput::Render& render);
  ~TimerStream();
  TimerStream(const TimerStream&) = delete;
  TimerStream& operator=(const TimerStream&) = delete;

 private:
  void run(const AudioOutput::Render& render);

  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace platform::audio
