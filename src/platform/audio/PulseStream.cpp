#include "platform/audio/PulseStream.h"

#include <pthread.h>
#include <sched.h>

#include <stdexcept>
#include <utility>

#include "platform/audio/AudioFormat.h"
#include "platform/threads/Scheduler.h"

namespace platform::audio {

namespace {
constexpr std::size_t kFrameBytes = sizeof(float) * kOutputChannels;
constexpr char kName[] = "Tessaran 18";

// A server asks for blocks at a steady pace of its own clock (every 10 ms or so); only late
// wake-ups of this process disturb it, so the placement follows the requests very slowly.
constexpr double kBandwidthHz = 0.1;
// A request further off than this means the stream stalled or was paused: start afresh.
constexpr double kResyncMicros = 50000;

std::uint32_t bytes(int frames) {
  return static_cast<std::uint32_t>(frames * kFrameBytes);
}
}  // namespace

// The loop's lock for the life of the scope.
class PulseStream::Lock {
 public:
  explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Lock() { pa_threaded_mainloop_unlock(loop_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

PulseStream::PulseStream(Render render, Lost lost)
    : render_(std::move(render)), lost_(std::move(lost)), loop_(pa_threaded_mainloop_new()) {
  if (!loop_) throw std::runtime_error("cannot create the sound server's event loop");
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kName);
  if (!context_) {
    pa_threaded_mainloop_free(loop_);
    throw std::runtime_error("cannot create a sound server connection");
  }
  pa_context_set_state_callback(context_, &PulseStream::onContextState, this);
}

PulseStream::~PulseStream() {
  {
    Lock lock(loop_);
    if (stream_) {
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseStream::connect(std::string& error) {
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(loop_) < 0) {
    error = pa_strerror(pa_context_errno(context_));
    return false;
  }
  const bool ready = waitFor([this] {
    const auto state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  Lock lock(loop_);
  if (ready && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
  error = failure();
  return false;
}

bool PulseStream::play(std::string& error) {
  {
    Lock lock(loop_);
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kOutputRate, kOutputChannels};
    stream_ = pa_stream_new(context_, kName, &spec, nullptr);
    if (!stream_) {
      error = pa_strerror(pa_context_errno(context_));
      return false;
    }
    pa_stream_set_state_callback(stream_, &PulseStream::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseStream::onWrite, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = bytes(kBufferFrames);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = bytes(kRequestFrames);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
      error = pa_strerror(pa_context_errno(context_));
      return false;
    }
  }
  const bool ready = waitFor([this] {
    const auto state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  Lock lock(loop_);
  if (ready && pa_stream_get_state(stream_) == PA_STREAM_READY) {
    playing_ = true;
    return true;
  }
  error = failure();
  return false;
}

// The stream pauses with its buffer full of silence and goes on from there, so the server asks
// for blocks at the same distance ahead of what it plays as before the pause.
void PulseStream::resume() {
  if (!paused_.load(std::memory_order_acquire)) return;
  Lock lock(loop_);
  if (!paused_ || !stream_) return;
  paused_ = false;
  resumed_ = true;
  pa_operation* operation = pa_stream_cork(stream_, 0, nullptr, nullptr);
  if (operation) pa_operation_unref(operation);
}

void PulseStream::interrupt() {
  Lock lock(loop_);
  interrupted_ = true;
  pa_threaded_mainloop_signal(loop_, 0);
}

// Sleeps on the loop's signal until `done`, an interruption or the server's time to answer.
bool PulseStream::waitFor(const std::function<bool()>& done) {
  Lock lock(loop_);
  timedOut_ = false;
  pa_time_event* timeout =
      pa_context_rttime_new(context_, pa_rtclock_now() + kAnswerMicros, &onTimeout, this);
  while (!interrupted_ && !timedOut_ && !done()) pa_threaded_mainloop_wait(loop_);
  if (timeout) pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
  return !interrupted_ && !timedOut_;
}

void PulseStream::onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* stream = static_cast<PulseStream*>(self);
  stream->timedOut_ = true;
  pa_threaded_mainloop_signal(stream->loop_, 0);
}

std::string PulseStream::failure() const {
  if (interrupted_) return "interrupted";
  if (timedOut_) return "the sound server does not answer";
  return pa_strerror(pa_context_errno(context_));
}

void PulseStream::onContextState(pa_context* context, void* self) {
  auto* stream = static_cast<PulseStream*>(self);
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
    stream->reportLost(pa_strerror(pa_context_errno(context)));
  }
  pa_threaded_mainloop_signal(stream->loop_, 0);
}

void PulseStream::onStreamState(pa_stream* s, void* self) {
  auto* stream = static_cast<PulseStream*>(self);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) {
    stream->reportLost(pa_strerror(pa_context_errno(stream->context_)));
  }
  pa_threaded_mainloop_signal(stream->loop_, 0);
}

// Only a stream that was playing can be lost; a failed connect says why by its result.
void PulseStream::reportLost(const char* why) {
  if (playing_ && !reported_.exchange(true)) lost_(why);
}

void PulseStream::onWrite(pa_stream*, std::size_t bytes, void* self) {
  static_cast<PulseStream*>(self)->write(bytes);
}

void PulseStream::write(std::size_t bytes) {
  if (!prioritised_) prioritise();
  bool sounding = true;
  while (bytes >= kFrameBytes) {
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
    size -= size % kFrameBytes;
    if (size == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    sounding = render_(static_cast<float*>(data), static_cast<int>(size / kFrameBytes), timing());
    if (pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= std::min(bytes, size);
  }
  if (!sounding && !paused_) pause();
}

// A late block is a gap the user hears: where the system lets it, the thread that renders runs
// before ordinary work (a parallel build, say). Where it does not, it runs as it is.
void PulseStream::prioritise() {
  prioritised_ = true;
  sched_param parameters{};
  parameters.sched_priority = kRealtimePriority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}

void PulseStream::pause() {
  paused_ = true;
  pa_operation* operation = pa_stream_cork(stream_, 1, nullptr, nullptr);
  if (operation) pa_operation_unref(operation);
}

// The server asks for the next frames now. Its own report of when they will be heard is no
// steadier than that: it wanders by milliseconds as the server refines it (by tens with some
// servers), while the requests keep the server's pace to a fraction of one.
BlockTiming PulseStream::timing() {
  BlockTiming timing;
  timing.askedMicros = Microseconds();
  timing.latencyMicros = kLatencyMicros;
  timing.bandwidthHz = kBandwidthHz;
  timing.resyncMicros = kResyncMicros;
  timing.resumed = std::exchange(resumed_, false);
  return timing;
}

}  // namespace platform::audio
