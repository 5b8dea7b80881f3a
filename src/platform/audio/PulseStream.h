#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/audio/SampleClock.h"
#include "platform/audio/StreamLife.h"

namespace platform::audio {

// One playback stream to a sound server (PulseAudio, or PipeWire's server for its clients),
// rendered on the server's request and timed by the moments of its requests. Construction,
// connect, play, prime, start and destruction: one controlling thread; `interrupt` and `resume`:
// any thread; `render` and `lost` are called on the stream's own thread.
class PulseStream {
 public:
  using Render = std::function<bool(float* stereo, int frames, const BlockTiming& timing)>;
  using Lost = std::function<void(const std::string& why)>;

  PulseStream(Render render, Lost lost);
  ~PulseStream();
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  // Waits for the server to answer, kAnswerMicros at most. False, with the reason, when there is
  // none, it refuses, it does not answer or it dies meanwhile.
  bool connect(std::string& error);
  // Opens the playback stream, paused: another output may play until it starts.
  bool play(std::string& error);
  // After play: the stream plays silence and this waits until the server plays it, kStartMicros
  // at most, so the output that plays meanwhile stops only once this one goes on at once. False,
  // with the reason, when the server does not play it.
  bool prime(std::string& error);
  // After a connect, play or prime that failed: false when the server did not answer in time.
  bool answered() const;
  // Once primed and the output that played before has stopped: the stream renders every block
  // the server asks for from now on, on its own thread.
  void start();
  // Makes a connect, play or prime that waits for the server give up at once.
  void interrupt();
  // Any thread: plays again after `render` said that nothing sounds, which paused the stream.
  // Cheap when it plays.
  void resume();

  // Frames the server keeps buffered ahead of what is heard, and the least it asks for at once.
  // PipeWire's server takes part of what is asked as its graph's cycle (12 ms of 44: one cycle
  // of 10.7 ms) and keeps the rest (32 ms), and its graph holds one cycle more: a note is heard
  // some 47 ms after it is sent, within the 50 ms a player allows, with 32 ms of sound queued for
  // whatever holds up our thread.
  static constexpr int kHeardBufferFrames = 1764;  // 40 ms asked; PulseAudio grants 30
  static constexpr int kAskedBufferFrames = 1940;  // 44 ms asked; PipeWire keeps 32
  static constexpr int kRequestFrames = 441;       // 10 ms

  // How a server's stream is timed: what a block's due moment means and how far to trust it.
  struct TimingPolicy {
    // The server reports when the next frame written will be heard: the block is due then.
    // Otherwise the moment of the server's request is its due moment.
    bool readsHeardMoment;
    // A note sent at t is due at t plus this.
    double latencyMicros;
    // A reading this far off the placement means the stream stalled or skipped.
    double resyncMicros;
    // Readings late by a wake-up, never early: the earliest of each window this long counts.
    double windowMicros;
    // How fast the placement follows the readings, and how fast right after it starts afresh.
    double bandwidthHz;
    double lockHz;
  };
  // PulseAudio's reports say when each frame will be heard, to a fraction of a millisecond,
  // while its requests come at a pace of their own that wanders by milliseconds. A note is heard
  // 48 ms after it is sent: the server's buffer (30 ms granted), a request's period (10 ms) and
  // a margin for late wake-ups. A reading 5 ms off is no jitter but a skip. The readings keep the
  // server's pace to a fraction of a millisecond: the placement follows them slowly, once it has
  // caught up with the first after a start.
  static constexpr TimingPolicy kTimedByHeard{true, 48000, 5000, 0, 0.1, 4};
  // PipeWire's server asks at its graph's steady pace, while its report of the latency drifts by
  // tens of milliseconds: there the request itself tells the time. A note for a frame may be sent
  // 13 ms before the frame is asked for: a request's period (10.7 ms) and a margin for the
  // placement's smoothing, which the graph's steady pace keeps small; it is heard that long after
  // it is sent, plus the server's buffer. A request reaches us late by the wake-ups of two
  // threads, by up to some tens of milliseconds when the machine is busy. The graph's pace is
  // steady, so the placement follows it very slowly from the first request on: the first
  // request after a start, late by a wake-up, is then corrected by a few hundredths of a
  // millisecond between two beats instead of a millisecond or more.
  static constexpr TimingPolicy kTimedByRequests{false, 13000, 50000, 250000, 0.02, 0};
  static constexpr pa_usec_t kAnswerMicros = 2000000;
  // A sink with nothing to play may have rendered seconds ahead before it takes a new stream.
  static constexpr pa_usec_t kStartMicros = 3000000;
  // Above ordinary threads, below the sound server's own.
  static constexpr int kRealtimePriority = 5;

 private:
  class Lock;

  bool waitFor(const std::function<bool()>& done, pa_usec_t micros = kAnswerMicros);
  static void onTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                        void* self);
  std::string failure() const;
  bool isReady();
  bool learnServer();
  void write(std::size_t bytes);
  void writeAsked();
  void pause();
  void prioritise();
  const TimingPolicy& policy() const;
  BlockTiming timing();
  std::optional<double> heardLatencyMicros();
  void askReport();
  static void onReport(pa_stream* stream, int success, void* self);
  void reportLost(const char* why);
  static void onPrime(pa_mainloop_api* api, void* self);
  static void onSilence(pa_stream* stream, std::size_t bytes, void* self);
  void writeSilence(std::size_t bytes);
  template <class Fill>
  bool writeBlocks(std::size_t bytes, Fill fill);
  static void onStart(pa_mainloop_api* api, void* self);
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
  // resume() stores woken_ and then loads paused_; pause() stores paused_ and then loads woken_.
  // Only sequentially consistent order (the default, kept on purpose) makes at least one of them
  // see the other's store; with acquire and release both could miss it, and the stream would stay
  // paused with a note waiting.
  std::atomic<bool> paused_{false};
  std::atomic<bool> woken_{false};  // a wake since the last render began
  bool resumed_ = false;            // under the loop's lock
  // Under the loop's lock: after a resume, requests wait for a report of the server's that says
  // the stream plays again, so that the placement starts afresh from a reading that knows it.
  enum class Report { Current, Asked, NotPlaying };
  Report report_ = Report::Current;
  bool prioritised_ = false;      // the stream's own thread's
  bool serverKnown_ = false;      // under the loop's lock, until play
  StreamLife life_;               // under the loop's lock
  bool timedByRequests_ = false;  // set before play
};

}  // namespace platform::audio
