#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::audio {

class BlockPacer;

// One output stream at the output rate, float stereo, whose audio thread calls `render` for each
// block. Without a usable device it falls back to SDL's dummy driver (silent, in real time), and
// failing that to a timer thread of its own; it says so once on stderr and never fails. SDL's
// dummy and disk drivers have no clock: with them it keeps a device's pace itself.
// Construction and destruction: main thread. When the destructor returns, `render` has returned
// for the last time.
class AudioOutput {
 public:
  using Render = std::function<void(float* stereo, int frames)>;

  AudioOutput(Render render, int blockFrames);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The SDL driver in use ("pulseaudio", "alsa", "dummy", "disk", ...), or "timer".
  const std::string& driver() const { return driver_; }

 private:
  class SdlAudio;
  class TimerThread;

  bool openSdl(bool dummy, std::string& error);
  static void callback(void* self, std::uint8_t* stream, int length);
  void keepPace(int frames);

  Render render_;
  int blockFrames_;
  std::string driver_;
  std::unique_ptr<BlockPacer> pacer_;  // drivers without a clock of their own
  std::unique_ptr<SdlAudio> sdl_;
  std::unique_ptr<TimerThread> timer_;
};

}  // namespace platform::audio
