#include "platform/audio/PulseStream.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/audio/AudioFormat.h"
#include "platform/threads/Scheduler.h"

namespace platform::audio {

namespace {
constexpr std::size_t kFrameBytes = sizeof(float) * kOutputChannels;
constexpr char kName[] = "Tessaran 18";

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
      stream_ = nullptr;  // a start still queued on the loop finds no stream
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
  if (ready && isReady() && learnServer()) return true;
  Lock lock(loop_);
  error = failure();
  return false;
}

bool PulseStream::isReady() {
  Lock lock(loop_);
  return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

// Which server answers: PipeWire's is timed by its requests.
bool PulseStream::learnServer() {
  {
    Lock lock(loop_);
    pa_operation* operation = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* self) {
          auto* stream = static_cast<PulseStream*>(self);
          const std::string name = info && info->server_name ? info->server_name : "";
          stream->timedByRequests_ = name.find("PipeWire") != std::string::npos;
          stream->serverKnown_ = true;
          pa_threaded_mainloop_signal(stream->loop_, 0);
        },
        this);
    if (!operation) return false;
    pa_operation_unref(operation);
  }
  // A server that dies before it replies is given up at once.
  const bool replied = waitFor(
      [this] { return serverKnown_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); });
  Lock lock(loop_);
  return replied && serverKnown_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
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
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = bytes(timedByRequests_ ? kAskedBufferFrames : kHeardBufferFrames);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = bytes(kRequestFrames);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    // Corked and without a write callback: it plays nothing until `prime`, renders from `start`.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                       PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
      error = pa_strerror(pa_context_errno(context_));
      return false;
    }
  }
  const bool ready = waitFor([this] {
    const auto state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  Lock lock(loop_);
  if (ready && pa_stream_get_state(stream_) == PA_STREAM_READY) return true;
  error = failure();
  return false;
}

// The stream pauses with its buffer full of silence and goes on from there, so the server asks
// for blocks at the same distance ahead of what it plays as before the pause. What the server
// last said of when frames are heard dates from before the pause: where the timing rests on it,
// the first request waits for a fresh report that says the stream plays, while the buffer still
// holds silence.
void PulseStream::resume() {
  woken_ = true;
  if (!paused_) return;
  Lock lock(loop_);
  if (!paused_ || !stream_) return;
  paused_ = false;
  resumed_ = true;
  pa_operation* operation = pa_stream_cork(stream_, 0, nullptr, nullptr);
  if (operation) pa_operation_unref(operation);
  if (policy().readsHeardMoment) askReport();
}

// Under the loop's lock. Without a report to wait for, the requests are rendered at once.
void PulseStream::askReport() {
  pa_operation* operation = pa_stream_update_timing_info(stream_, &PulseStream::onReport, this);
  report_ = operation ? Report::Asked : Report::Current;
  if (operation) pa_operation_unref(operation);
}

// The loop's thread, under its lock. A sink that cannot rewind what it has mixed reads the
// stream again only at its next pass: until then the server says that the stream does not play,
// and when its frames will be heard, by as much as a pass, wrongly. Its next request shows that
// it reads the stream again: a report asked then is the one to start from.
void PulseStream::onReport(pa_stream*, int, void* self) {
  auto* stream = static_cast<PulseStream*>(self);
  if (stream->report_ != Report::Asked) return;
  const pa_timing_info* info = pa_stream_get_timing_info(stream->stream_);
  if (info && !info->playing) {
    stream->report_ = Report::NotPlaying;
    return;
  }
  stream->report_ = Report::Current;
  stream->writeAsked();
}

bool PulseStream::answered() const {
  Lock lock(loop_);
  return !timedOut_;
}

bool PulseStream::prime(std::string& error) {
  {
    Lock lock(loop_);
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &PulseStream::onPrime, this);
  }
  const bool done = waitFor([this] { return life_.primeDecided(); }, kStartMicros);
  Lock lock(loop_);
  // A failure between the server's request and this moment ends the stream here, not later.
  if (done && life_.establish()) return true;
  error = failure();
  return false;
}

// On the stream's own thread: fills what the server asked for while corked with silence, and
// uncorks. The server plays it once it asks for more: a server may say it started before it
// plays.
void PulseStream::onPrime(pa_mainloop_api*, void* self) {
  auto* stream = static_cast<PulseStream*>(self);
  if (!stream->stream_) return;
  pa_stream_set_write_callback(stream->stream_, &PulseStream::onSilence, stream);
  const std::size_t asked = pa_stream_writable_size(stream->stream_);
  if (asked != static_cast<std::size_t>(-1)) stream->writeSilence(asked);
  stream->life_.primed();
  pa_operation* operation = pa_stream_cork(stream->stream_, 0, nullptr, nullptr);
  if (operation) pa_operation_unref(operation);
}

void PulseStream::onSilence(pa_stream*, std::size_t bytes, void* self) {
  auto* stream = static_cast<PulseStream*>(self);
  stream->writeSilence(bytes);
  if (stream->life_.asked()) pa_threaded_mainloop_signal(stream->loop_, 0);
}

void PulseStream::writeSilence(std::size_t bytes) {
  writeBlocks(bytes, [](float* stereo, int frames) {
    std::memset(stereo, 0, static_cast<std::size_t>(frames) * kFrameBytes);
  });
}

// Hands the server `bytes` in the blocks it lends, each filled by `fill`. False when the server
// refused one.
template <class Fill>
bool PulseStream::writeBlocks(std::size_t bytes, Fill fill) {
  while (bytes >= kFrameBytes) {
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return false;
    size -= size % kFrameBytes;
    if (size == 0) {
      pa_stream_cancel_write(stream_);
      return false;
    }
    fill(static_cast<float*>(data), static_cast<int>(size / kFrameBytes));
    if (pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return false;
    bytes -= std::min(bytes, size);
  }
  return true;
}

void PulseStream::start() {
  Lock lock(loop_);
  pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &PulseStream::onStart, this);
}

// On the stream's own thread: from the next request on, the stream renders, placed afresh.
void PulseStream::onStart(pa_mainloop_api*, void* self) {
  auto* stream = static_cast<PulseStream*>(self);
  if (!stream->stream_) return;
  pa_stream_set_write_callback(stream->stream_, &PulseStream::onWrite, stream);
  stream->resumed_ = true;
  stream->writeAsked();
}

// Renders what the server has asked for and not yet been given.
void PulseStream::writeAsked() {
  const std::size_t asked = pa_stream_writable_size(stream_);
  if (asked != static_cast<std::size_t>(-1) && asked > 0) write(asked);
}

void PulseStream::interrupt() {
  Lock lock(loop_);
  interrupted_ = true;
  pa_threaded_mainloop_signal(loop_, 0);
}

// Sleeps on the loop's signal until `done`, an interruption or the server's time to answer.
bool PulseStream::waitFor(const std::function<bool()>& done, pa_usec_t micros) {
  Lock lock(loop_);
  timedOut_ = false;
  pa_time_event* timeout =
      pa_context_rttime_new(context_, pa_rtclock_now() + micros, &onTimeout, this);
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

// The loop's thread, under its lock. Only an established stream can be lost; a failed connect,
// play or prime says why by its result.
void PulseStream::reportLost(const char* why) {
  if (life_.fail()) lost_(why);
}

void PulseStream::onWrite(pa_stream*, std::size_t bytes, void* self) {
  static_cast<PulseStream*>(self)->write(bytes);
}

void PulseStream::write(std::size_t bytes) {
  if (report_ == Report::NotPlaying) askReport();
  if (report_ != Report::Current) return;
  if (!prioritised_) prioritise();
  bool sounding = true;
  const bool written = writeBlocks(bytes, [&](float* stereo, int frames) {
    woken_ = false;
    sounding = render_(stereo, frames, timing());
  });
  if (written && !sounding && !paused_) pause();
}

// A late block is a gap the user hears: where the system lets it, the thread that renders runs
// before ordinary work (a parallel build, say). Where it does not, it runs as it is.
void PulseStream::prioritise() {
  prioritised_ = true;
  sched_param parameters{};
  parameters.sched_priority = kRealtimePriority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}

// A wake during the last render may have seen the stream playing and gone: then it plays on.
void PulseStream::pause() {
  paused_ = true;
  if (woken_) {
    paused_ = false;
    return;
  }
  pa_operation* operation = pa_stream_cork(stream_, 1, nullptr, nullptr);
  if (operation) pa_operation_unref(operation);
}

const PulseStream::TimingPolicy& PulseStream::policy() const {
  return timedByRequests_ ? kTimedByRequests : kTimedByHeard;
}

// When the next frame written is due, as the policy reads it.
BlockTiming PulseStream::timing() {
  const TimingPolicy& policy = this->policy();
  BlockTiming timing;
  timing.dueMicros = Microseconds();
  timing.latencyMicros = policy.latencyMicros;
  timing.bandwidthHz = policy.bandwidthHz;
  timing.lockHz = policy.lockHz;
  timing.resyncMicros = policy.resyncMicros;
  timing.windowMicros = policy.windowMicros;
  timing.resumed = std::exchange(resumed_, false);
  if (!policy.readsHeardMoment) return timing;
  // No report yet, as the stream starts: about its buffer, until the first report corrects it.
  timing.dueMicros += heardLatencyMicros().value_or(kHeardBufferFrames * 1e6 / kOutputRate);
  return timing;
}

// How long until the next frame written is heard, from the server's last report: what it held
// of ours then and its sink's latency, less what it has played since. Worked out here rather
// than taken from the library's smoothed reading, which lags for a while after a pause.
std::optional<double> PulseStream::heardLatencyMicros() {
  const pa_timing_info* info = pa_stream_get_timing_info(stream_);
  if (!info || info->write_index_corrupt || info->read_index_corrupt) return std::nullopt;
  const auto held = static_cast<double>(info->write_index - info->read_index);
  double micros = held / kFrameBytes * 1e6 / kOutputRate + static_cast<double>(info->sink_usec);
  if (info->playing) micros -= static_cast<double>(pa_timeval_age(&info->timestamp));
  return micros;
}

}  // namespace platform::audio
