// Times notes on their way to a sound server's output: runs the program's audio engine in this
// process, as the program does, while recording what the server's null sink plays in the same
// process, so a note sent at a known moment of the platform clock can be found in what the sink
// played. Under PipeWire the recording is a client of the graph, timed by the graph's cycles;
// under PulseAudio it records the sink's monitor, timed by the server's latency reports.
//   bench_heard [--notes N] [--sink SINK] [--after-restart]      (default 8 notes, out)
// With --after-restart it first plays a quiet note every 50 ms, as music would go on, until the
// engine has lost the server and plays through it again: the caller kills the server and starts
// it again meanwhile. The figures are then those of the stream that took over.
// Reports, as "name value" lines:
//   note_latency_*_ms     from PlayNote to the first sound of a drum note, each after a second
//                         of silence (the engine idle, so the first note after idle is timed)
//   noteoff_released_*_ms from the note-off of a held organ chord (whose release is short) to
//                         the output 10 dB below the held level: the voices gone, the reverb on
//   noteoff_silence_*_ms  the same to the output below -60 dBFS for good, the reverb gone too
//   clock_jitter_ms       how far the recording's timing readings scatter
//   recorded_by_graph     1 where the graph's own clock timed the recording
//   monitor_lag_ms        there: how long after PipeWire says a frame is heard the sink's monitor
//                         gives it (learnt from clicks before the notes, and taken off)
// Needs the server in XDG_RUNTIME_DIR with a null sink SINK, and the system's default SoundFont.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "GraphRecorder.h"
#include "MonitorRecorder.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Synth.h"
#include "platform/threads/Scheduler.h"

namespace {

constexpr int kDrumChannel = 3;
constexpr int kOrganChannel = 4;
constexpr int kFillerChannel = 5;
constexpr int kOrgan = 17;           // drawbar organ: it stops almost at once when released
constexpr std::int64_t kStick = 37;  // side stick: a sharp attack from silence
constexpr double kSoundLevel = 1e-4;
constexpr double kSilentDb = -60;

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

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
Release ReleaseAfter(const std::vector<float>& x, long from, double rate) {
  const auto window = static_cast<long>(rate / 200);
  constexpr double kReleasedDb = 10;
  const double held = LevelDb(x, from - 10 * window, 10 * window);
  Release r;
  for (long f = from; f < from + static_cast<long>(rate / 2); f += window) {
    const double db = LevelDb(x, f, window);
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
  std::string sink = "out";
  bool afterRestart = false;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--notes" && i + 1 < argc) {
      o.notes = std::atoi(argv[++i]);
    } else if (arg == "--sink" && i + 1 < argc) {
      o.sink = argv[++i];
    } else if (arg == "--after-restart") {
      o.afterRestart = true;
    } else {
      throw std::runtime_error("usage: bench_heard [--notes N] [--sink SINK] [--after-restart]");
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

void Analyse(const bench::Recording& recording, const std::vector<Sent>& sent) {
  const std::vector<float> x = recording.frames();
  const double rate = recording.rate();
  std::vector<double> latency, released, silence;
  const auto ms = [rate](long frames) { return static_cast<double>(frames) * 1e3 / rate; };
  for (const Sent& s : sent) {
    const long from = recording.frameAt(s.micros);
    if (s.noteOff) {
      const Release r = ReleaseAfter(x, from, rate);
      if (r.released >= 0) released.push_back(ms(r.released - from));
      if (r.silent >= 0) silence.push_back(ms(r.silent - from));
    } else {
      const long heard = FirstSound(x, from - static_cast<long>(rate / 100));
      if (heard >= 0 && heard < from + static_cast<long>(rate / 2)) {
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
  bench::Report("clock_jitter_ms", recording.readingSpreadMs());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = Parse(argc, argv);
    platform::audio::AudioEngine engine;
    engine.start();
    if (options.afterRestart) PlayThroughRestart(engine);
    const bool graph = bench::GraphRecorder::available();
    std::unique_ptr<bench::Recording> recording;
    if (graph) {
      auto graphRecorder = std::make_unique<bench::GraphRecorder>(options.sink);
      graphRecorder->calibrate();
      bench::Report("monitor_lag_ms", graphRecorder->monitorLagMs());
      recording = std::move(graphRecorder);
    } else {
      recording = std::make_unique<bench::MonitorRecorder>(options.sink + ".monitor");
    }
    SleepMs(2500);  // the SoundFont loads in the background, the recording settles
    if (engine.driver() != "pulseaudio") {
      std::fprintf(stderr, "bench_heard: the engine plays through \"%s\", not the server\n",
                   engine.driver().c_str());
      return 1;
    }
    const std::vector<Sent> sent = Play(engine, options.notes);
    Analyse(*recording, sent);
    bench::Report("recorded_by_graph", graph ? 1 : 0);
    engine.stop();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_heard: %s\n", e.what());
    return 2;
  }
}
