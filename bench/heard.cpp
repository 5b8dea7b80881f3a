// Times notes on their way to a sound server's output: runs the program's audio engine in this
// process, as the program does, while recording the server's null sink monitor in the same
// process, so a note sent at a known moment of the platform clock can be found in what the sink
// played. The recording's frames are put on the same clock by the server's own report of the
// record latency (when the newest frame read was played), taken after every read.
//   bench_heard [--notes N] [--source SOURCE] [--after-restart]
//                                                 (default 8 notes, out.monitor)
// With --after-restart it first plays a quiet note every 50 ms, as music would go on, until the
// engine has lost the server and plays through it again: the caller kills the server and starts
// it again meanwhile. The figures are then those of the stream that took over.
// Reports, as "name value" lines:
//   note_latency_*_ms     from PlayNote to the first sound of a drum note, each after a second
//                         of silence (the engine idle, so the first note after idle is timed)
//   noteoff_released_*_ms from the note-off of a held organ chord (whose release is short) to
//                         the output 10 dB below the held level: the voices gone, the reverb on
//   noteoff_silence_*_ms  the same to the output below -60 dBFS for good, the reverb gone too
//   clock_jitter_ms       how far the record latency readings scatter around their median
// Needs the server in XDG_RUNTIME_DIR with a null sink whose monitor is SOURCE, and the system's
// default SoundFont.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Synth.h"
#include "platform/threads/Scheduler.h"

namespace {

constexpr double kRate = 44100;
constexpr int kReadFrames = 441;
constexpr int kDrumChannel = 3;
constexpr int kOrganChannel = 4;
constexpr int kFillerChannel = 5;
constexpr int kOrgan = 17;           // drawbar organ: it stops almost at once when released
constexpr std::int64_t kStick = 37;  // side stick: a sharp attack from silence
constexpr double kSoundLevel = 1e-4;
constexpr double kSilentDb = -60;
constexpr double kSettleFrames = 2 * kRate;

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Records the monitor on a thread of its own; frame f was played at frameMicros(f).
class MonitorRecorder {
 public:
  explicit MonitorRecorder(const std::string& source) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(kRate), 2};
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(kReadFrames * 2 * sizeof(float))};
    int error = 0;
    stream_ = pa_simple_new(nullptr, "bench_heard", PA_STREAM_RECORD, source.c_str(), "monitor",
                            &spec, nullptr, &attr, &error);
    if (!stream_) throw std::runtime_error(std::string("cannot record: ") + pa_strerror(error));
    thread_ = std::thread([this] { run(); });
  }
  ~MonitorRecorder() {
    stop_ = true;
    thread_.join();
    pa_simple_free(stream_);
  }
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  // Mono frames so far, and when frame 0 was played on the platform clock.
  std::vector<float> frames() const {
    std::lock_guard lock(mutex_);
    return mono_;
  }
  double frameZeroMicros() const {
    std::lock_guard lock(mutex_);
    return bench::Median(origins_);
  }
  double originSpreadMs() const {
    std::lock_guard lock(mutex_);
    std::vector<double> off;
    const double median = bench::Median(origins_);
    for (double o : origins_) off.push_back(std::abs(o - median) / 1000);
    return bench::Percentile(off, 95);
  }

 private:
  void run() {
    std::vector<float> block(2 * kReadFrames);
    while (!stop_) {
      int error = 0;
      if (pa_simple_read(stream_, block.data(), block.size() * sizeof(float), &error) < 0) return;
      const double now = platform::Microseconds();
      const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
      std::lock_guard lock(mutex_);
      for (int i = 0; i < kReadFrames; ++i)
        mono_.push_back(0.5f * (block[2 * i] + block[2 * i + 1]));
      // The newest frame read was played `latency` ago.
      const double last = static_cast<double>(mono_.size() - 1);
      // A sink that has just started delivers its first blocks late and all at once.
      if (last > kSettleFrames) {
        origins_.push_back(now - static_cast<double>(latency) - last * 1e6 / kRate);
      }
    }
  }

  pa_simple* stream_ = nullptr;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<float> mono_;
  std::vector<double> origins_;
  std::thread thread_;
};

struct Sent {
  double micros;
  bool noteOff;
};

// The first frame at or after `from` whose magnitude reaches `level`; -1 if none.
long FirstSound(const std::vector<float>& x, long from) {
  for (long f = std::max(0L, from); f < static_cast<long>(x.size()); ++f) {
    if (std::abs(x[static_cast<std::size_t>(f)]) >= kSoundLevel) return f;
  }
  return -1;
}

double LevelDb(const std::vector<float>& x, long from, long frames) {
  if (from < 0 || from + frames > static_cast<long>(x.size())) return NAN;
  double sum = 0;
  for (long i = from; i < from + frames; ++i) sum += double(x[i]) * x[i];
  return 10 * std::log10(sum / static_cast<double>(frames) + 1e-30);
}

// After a note-off sent at frame `from`: the first 5 ms window 10 dB below the held level (the
// voices released, the reverb still ringing), and the frame after which 5 ms windows stay below
// -60 dBFS (the reverb died away too). -1 where not seen within half a second.
struct Release {
  long released = -1;
  long silent = -1;
};
Release ReleaseAfter(const std::vector<float>& x, long from) {
  constexpr long kWindow = 220;
  constexpr double kReleasedDb = 10;
  const double held = LevelDb(x, from - 10 * kWindow, 10 * kWindow);
  Release r;
  for (long f = from; f < from + static_cast<long>(kRate / 2); f += kWindow) {
    const double db = LevelDb(x, f, kWindow);
    if (std::isnan(db)) break;
    if (r.released < 0 && db < held - kReleasedDb) r.released = f;
    if (db >= kSilentDb) {
      r.silent = -1;
    } else if (r.silent < 0) {
      r.silent = f;
    }
  }
  return r;
}

struct Options {
  int notes = 8;
  std::string source = "out.monitor";
  bool afterRestart = false;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--notes" && i + 1 < argc) {
      o.notes = std::atoi(argv[++i]);
    } else if (arg == "--source" && i + 1 < argc) {
      o.source = argv[++i];
    } else if (arg == "--after-restart") {
      o.afterRestart = true;
    } else {
      throw std::runtime_error(
          "usage: bench_heard [--notes N] [--source SOURCE] [--after-restart]");
    }
  }
  return o;
}

// Quiet short notes until the engine has lost the server and is back on it, a minute at most.
void PlayThroughRestart(platform::audio::AudioEngine& engine) {
  bool reached = false;  // the server, once
  bool lost = false;     // and lost it since
  for (int i = 0; i < 1200; ++i) {
    const bool onServer = engine.driver() == "pulseaudio";
    if (lost && onServer) return;
    lost = lost || (reached && !onServer);
    reached = reached || onServer;
    engine.playNote(kFillerChannel, 72, 20);
    SleepMs(25);
    engine.playNote(kFillerChannel, 72, 0);
    SleepMs(25);
  }
  throw std::runtime_error("the engine did not lose the server and come back within a minute");
}

// Drum notes from silence, then held organ chords released; each send stamped.
std::vector<Sent> Play(platform::audio::AudioEngine& engine, int notes) {
  engine.setInstrument(kDrumChannel, platform::audio::Synth::kDrumKit);
  engine.setInstrument(kOrganChannel, kOrgan);
  std::vector<Sent> sent;
  for (int i = 0; i < notes; ++i) {
    SleepMs(1000 + 37 * i);  // a moment of its own within the output's blocks each time
    sent.push_back({platform::Microseconds(), false});
    engine.playNote(kDrumChannel, kStick, 127);
    engine.playNote(kDrumChannel, kStick, 0);
  }
  for (int i = 0; i < notes; ++i) {
    SleepMs(600);
    for (std::int64_t note : {60, 64, 67}) engine.playNote(kOrganChannel, note, 100);
    SleepMs(400 + 37 * i);
    sent.push_back({platform::Microseconds(), true});
    for (std::int64_t note : {60, 64, 67}) engine.playNote(kOrganChannel, note, 0);
  }
  SleepMs(1000);
  return sent;
}

void Analyse(const MonitorRecorder& recorder, const std::vector<Sent>& sent) {
  const std::vector<float> x = recorder.frames();
  const double zero = recorder.frameZeroMicros();
  const auto frameAt = [&](double micros) { return std::lround((micros - zero) * kRate / 1e6); };
  std::vector<double> latency, released, silence;
  const auto ms = [](long frames) { return static_cast<double>(frames) * 1e3 / kRate; };
  for (const Sent& s : sent) {
    const long from = frameAt(s.micros);
    if (s.noteOff) {
      const Release r = ReleaseAfter(x, from);
      if (r.released >= 0) released.push_back(ms(r.released - from));
      if (r.silent >= 0) silence.push_back(ms(r.silent - from));
    } else {
      const long heard = FirstSound(x, from - static_cast<long>(kRate / 100));
      if (heard >= 0 && heard < from + static_cast<long>(kRate / 2)) {
        latency.push_back(ms(heard - from));
      }
    }
  }
  bench::Report("note_latency_median_ms", bench::Median(latency));
  bench::Report("note_latency_max_ms", bench::Max(latency));
  bench::Report("note_latency_min_ms", bench::Percentile(latency, 0));
  bench::Report("notes_found", static_cast<double>(latency.size()));
  bench::Report("noteoff_released_median_ms", bench::Median(released));
  bench::Report("noteoff_released_max_ms", bench::Max(released));
  bench::Report("noteoff_silence_median_ms", bench::Median(silence));
  bench::Report("noteoff_silence_max_ms", bench::Max(silence));
  bench::Report("clock_jitter_ms", recorder.originSpreadMs());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = Parse(argc, argv);
    platform::audio::AudioEngine engine;
    engine.start();
    if (options.afterRestart) PlayThroughRestart(engine);
    MonitorRecorder recorder(options.source);
    SleepMs(2500);  // the SoundFont loads in the background, the recording settles
    if (engine.driver() != "pulseaudio") {
      std::fprintf(stderr, "bench_heard: the engine plays through \"%s\", not the server\n",
                   engine.driver().c_str());
      return 1;
    }
    const std::vector<Sent> sent = Play(engine, options.notes);
    Analyse(recorder, sent);
    engine.stop();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_heard: %s\n", e.what());
    return 2;
  }
}
