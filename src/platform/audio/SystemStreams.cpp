/*
 * Supplies the program's real output streams: a stream to the sound server wrapped as a
 * ServerStream, SDL devices through SdlStream, and a silent paced TimerStream. SystemStreams hands
 * out the one factory, and each call on it builds a fresh stream.
 */
#include <stdexcept>

#include "platform/audio/OutputStream.h"
#include "platform/audio/PulseStream.h"
#include "platform/audio/SdlStream.h"
#include "platform/audio/TimerStream.h"

namespace platform::audio {

namespace {

// Our own stream to the sound server, opened silent until it takes over.
class PulseServer final : public ServerStream {
 public:
  PulseServer(const Render& render, Lost lost) : stream_(render, std::move(lost)) {}

  Answer open(std::string& error) override {
    // Each step runs only if the one before succeeded, so the first failure leaves its text in
    // error.
    if (stream_.connect(error) && stream_.play(error) && stream_.prime(error)) {
      return Answer::Opened;
    }
    // A server that answered but refused is NoServer; one that never answered is NoAnswer.
    return stream_.answered() ? Answer::NoServer : Answer::NoAnswer;
  }
  void interrupt() override { stream_.interrupt(); }
  void start() override { stream_.start(); }
  void wake() override { stream_.resume(); }
  std::string driver() const override { return "pulseaudio"; }

 private:
  PulseStream stream_;
};

class Streams final : public OutputStreams {
 public:
  std::unique_ptr<ServerStream> server(const Render& render, Lost lost) override {
    try {
      return std::make_unique<PulseServer>(render, std::move(lost));
    } catch (const std::runtime_error&) {
      return nullptr;
    }
  }
  std::unique_ptr<OutputStream> sdl(Sdl which, const Render& render, std::string& error) override {
    return SdlStream::Open(which, render, error);
  }
  std::unique_ptr<OutputStream> timer(const Render& render) override {
    return std::make_unique<TimerStream>(render);
  }
};

}  // namespace

std::unique_ptr<OutputStreams> SystemStreams() {
  return std::make_unique<Streams>();
}

}  // namespace platform::audio
