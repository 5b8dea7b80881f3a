#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/audio/SampleClock.h"

namespace platform::audio {

// One playback stream to a sound server (PulseAudio, or PipeWire's server for its clients),
// rendered on the server's request and timed by the server's own report of when each frame will
// be heard. Construction, connect, play and destruction: one controlling thread; `interrupt`:
// any thread; `render` and `lost` are called on the stream's own thread.
class PulseStream {
 public:
  using Render = std::function<void(float* stereo, int frames, const BlockTiming& timing)>;
  using Lost = std::function<void(const std::string& why)>;

  PulseStream(Render render, Lost lost);
  ~PulseStream();
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  // Waits for the server to answer, kAnswerMicros at most. False, with the reason, when there is
  // none, it refuses or it does not answer.
  bool connect(std::string& error);
  // Opens the playback stream; from then on `render` is called for every block the server asks.
  bool play(std::string& error);
  // Makes a connect or play that waits for the server give up at once.
  void interrupt();

  // The note latency this output holds: the server's buffer and a margin for its rhythm.
  static constexpr double kLatencyMicros = 60000;
  // Frames the server keeps buffered ahead of what is heard, and the least it asks for at once.
  static constexpr int kBufferFrames = 1764;  // 40 ms
  static constexpr int kRequestFrames = 441;  // 10 ms
  static constexpr pa_usec_t kAnswerMicros = 2000000;

 private:
  class Lock;

  bool waitFor(const std::function<bool()>& done);
  static void onTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                        void* self);
  std::string failure() const;
  void write(std::size_t bytes);
  BlockTiming timing();
  void reportLost(const char* why);
  static void onContextState(pa_context* context, void* self);
  static void onStreamState(pa_stream* stream, void* self);
  static void onWrite(pa_stream* stream, std::size_t bytes, void* self);

  Render render_;
  Lost lost_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool interrupted_ = false;  // under the loop's lock
  bool timedOut_ = false;     // under the loop's lock
  std::atomic<bool> reported_{false};
  std::atomic<bool> playing_{false};
};

}  // namespace platform::audio
