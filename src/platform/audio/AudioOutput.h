#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/SampleClock.h"

namespace platform::audio {

class PulseStream;
class SdlStream;
class TimerStream;

// One output stream at the output rate, float stereo, whose audio thread calls `render` for each
// block with what the output knows of the block's timing. It plays through the desktop's sound
// server when there is one; else through SDL (a sound card, or the driver SDL_AUDIODRIVER names);
// without a usable device it falls back to SDL's dummy driver (silent, in real time), and failing
// that to a timer thread of its own. It says so once on stderr and never fails.
// When the sound server goes away it says so once, plays on silently in real time, and reopens
// the server's stream when the server returns; likewise when there was none at the start.
// Construction and destruction: main thread. When the destructor returns, `render` has returned
// for the last time. Only one thread at a time calls `render`.
class AudioOutput {
 public:
  // Returns false when the block was silence and nothing will sound until `wake`: the output
  // may pause until then.
  using Render = std::function<bool(float* stereo, int frames, const BlockTiming& timing)>;

  explicit AudioOutput(Render render);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // "pulseaudio" for the sound server, SDL's driver ("alsa", "dummy", "disk", ...), or "timer".
  // Any thread.
  std::string driver() const;

  // Any thread: something is about to sound; a paused output plays again.
  void wake();

  // How long the output waits between tries to reach a sound server that is not there.
  static constexpr int kRetryMillis = 250;

 private:
  bool openPulse(std::string& error);
  void openFallback(const std::string& why);
  void playSilently();
  void supervise();
  void reopen();
  bool playsSilently() const;
  void onLost(const std::string& why);
  void setDriver(std::string driver);

  Render render_;
  bool serverWanted_;

  mutable std::mutex mutex_;  // guards the fields below
  std::condition_variable wake_;
  std::string driver_;
  bool lost_ = false;
  bool quit_ = false;
  std::shared_ptr<PulseStream> attempt_;  // a connection being made, so quitting can cut it short
  std::shared_ptr<PulseStream> playing_;  // the server stream, for `wake`

  // The controlling thread's: the constructor's, then the supervisor's, then the destructor's.
  std::shared_ptr<PulseStream> pulse_;
  std::unique_ptr<SdlStream> sdl_;
  std::unique_ptr<TimerStream> timer_;
  std::thread supervisor_;
};

}  // namespace platform::audio
