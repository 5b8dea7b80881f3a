// A start/stop storm: a thousand cycles over all twelve modes with random gaps on the simulated
// clock, many of them starting within the text thread's last bar. After every stop only the
// text thread may sound on the chord and melody players, and only within its own bar; no thread
// outlives its run; the heap does not grow.
#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "SoakSupport.h"
#include "platform/testing/NoteRecorder.h"

namespace soak {
namespace {

using platform::testing::Sounding;
using platform::testing::Trace;
using Radio = std::shared_ptr<platform::DesktopRadioButton> (window::Window1::*)();

struct Mode {
  const char* name;
  Radio radio;
};
const Mode kModes[] = {
    {"original chords", &window::Window1::OriginalChords},
    {"original melody", &window::Window1::OriginalMelody},
    {"original drums", &window::Window1::OriginalDrums},
    {"one shot chords", &window::Window1::OneShotChords},
    {"one shot melody", &window::Window1::OneShotMelody},
    {"one shot drums", &window::Window1::OneShotDrums},
    {"random chords", &window::Window1::RandomChords},
    {"random melody", &window::Window1::RandomChordsMelody},
    {"random drums", &window::Window1::RandomDrums},
    {"random", &window::Window1::Random},
    {"build and loop", &window::Window1::buildAndLoop},
    {"build and loop random", &window::Window1::buildAndLoopRandom},
};
constexpr std::size_t kRandom = 9;
constexpr std::int64_t kText = 0;
constexpr std::int64_t kPlay = 1;

class Storm : public WindowSoak {
 protected:
  void SetUp() override {
    WindowSoak::SetUp();
    recorder_ = newRecorder();
    std::thread([] {}).join();  // a sanitizer starts its helper thread with the first thread
    baselineThreads_ = ProcessThreads();
  }
  void TearDown() override {
    WindowSoak::TearDown();
    recorder_.reset();
  }

  std::unique_ptr<platform::testing::NoteRecorder> newRecorder() {
    auto recorder = std::make_unique<platform::testing::NoteRecorder>();
    recorder->setDrawRule([this](std::int64_t min, std::int64_t max) {
      return std::uniform_int_distribution<std::int64_t>(min, max)(draws_);
    });
    return recorder;
  }

  // One cycle: choose a mode, start, play a while, stop, wait a while.
  void cycle() {
    const bool textVariant = std::bernoulli_distribution(0.25)(gaps_);
    const Mode& mode = textVariant ? kModes[kRandom] : kModes[pick(std::size(kModes))];
    const double playing = gap(0.25, 0.01e6, 9e6);
    const double idle = gap(0.3, 0, 5e6);
    std::ostringstream what;
    what << "cycle " << cycles_ << ": " << mode.name << (textVariant ? " on text" : "")
         << ", playing " << playing / 1e6 << " s, then idle " << idle / 1e6 << " s";
    SCOPED_TRACE(what.str());

    if (!startEnabled()) stopAndCheck();  // the text variant ended by itself
    checkQuietSinceStop();
    choose((w().*mode.radio)());
    chooseSegment(textVariant ? kText : kPlay);
    if (textThreadRuns()) ++startsInTextTail_;
    pressStart();
    run(playing);
    stopAndCheck();
    run(idle);
    checkQuietSinceStop();
    ++cycles_;
  }

  // Right after stop: every other thread has ended, and a note still sounding on the chord or
  // melody player was struck since stop was pressed, so by the text thread.
  void stopAndCheck() {
    const std::size_t before = recorder_->trace().size();
    pressStop();
    const std::vector<std::string> running = runningThreads();
    const bool onlyText = running == std::vector<std::string>{"AllRandomThreadOrv"};
    EXPECT_TRUE(running.empty() || onlyText) << "running after stop: " << running.size();
    const Trace trace = recorder_->trace();
    for (int channel : {chords(), melody()}) {
      for (std::int64_t note : Sounding(trace, channel)) {
        const bool struckSince = std::any_of(trace.begin() + before, trace.end(), [&](auto& e) {
          return platform::testing::IsSendOn(e, channel) && e.note == note && e.velocity > 0;
        });
        EXPECT_TRUE(onlyText && struckSince)
            << "note " << note << " left sounding on channel " << channel << " by stop";
      }
    }
    stoppedAt_ = recorder_->trace().size();
    textAfterStop_ = onlyText;
  }

  // Since the last stop: nothing sent, or only by the text thread; once it has ended, nothing
  // sounds on the chord and melody players and no thread of it is left.
  void checkQuietSinceStop() {
    if (!stoppedAt_) return;
    const Trace trace = recorder_->trace();
    if (!textAfterStop_) {
      EXPECT_EQ(trace.size(), *stoppedAt_) << "a stopped mode went on sending";
    }
    if (textThreadRuns()) return;
    EXPECT_TRUE(Sounding(trace, chords()).empty()) << "chords left sounding";
    EXPECT_TRUE(Sounding(trace, melody()).empty()) << "melody left sounding";
    EXPECT_TRUE(runningThreads().empty());
    EXPECT_TRUE(SettlesTo(baselineThreads_))
        << ProcessThreads() << " threads, not " << baselineThreads_;
    recorder_.reset();  // frees the trace, which clear() would keep allocated
    recorder_ = newRecorder();
    stoppedAt_.reset();
    quietChecks_++;
  }

  // Runs the clock on; the text thread must end within one bar of its recording going quiet.
  void run(double micros) {
    const double until = platform::Microseconds() + micros;
    while (platform::Microseconds() < until) {
      advance(std::min(100000.0, until - platform::Microseconds()));
      if (recording()->IsPlaying() || !textThreadRuns()) {
        quietSince_.reset();
      } else if (!quietSince_) {
        quietSince_ = platform::Microseconds();
      }
      EXPECT_FALSE(quietSince_ && platform::Microseconds() > *quietSince_ + Bar + 100000)
          << "the text thread played past the bar in which its recording ended";
    }
  }

  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(gaps_);
  }
  // With probability `shortOdds` a gap of up to 10 ms, else up to `longest`.
  double gap(double shortOdds, double shortest, double longest) {
    if (std::bernoulli_distribution(shortOdds)(gaps_)) {
      return std::uniform_real_distribution<double>(shortest, 10000)(gaps_);
    }
    return std::uniform_real_distribution<double>(0, longest)(gaps_);
  }

  std::unique_ptr<platform::testing::NoteRecorder> recorder_;
  std::mt19937 draws_{20240613};
  std::mt19937 gaps_{6};
  int baselineThreads_ = 0;
  int cycles_ = 0;
  int startsInTextTail_ = 0;
  int quietChecks_ = 0;
  std::optional<std::size_t> stoppedAt_;
  bool textAfterStop_ = false;
  std::optional<double> quietSince_;
};

TEST_F(Storm, AThousandStartsAndStopsLeaveNothingSoundingRunningOrAllocated) {
  std::optional<std::size_t> heapAfterWarmUp;
  std::size_t heapAtEnd = 0;
  while (cycles_ < 1000 && !HasFailure()) {
    cycle();
    if (!stoppedAt_ && cycles_ >= 100) {  // quiet: nothing running, the trace cleared
      heapAtEnd = LiveHeapBytes();
      if (!heapAfterWarmUp) heapAfterWarmUp = heapAtEnd;
    }
  }
  ASSERT_EQ(cycles_, 1000);
  RecordProperty("StartsInTextTail", startsInTextTail_);
  RecordProperty("QuietChecks", quietChecks_);
  EXPECT_GE(startsInTextTail_, 50) << "too few starts within the text thread's last bar";
  EXPECT_GE(quietChecks_, 500);
  ASSERT_TRUE(heapAfterWarmUp);
  EXPECT_LT(heapAtEnd, *heapAfterWarmUp + 64 * 1024)
      << "the heap grew from " << *heapAfterWarmUp << " to " << heapAtEnd << " bytes";
}

}  // namespace
}  // namespace soak
