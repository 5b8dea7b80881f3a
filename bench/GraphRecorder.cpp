/*
 * Records a PipeWire sink as a graph client. A thread loop drives a capture stream whose process
 * callback mixes each cycle's stereo frames to mono. For each cycle it stores the first frame
 * index and the cycle's monotonic moment less the reported delay. calibrate opens a short-lived
 * playback stream on the same sink and plants clicks whose heard time PipeWire reports; it finds
 * them in the recording and keeps the median offset. frameAt maps a platform moment to a frame
 * through the cycle table shifted by that offset. Streams are made and destroyed under the loop
 * lock; callbacks and readers share the recorded data under mutex_.
 */
#include "GraphRecorder.h"

#include <spa/param/audio/format-utils.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "BenchSupport.h"

namespace bench {

namespace {
constexpr std::uint32_t kAskedRate = 48000;  // PipeWire's own rate: nothing resamples
constexpr std::uint32_t kChannels = 2;
constexpr std::size_t kFrameBytes = sizeof(float) * kChannels;
constexpr int kClicks = 5;
constexpr float kClickLevel = 0.5f;
// At 200 ms apart, far longer than a 512-frame cycle at 48 kHz (about 10.7 ms), each click lands
// in a cycle of its own.
constexpr int kClickApartMs = 200;

// Holds the thread loop's lock for a scope; stream creation and destruction from this thread take
// it.
class LoopLock {
 public:
  explicit LoopLock(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
  ~LoopLock() { pw_thread_loop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pw_thread_loop* loop_;
};

// Converts ticks of num/denom seconds each to microseconds; for example, 480 ticks at 1/48000 give
// 10000 µs.
double ToMicros(std::int64_t ticks, const spa_fraction& rate) {
  return static_cast<double>(ticks) * 1e6 * rate.num / rate.denom;
}
}  // namespace

// Only checks that the server's socket exists in the runtime directory; it does not connect.
bool GraphRecorder::available() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat status {};
  return runtime && stat((std::string(runtime) + "/pipewire-0").c_str(), &status) == 0;
}

GraphRecorder::GraphRecorder(const std::string& sink) : sink_(sink) {
  // pw_init comes before any other PipeWire call. The loop starts only after the capture stream
  // exists, and on failure everything built so far is freed before throwing, because the
  // destructor will not run.
  pw_init(nullptr, nullptr);
  loop_ = pw_thread_loop_new("bench-heard-record", nullptr);
  if (!loop_) throw std::runtime_error("cannot create PipeWire's loop");
  events_.version = PW_VERSION_STREAM_EVENTS;
  events_.process = &GraphRecorder::onProcess;
  events_.param_changed = &GraphRecorder::onParamChanged;
  {
    LoopLock lock(loop_);
    stream_ = newStream("bench_heard", "Capture", &events_, PW_DIRECTION_INPUT);
  }
  if (!stream_ || pw_thread_loop_start(loop_) < 0) {
    if (stream_) pw_stream_destroy(stream_);
    pw_thread_loop_destroy(loop_);
    throw std::runtime_error("cannot record from PipeWire's sink " + sink);
  }
}

GraphRecorder::~GraphRecorder() {
  {
    // Both streams are destroyed under the loop's lock. The loop is then stopped and destroyed,
    // and pw_deinit balances the constructor's pw_init.
    LoopLock lock(loop_);
    if (clicks_) pw_stream_destroy(clicks_);
    pw_stream_destroy(stream_);
  }
  pw_thread_loop_stop(loop_);
  pw_thread_loop_destroy(loop_);
  pw_deinit();
}

// Under the loop's lock: a stream of float stereo at the graph's rate, on the sink, connected.
pw_stream* GraphRecorder::newStream(const char* name, const char* category,
                                    const pw_stream_events* events, pw_direction direction) {
  // The target object selects the sink, and the latency hint asks for 512-frame cycles at 48 kHz.
  pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
                                                category, PW_KEY_TARGET_OBJECT, sink_.c_str(),
                                                PW_KEY_NODE_LATENCY, "512/48000", nullptr);
  // For capture, this property makes the stream take what the sink plays.
  if (direction == PW_DIRECTION_INPUT)
    pw_properties_set(properties, PW_KEY_STREAM_CAPTURE_SINK, "true");
  pw_stream* stream =
      pw_stream_new_simple(pw_thread_loop_get_loop(loop_), name, properties, events, this);
  if (!stream) return nullptr;
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_F32;
  info.rate = kAskedRate;
  info.channels = kChannels;
  info.position[0] = SPA_AUDIO_CHANNEL_FL;
  info.position[1] = SPA_AUDIO_CHANNEL_FR;
  // The format pod lives in this stack buffer and only has to last through pw_stream_connect,
  // which is offered this single format.
  std::uint8_t storage[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, storage, sizeof storage);
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  // On connect failure the stream is destroyed here, so callers only ever see nullptr.
  if (pw_stream_connect(stream, direction, PW_ID_ANY, flags, params, 1) < 0) {
    pw_stream_destroy(stream);
    return nullptr;
  }
  return stream;
}

void GraphRecorder::onParamChanged(void* self, std::uint32_t id, const struct spa_pod* param) {
  // Only the negotiated format matters; its rate, which may differ from the one asked for, is what
  // frames are converted with.
  if (!param || id != SPA_PARAM_Format) return;
  spa_audio_info_raw info{};
  if (spa_format_audio_raw_parse(param, &info) < 0) return;
  auto* recorder = static_cast<GraphRecorder*>(self);
  std::lock_guard lock(recorder->mutex_);
  recorder->rate_ = info.rate;
}

// On the graph's thread, once a cycle: its frames, and the cycle's moment.
void GraphRecorder::onProcess(void* self) {
  auto* recorder = static_cast<GraphRecorder*>(self);
  pw_buffer* buffer = pw_stream_dequeue_buffer(recorder->stream_);
  if (!buffer) return;
  pw_time time{};
  pw_stream_get_time_n(recorder->stream_, &time, sizeof time);
  const spa_data& data = buffer->buffer->datas[0];
  // Blocks without data or with a zero rate denominator are skipped, but the buffer is still
  // requeued.
  if (data.data && data.chunk && time.rate.denom > 0) {
    const auto* samples = reinterpret_cast<const float*>(
        static_cast<const std::uint8_t*>(data.data) + data.chunk->offset % data.maxsize);
    const auto frames = static_cast<std::uint32_t>(data.chunk->size / kFrameBytes);
    std::lock_guard lock(recorder->mutex_);
    recorder->cycles_.push_back(
        {static_cast<long>(recorder->mono_.size()),
         static_cast<double>(time.now) / 1000 - ToMicros(time.delay, time.rate)});
    for (std::uint32_t i = 0; i < frames; ++i) {
      // Frames are appended in order, so a frame's index counts frames since recording began.
      recorder->mono_.push_back(0.5f * (samples[2 * i] + samples[2 * i + 1]));
    }
  }
  pw_stream_queue_buffer(recorder->stream_, buffer);
}

// On the graph's thread: silence, or a click at the block's first frame, which PipeWire says is
// heard its delay after the cycle's moment.
void GraphRecorder::onClickProcess(void* self) {
  auto* recorder = static_cast<GraphRecorder*>(self);
  pw_buffer* buffer = pw_stream_dequeue_buffer(recorder->clicks_);
  if (!buffer) return;
  spa_data& data = buffer->buffer->datas[0];
  if (data.data) {
    // The block is at most the buffer, or what the graph requested if that is less, and it starts
    // as silence.
    std::size_t frames = data.maxsize / kFrameBytes;
    if (buffer->requested > 0) frames = std::min<std::size_t>(frames, buffer->requested);
    auto* samples = static_cast<float*>(data.data);
    std::memset(samples, 0, frames * kFrameBytes);
    // The exchange takes each request once, so each request plays at most one click however often
    // this runs.
    if (recorder->clickWanted_.exchange(false)) {
      pw_time time{};
      pw_stream_get_time_n(recorder->clicks_, &time, sizeof time);
      samples[0] = samples[1] = kClickLevel;
      std::lock_guard lock(recorder->mutex_);
      // Here the delay is added, not subtracted: a playback frame comes out that long after the
      // cycle's moment.
      recorder->clicksHeard_.push_back(static_cast<double>(time.now) / 1000 +
                                       ToMicros(time.delay, time.rate));
    }
    // The chunk declares the block from offset 0 as `frames` stereo float frames.
    data.chunk->offset = 0;
    data.chunk->stride = static_cast<std::int32_t>(kFrameBytes);
    data.chunk->size = static_cast<std::uint32_t>(frames * kFrameBytes);
  }
  pw_stream_queue_buffer(recorder->clicks_, buffer);
}

// Waits half a second, then requests five clicks 200 ms apart, and removes the click stream. Each
// planted time is then matched to the first later sample above half the click level. The median of
// the offsets is kept, so one stray match does not move it.
void GraphRecorder::calibrate() {
  clickEvents_.version = PW_VERSION_STREAM_EVENTS;
  // The events live in a member because they are handed to PipeWire by address and must outlive
  // the click stream.
  clickEvents_.process = &GraphRecorder::onClickProcess;
  {
    LoopLock lock(loop_);
    clicks_ = newStream("bench_heard clicks", "Playback", &clickEvents_, PW_DIRECTION_OUTPUT);
  }
  if (!clicks_) throw std::runtime_error("cannot play into PipeWire's sink " + sink_);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < kClicks; ++i) {
    clickWanted_ = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kClickApartMs));
  }
  {
    LoopLock lock(loop_);
    pw_stream_destroy(std::exchange(clicks_, nullptr));
  }
  std::lock_guard lock(mutex_);
  std::vector<double> offsets;
  for (double heard : clicksHeard_) {
    // The recording has it within half a second after the moment PipeWire said.
    const long from = std::max(0L, frameFor(heard));
    // Searches rate_/2 frames from the planted frame, capped at the recording's end; at 48000 Hz
    // that is 24000 frames.
    for (long f = from; f < std::min<long>(from + rate_ / 2, mono_.size()); ++f) {
      if (std::abs(mono_[static_cast<std::size_t>(f)]) >= kClickLevel / 2) {
        // A positive offset means the cycle table places the heard click later than PipeWire said.
        offsets.push_back(micros(f) - heard);
        break;
      }
    }
  }
  // When no click passes the threshold, calibration fails instead of leaving the offset at zero.
  if (offsets.empty()) throw std::runtime_error("no click came back from the sink");
  heardOffset_ = Median(offsets);
}

double GraphRecorder::monitorLagMs() const {
  std::lock_guard lock(mutex_);
  return heardOffset_ / 1000;
}

std::vector<float> GraphRecorder::frames() const {
  std::lock_guard lock(mutex_);
  return mono_;
}

double GraphRecorder::rate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

// Takes the last cycle starting at or before `frame` and adds the frames past its start at rate_.
// A frame before the first cycle extrapolates back from that cycle. cycles_ must not be empty.
double GraphRecorder::micros(long frame) const {
  auto cycle = std::upper_bound(cycles_.begin(), cycles_.end(), frame,
                                [](long f, const Cycle& c) { return f < c.firstFrame; });
  if (cycle != cycles_.begin()) --cycle;
  return cycle->micros + static_cast<double>(frame - cycle->firstFrame) * 1e6 / rate_;
}

long GraphRecorder::frameFor(double micros) const {
  auto cycle = std::upper_bound(cycles_.begin(), cycles_.end(), micros,
                                [](double m, const Cycle& c) { return m < c.micros; });
  if (cycle != cycles_.begin()) --cycle;
  // For example, a cycle at 1,000,000 µs starting at frame 4800, asked for 1,010,000 µs at 48000
  // Hz, gives 4800 + round(10000 × 0.048) = 5280.
  return cycle->firstFrame + std::lround((micros - cycle->micros) * rate_ / 1e6);
}

long GraphRecorder::frameAt(double micros) const {
  std::lock_guard lock(mutex_);
  if (cycles_.empty()) return -1;
  // Shifts the sender's moment by the calibrated offset onto the recording's own cycle moments;
  // returns −1 before any cycle is recorded.
  return frameFor(micros + heardOffset_);
}

// How far each cycle began from where the one before, at its length, said it would.
double GraphRecorder::readingSpreadMs() const {
  std::lock_guard lock(mutex_);
  std::vector<double> off;
  for (std::size_t i = 1; i < cycles_.size(); ++i) {
    const double frames = static_cast<double>(cycles_[i].firstFrame - cycles_[i - 1].firstFrame);
    // For example, 512 frames at 48000 Hz predict 10666.7 µs, so a gap of 10700 µs is off by 0.033
    // ms; the 95th percentile of these is returned.
    off.push_back(std::abs(cycles_[i].micros - cycles_[i - 1].micros - frames * 1e6 / rate_) /
                  1000);
  }
  return Percentile(off, 95);
}

}  // namespace bench
