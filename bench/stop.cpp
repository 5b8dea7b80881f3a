// Runs the program in-process as its entry point does (start-up, window, handlers, modes, the
// real synthesizer and output; Qt offscreen), presses a mode, start and stop as a user would,
// several times, and reports the time from each stop press to the last note-off sent.
//   bench_stop [--cycles N]
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OutputCapture.h"
#include "app/Startup.h"
#include "platform/audio/AudioEngine.h"
#include "platform/threads/Scheduler.h"
#include "platform/ui/DesktopApplication.h"
#include "window/Window1.h"

namespace {

constexpr int kFirstPressMs = 500;
constexpr int kPlayMs = 3000;
constexpr int kBetweenMs = 1000;
constexpr int kPhaseStepMs = 370;  // moves each stop to another moment of the bar

struct StopPress {
  double micros = 0;
  int melodyChannel = 0, chordChannel = 0;
};

void Click(platform::DesktopUIControl& control) {
  QTest::mouseClick(control.widget(), Qt::LeftButton);
}

// One start and stop of "original melody", then the next cycle or the end.
void Cycle(int cycle, int cycles, std::vector<StopPress>& stops) {
  auto w = window::implicit::Window1();
  Click(*w->OriginalMelody());
  Click(*w->play());
  QTimer::singleShot(kPlayMs + cycle * kPhaseStepMs, [=, &stops] {
    auto window = window::implicit::Window1();
    StopPress press{platform::Microseconds(), window->NotePlayer1()->channel(),
                    window->NotePlayer2()->channel()};
    Click(*window->stop());
    stops.push_back(press);
    QTimer::singleShot(kBetweenMs, [=, &stops] {
      if (cycle + 1 < cycles) return Cycle(cycle + 1, cycles, stops);
      platform::runtime::Quit();
    });
  });
}

void ReportStops(const std::vector<StopPress>& stops, const std::vector<bench::NoteRecord>& sent) {
  std::vector<double> lastNoteOff;
  for (const StopPress& press : stops) {
    double last = -1;
    for (const bench::NoteRecord& r : sent) {
      const bool player = r.channel == press.melodyChannel || r.channel == press.chordChannel;
      if (player && r.instrument == 0 && r.velocity == 0 && r.micros >= press.micros &&
          r.micros < press.micros + kBetweenMs * 1000.0) {
        last = r.micros;
      }
    }
    if (last >= 0) lastNoteOff.push_back((last - press.micros) / 1000);
  }
  bench::Report("stop_presses", static_cast<double>(stops.size()));
  bench::Report("stop_to_last_noteoff_median_ms", bench::Median(lastNoteOff));
  bench::Report("stop_to_last_noteoff_max_ms", bench::Max(lastNoteOff));
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 2 && std::string(argv[1]) == "--cycles" ? std::atoi(argv[2]) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::runtime::Initialize(argc, argv);
  platform::audio::AudioEngine engine;
  if (!engine.loadSoundFont()) return 1;
  bench::StampedOutput output(engine);
  bench::RecordingSink sink(&engine);
  platform::SetNoteSink(&sink);

  std::vector<StopPress> stops;
  QTimer::singleShot(kFirstPressMs, [&] { Cycle(0, cycles, stops); });
  app::Main();
  const int status = platform::runtime::Exit();
  platform::SetNoteSink(nullptr);
  output.close();
  ReportStops(stops, sink.records());
  return status;
}
