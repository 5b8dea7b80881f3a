#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/BlockPacer.h"

namespace platform::audio {

// One SDL audio device playing, its callback rendering each block. SDL's dummy and disk drivers
// have no clock: with them it keeps a device's pace itself. Construction and destruction: the
// output's controlling thread.
class SdlStream {
 public:
  // Opens the device SDL chooses, or SDL's dummy driver; nullptr, with SDL's reason, when it
  // cannot.
  static std::unique_ptr<SdlStream> Open(const AudioOutput::Render& render, bool dummy,
                                         std::string& error);
  ~SdlStream();
  SdlStream(const SdlStream&) = delete;
  SdlStream& operator=(const SdlStream&) = delete;

  const std::string& driver() const { return driver_; }

 private:
  explicit SdlStream(const AudioOutput::Render& render);
  bool open(bool dummy, std::string& error);
  static void callback(void* self, std::uint8_t* stream, int length);
  void keepPace(int frames);

  const AudioOutput::Render& render_;
  bool initialised_ = false;
  std::uint32_t device_ = 0;
  std::string driver_;
  std::unique_ptr<BlockPacer> pacer_;  // drivers without a clock of their own
};

}  // namespace platform::audio
