// Plays a fixed sample of bars of each arrangement on a real mode thread on the real clock, as
// the modes do, and reports the timing of the waits and bars, the process's CPU time, and, from
// the captured output, when each chord strike began to sound.
//   bench_play [--null] [--bars N] [--sections chords,melody,drums] [--pcm FILE]
//              [--midi PREFIX] [--soundfont FILE] [--which-soundfont]
// --null: no synthesizer or output at all, only the program. --pcm: captures the output with SDL's
// disk driver and locates the chord strikes in it. --midi: writes each
// section's notes to PREFIX-<section>.mid for the command-line peer.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "MidiFile.h"
#include "Onsets.h"
#include "OutputCapture.h"
#include "platform/Object.h"
#include "platform/audio/AudioEngine.h"
#include "platform/threads/Scheduler.h"
#include "platform/threads/Thread.h"
#include "score/Score.h"

namespace {

using score::Arrangement;

// Defaults: 10 bars of each of the three sections, no capture and no MIDI files; an empty pcm or
// midi path turns that feature off.
struct Options {
  bool null = false;
  int bars = 10;
  std::vector<std::string> sections{"chords", "melody", "drums"};
  std::string pcm, midi;
  std::string soundFont = bench::DefaultSoundFont();
};

// The window's three note players, with the instruments the modes give them.
class Players : public score::PlayerSource {
 public:
  // The channels come from the construction order of the members; the constructor only chooses
  // each player's instrument.
  Players() {
    chords_->setInstrument(1);
    melody_->setInstrument(90);
    drum_->setInstrument(platform::audio::Synth::kDrumKit);
  }
  // Player 1 is the melody, player 2 the chords and player 3 the drums; Run relies on this mapping
  // when it takes the chord channel from NotePlayer2 and the drum channel from NotePlayer3.
  std::shared_ptr<platform::DesktopNotePlayer> NotePlayer1() override { return melody_; }
  std::shared_ptr<platform::DesktopNotePlayer> NotePlayer2() override { return chords_; }
  std::shared_ptr<platform::DesktopNotePlayer> NotePlayer3() override { return drum_; }

 private:
  // Created in this order, like the window's, so each gets the same channel as there.
  std::shared_ptr<platform::DesktopNotePlayer> chords_ =
      std::make_shared<platform::DesktopNotePlayer>();
  std::shared_ptr<platform::DesktopNotePlayer> melody_ =
      std::make_shared<platform::DesktopNotePlayer>();
  std::shared_ptr<platform::DesktopNotePlayer> drum_ =
      std::make_shared<platform::DesktopNotePlayer>();
};

// Guards overruns, which the scheduler's wait probe fills on the mode thread while PlaySection
// clears and copies it on the main thread.
std::mutex overrunMutex;
std::vector<double> overruns;

// Installed through setWaitProbe in Run; records lateness in the scheduler's microseconds,
// positive when the wait ended after its due time, and ReportSection later divides by 1000 for
// milliseconds.
void ObserveWait(double due, double reading) {
  std::lock_guard lock(overrunMutex);
  overruns.push_back(reading - due);
}

// Beside the program, a plain thread sleeps on a condition variable until moments 125 ms apart,
// as a wait without the scheduler's last short sleep and poll would: how late the system wakes
// it, now, on this machine.
class PlainSleeper {
 public:
  // The thread starts in the initializer list; thread_ is declared last so the mutex, condition
  // variable, flag and vector exist before run() touches them.
  PlainSleeper() : thread_([this] { run(); }) {}
  // stop_ is set under the lock, so the wait's predicate sees it when notify_one wakes the thread;
  // the loop then breaks and join returns.
  ~PlainSleeper() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  PlainSleeper(const PlainSleeper&) = delete;
  PlainSleeper& operator=(const PlainSleeper&) = delete;

  // Returns a copy taken under the lock, so it can be read while the thread still runs.
  std::vector<double> latenessMs() {
    std::lock_guard lock(mutex_);
    return lateness_;
  }

 private:
  // The lock is held except inside wait_until. Due times advance on a fixed 125 ms grid from the
  // start, not from each wake-up, so lateness never builds up into the schedule: due t0+250 stays
  // due even if the previous wake came 3 ms late. wait_until returns true only when stop_ is set;
  // on a timeout it returns false and the lateness is recorded, e.g. woken at due+1.4 ms gives
  // 1.4.
  void run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    for (auto due = Clock::now() + kStep; !stop_; due += kStep) {
      if (wake_.wait_until(lock, due, [this] { return stop_; })) break;
      lateness_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
    }
  }

  static constexpr std::chrono::milliseconds kStep{125};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::vector<double> lateness_;
  std::thread thread_;
};

// from and to are platform::Microseconds readings around the mode thread's run; overruns and bar
// lengths are in microseconds, cpuSeconds is whole-process CPU time.
struct SectionResult {
  std::string name;
  double from = 0, to = 0;
  std::vector<double> overruns, bars;
  double cpuSeconds = 0;
};

// Bars 1 to n of one arrangement, back to back on one mode thread.
SectionResult PlaySection(Players& players, const std::string& name, Arrangement arrangement,
                          int bars) {
  // The global list is cleared first so the copy at the end holds only this section's waits.
  SectionResult result;
  result.name = name;
  {
    std::lock_guard lock(overrunMutex);
    overruns.clear();
  }
  auto thread = std::make_shared<platform::Thread>();
  platform::RuntimeAddEventHandler(
      *thread, platform::events::Run,
      {"( Thread )", [&](platform::Object&, const platform::DictionaryArray*) {
         // result is captured by reference and filled on the mode thread; the main thread reads it
         // only after isRunning turns false.
         for (int bar = 1; bar <= bars; ++bar) {
           const double start = platform::Microseconds();
           score::PlayBar(players, bar, arrangement);
           result.bars.push_back(platform::Microseconds() - start);
         }
       }});
  // Whole-process CPU time, so it also counts the synthesizer, output and sleeper threads and the
  // main thread's polling.
  const double cpu = bench::ProcessCpuSeconds();
  result.from = platform::Microseconds();
  thread->Start();
  while (thread->isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  result.to = platform::Microseconds();
  result.cpuSeconds = bench::ProcessCpuSeconds() - cpu;
  std::lock_guard lock(overrunMutex);
  result.overruns = overruns;
  return result;
}

// wantedWaits is the count the section should have played, reported beside the count observed.
// cpu_percent divides CPU seconds by wall seconds: 0.3 s over 20 s gives 1.5, and it can exceed
// 100 when several threads run at once.
void ReportSection(const SectionResult& s, int wantedWaits) {
  std::vector<double> ms;
  for (double o : s.overruns) ms.push_back(o / 1000);
  bench::Report(s.name + "_overrun_median_ms", bench::Median(ms));
  bench::Report(s.name + "_overrun_p99_ms", bench::Percentile(ms, 99));
  bench::Report(s.name + "_overrun_max_ms", bench::Max(ms));
  bench::Report(s.name + "_waits_observed", static_cast<double>(ms.size()));
  bench::Report(s.name + "_waits_played", wantedWaits);
  std::vector<double> seconds;
  for (double b : s.bars) seconds.push_back(b / 1e6);
  bench::Report(s.name + "_bar_mean_s", bench::Mean(seconds));
  bench::Report(s.name + "_bar_max_s", bench::Max(seconds));
  bench::Report(s.name + "_cpu_percent", 100 * s.cpuSeconds / ((s.to - s.from) / 1e6));
}

// value() advances i past the option's argument and throws when none follows.
Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("missing value after " + arg);
      return argv[++i];
    };
    // Prints the SoundFont chosen so far and exits, so a --soundfont given before this option is
    // honoured and one given after it is not.
    if (arg == "--which-soundfont") {
      std::printf("%s\n", o.soundFont.c_str());
      std::exit(0);
    } else if (arg == "--null") {
      o.null = true;
    } else if (arg == "--bars") {
      o.bars = std::stoi(value());
    } else if (arg == "--sections") {
      o.sections.clear();
      std::string list = value();
      // The loop runs while at <= size, so "chords,drums" yields "chords" (comma at 6) then
      // "drums" (comma clamped to 12, at becomes 13). An empty value or a trailing comma yields an
      // empty name, which ArrangementOf rejects.
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        o.sections.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    } else if (arg == "--pcm") {
      o.pcm = value();
    } else if (arg == "--midi") {
      o.midi = value();
    } else if (arg == "--soundfont") {
      o.soundFont = value();
    } else {
      throw std::runtime_error("unknown option " + arg);
    }
  }
  return o;
}

Arrangement ArrangementOf(const std::string& section) {
  if (section == "chords") return Arrangement::Chords;
  if (section == "melody") return Arrangement::ChordsMelody;
  if (section == "drums") return Arrangement::ChordsMelodyDrum;
  throw std::runtime_error("unknown section " + section);
}

// Records with a nonzero instrument are taken from the whole run, not only from the section's time
// window, and placed ahead of the section's own records.
void WriteMidi(const std::string& path, const std::vector<bench::NoteRecord>& records,
               const std::vector<bench::NoteRecord>& section, int drumChannel) {
  std::vector<bench::NoteRecord> messages;
  for (const auto& r : records) {
    if (r.instrument != 0) messages.push_back(r);
  }
  messages.insert(messages.end(), section.begin(), section.end());
  bench::WriteMidiFile(path, messages, drumChannel, 500000);
}

// The variables must be set before the AudioEngine is constructed, or the disk driver and file
// would not apply to its output.
int Run(const Options& o) {
  if (!o.pcm.empty()) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", o.pcm.c_str(), 1);
  }
  auto& scheduler = platform::Scheduler::instance();
  scheduler.adoptMainThread();
  scheduler.setWaitProbe(&ObserveWait);

  std::unique_ptr<platform::audio::AudioEngine> engine;
  std::unique_ptr<bench::StampedOutput> output;
  // With --null both pointers stay empty, the sink gets a null engine and close() is never called.
  if (!o.null) {
    engine = std::make_unique<platform::audio::AudioEngine>(o.soundFont);
    if (!engine->loadSoundFont()) return 1;
    output = std::make_unique<bench::StampedOutput>(*engine);
    std::fprintf(stderr, "bench_play: output driver %s, SoundFont %s\n", output->driver().c_str(),
                 o.soundFont.c_str());
  }
  // Installed before Players is built, so whatever the players send from their constructor reaches
  // the sink too.
  bench::RecordingSink sink(engine.get());
  platform::SetNoteSink(&sink);
  Players players;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the output settles

  std::vector<SectionResult> results;
  std::vector<double> allOverruns, plainLateness;
  {
    // Scoped so the sleeper runs alongside every section and is stopped and joined once its
    // lateness has been copied out.
    PlainSleeper plain;
    for (const std::string& name : o.sections) {
      const Arrangement arrangement = ArrangementOf(name);
      results.push_back(PlaySection(players, name, arrangement, o.bars));
      // Chords expects 8 waits per bar, the others 32: 10 bars give 80 or 320.
      ReportSection(results.back(), o.bars * (arrangement == Arrangement::Chords ? 8 : 32));
      for (double overrun : results.back().overruns) allOverruns.push_back(overrun / 1000);
    }
    plainLateness = plain.latenessMs();
  }
  bench::Report("all_overrun_median_ms", bench::Median(allOverruns));
  bench::Report("all_overrun_p99_ms", bench::Percentile(allOverruns, 99));
  bench::Report("plain_sleep_late_median_ms", bench::Median(plainLateness));
  bench::Report("plain_sleep_late_p99_ms", bench::Percentile(plainLateness, 99));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // release tails reach the output
  // Sink and probe are detached before records are read, so nothing more is appended.
  platform::SetNoteSink(nullptr);
  scheduler.setWaitProbe(nullptr);
  const auto stamps = output ? output->close() : std::vector<bench::BlockStamp>{};
  const auto records = sink.records();

  for (const SectionResult& s : results) {
    // Selects this section's records by its from and to times.
    const auto section = bench::Between(records, s.from, s.to);
    if (!o.midi.empty()) {
      WriteMidi(o.midi + "-" + s.name + ".mid", records, section, players.NotePlayer3()->channel());
    }
    bench::Report(s.name + "_music_seconds", (s.to - s.from) / 1e6);
    // Onsets are located only for the chords section and only when output was captured.
    if (s.name == "chords" && !o.pcm.empty()) {
      const bench::OutputClock clock = bench::FitOutputClock(stamps);
      // Nominal microseconds per frame over the fitted value: 1 means the output consumed frames
      // at the nominal rate, above 1 faster.
      bench::Report("output_pace_ratio", 1e6 / platform::audio::kOutputRate / clock.microsPerFrame);
      bench::Report("output_block_jitter_ms", clock.jitterMicros / 1000);
      // Note times are shifted by the paced latency before being mapped to frames, while frames
      // map back to times without it.
      const bench::FrameTiming timing{
          [&](double micros) {
            return clock.frameAt(micros + platform::audio::kPacedLatencyMicros);
          },
          [&](double frame) { return clock.microsAt(frame); }};
      bench::ReportOnsets("", bench::ReadPcm(o.pcm),
                          bench::StrikesOf(section, players.NotePlayer2()->channel()), o.soundFont,
                          timing, true);
    }
  }
  return 0;
}

}  // namespace

// A thrown error prints one line and gives status 2; a SoundFont that fails to load gives 1 from
// Run.
int main(int argc, char** argv) {
  try {
    return Run(Parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_play: %s\n", e.what());
    return 2;
  }
}
