#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/SampleClock.h"

namespace platform::audio {

// Fills one block of interleaved stereo at the output rate. Returns false when the block was
// silence and nothing will sound until a wake: the stream may pause until then.
using Render = std::function<bool(float* stereo, int frames, const BlockTiming& timing)>;
// Called once on a stream's own thread when a stream that played is lost, with the reason.
using Lost = std::function<void(const std::string& why)>;

// One way to play the output's blocks. A stream is opened ready but silent; `start` makes it
// render. Construction, `start` and destruction: the output's controlling thread. When the
// destructor returns, the stream's render has returned for the last time.
class OutputStream {
 public:
  virtual ~OutputStream() = default;

  // Renders from now on: the stream that played before has stopped. Once.
  virtual void start() = 0;
  // Any thread: something is about to sound; a stream that paused plays again.
  virtual void wake() {}
  // "pulseaudio" for the sound server, SDL's driver ("alsa", "dummy", "disk", ...), or "timer".
  virtual std::string driver() const = 0;
};

// A stream to the desktop's sound server, which may be absent, slow to answer, or lost.
class ServerStream : public OutputStream {
 public:
  enum class Answer { Opened, NoServer, NoAnswer };

  // Controlling thread: connects and opens the stream silent, waiting for the server a bounded
  // time. On failure, `error` says why.
  virtual Answer open(std::string& error) = 0;
  // Any thread: an `open` that waits gives up at once, now or when it begins.
  virtual void interrupt() = 0;
};

// What the output can open: the real streams, or fakes in tests. Controlling thread.
class OutputStreams {
 public:
  // The SDL device to open: the one SDL_AUDIODRIVER names (else SDL's choice), a sound card
  // (ALSA) where a sound server is wanted, for SDL's own server back-ends are no stand-in for
  // ours, or SDL's silent dummy driver.
  enum class Sdl { AsNamed, Card, Dummy };

  virtual ~OutputStreams() = default;
  // A stream to the server, not yet open; nullptr when none can be made.
  virtual std::unique_ptr<ServerStream> server(const Render& render, Lost lost) = 0;
  // An SDL device, open but not started; nullptr, with SDL's reason, when it cannot be opened.
  virtual std::unique_ptr<OutputStream> sdl(Sdl which, const Render& render,
                                            std::string& error) = 0;
  // Asks for blocks at a device's pace and drops them: never fails.
  virtual std::unique_ptr<OutputStream> timer(const Render& render) = 0;
};

// The streams of the system: PulseStream, SdlStream and TimerStream.
std::unique_ptr<OutputStreams> SystemStreams();

}  // namespace platform::audio
