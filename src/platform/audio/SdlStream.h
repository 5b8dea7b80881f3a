#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/BlockPacer.h"
#include "platform/audio/OutputStream.h"

namespace platform::audio {

// One SDL audio device, its callback rendering each block once started. SDL's dummy and disk
// drivers have no clock: with them it keeps a device's pace itself. Construction, `start` and
// destruction: the output's controlling thread.
class SdlStream final : public OutputStream {
 public:
  // Opens the device `which` says, not yet playing; nullptr, with SDL's reason, when it cannot.
  static std::unique_ptr<SdlStream> Open(OutputStreams::Sdl which, const Render& render,
                                         std::string& error);
  ~SdlStream() override;
  SdlStream(const SdlStream&) = delete;
  SdlStream& operator=(const SdlStream&) = delete;

  void start() override;
  std::string driver() const override { return driver_; }

 private:
  explicit SdlStream(const Render& render) : render_(render) {}
  bool open(OutputStreams::Sdl which, std::string& error);
  bool initialise(OutputStreams::Sdl which, std::string& error);
  static void callback(void* self, std::uint8_t* stream, int length);
  void keepPace(int frames);

  const Render& render_;
  bool initialised_ = false;
  std::uint32_t device_ = 0;
  std::string driver_;
  std::unique_ptr<BlockPacer> pacer_;  // drivers without a clock of their own
};

}  // namespace platform::audio
