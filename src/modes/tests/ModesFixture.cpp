/*
 * Implements the shared fixture. SetUp puts the scheduler on the main thread with a simulated
 * clock at 0 and builds a fresh window. It adds a NoteRecorder whose draw rule answers the random
 * draws, a recording of 64 zero samples installed as the text recording, and a bar observer that
 * marks each dispatched bar method by name in the trace. TearDown shuts the scheduler down first
 * and then releases the rest. barsHeard and instrumentsSet read the trace through playerOf, and
 * BarMethodName gives marks and Expect one naming.
 */
#include "ModesFixture.h"

#include <algorithm>
#include <string>

#include "modes/Dispatch.h"

namespace modes::testing {

using platform::Scheduler;

void ModesTest::SetUp() {
  Scheduler::instance().adoptMainThread();
  Scheduler::instance().useSimulatedClock(0);
  window_ = std::make_shared<window::Window1>();
  window_->Constructor();
  recorder_ = std::make_unique<platform::testing::NoteRecorder>();
  // Draws with max 3 or 16 are pinned to 1 and 6. Every other draw takes the next queued value, or
  // 1 once the queue is empty.
  recorder_->setDrawRule([this](std::int64_t, std::int64_t max) -> std::int64_t {
    if (max == 3) return 1;
    if (max == 16) return 6;
    if (barDraws_.empty()) return 1;
    const std::int64_t value = barDraws_.front();
    barDraws_.pop_front();
    return value;
  });
  recording_ =
      std::make_shared<platform::Sound>(platform::audio::Pcm{1, std::vector<std::int16_t>(64)});
  x_tessaran_18_with_text::InstallForTesting(recording_);
  SetBarObserver(
      [this](window::Window1::BarMethod method) { recorder_->mark(BarMethodName(method)); });
}

void ModesTest::TearDown() {
  {
    // Holding the baton puts every mode thread at a yield, where a stop reaches it.
    platform::MainHandlerScope handler;
    Scheduler::instance().shutdown();
  }
  // Windows close only after no thread can run. The observer, which reaches the recorder through
  // this, is cleared before the recorder is destroyed.
  platform::DesktopWindow::CloseAllWindows();
  window_.reset();
  SetBarObserver({});
  recorder_.reset();
  x_tessaran_18_with_text::ResetForTesting();
  Scheduler::instance().useRealClock();
}

void ModesTest::endRecording() {
  // Consumes every frame by mixing it into a scratch buffer of two floats per frame; the mixed
  // output is discarded.
  std::vector<float> out(2 * static_cast<std::size_t>(recording_->frames()));
  recording_->mixInto(out.data(), static_cast<int>(recording_->frames()));
}

int ModesTest::playerOf(int channel) {
  if (channel == chords()) return 2;
  if (channel == melody()) return 1;
  if (channel == drums()) return 3;
  return 0;
}

std::vector<HeardBar> ModesTest::barsHeard(const Trace& trace) {
  std::vector<HeardBar> bars;
  bool announced = false;  // the last bar was marked and has not struck yet
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const TraceEvent& e = trace[i];
    if (platform::testing::IsMark(e)) {
      bars.push_back({e.label, {}, Arrangement::Chords});
      announced = true;
    }
    if (!platform::testing::IsSend(e)) continue;
    const int player = playerOf(e.channel);
    // A velocity-100 send on the chord player counts as a bar's first strike. It and the next two
    // events form the triad and are skipped. If no mark announced the bar, a bar with an empty
    // method name is opened for it.
    if (player == 2 && e.velocity == 100) {
      if (!announced) bars.push_back({"", {}, Arrangement::Chords});
      bars.back().triad = {trace[i].note, trace[i + 1].note, trace[i + 2].note};
      announced = false;
      i += 2;
    } else if (!bars.empty() && player == 1 && bars.back().arrangement == Arrangement::Chords) {
      bars.back().arrangement = Arrangement::ChordsMelody;
    } else if (!bars.empty() && player == 3) {
      bars.back().arrangement = Arrangement::ChordsMelodyDrum;
    }
  }
  return bars;
}

std::vector<std::pair<int, std::int64_t>> ModesTest::instrumentsSet(const Trace& trace) {
  std::vector<std::pair<int, std::int64_t>> out;
  for (const TraceEvent& e : trace) {
    if (e.kind == TraceEvent::Kind::Instrument) out.emplace_back(playerOf(e.channel), e.instrument);
  }
  return out;
}

namespace {
const char* SuffixOf(Arrangement arrangement) {
  switch (arrangement) {
    case Arrangement::Chords:
      return "Chords";
    case Arrangement::ChordsMelody:
      return "ChordsMelody";
    case Arrangement::ChordsMelodyDrum:
      return "ChordsMelodyDrum";
  }
  return "?";
}
}  // namespace

std::string BarMethodName(window::Window1::BarMethod method) {
  // Built once from the bar-method macro list and searched by member-pointer equality; a pointer
  // not in the list gets a fallback name.
  static const std::pair<window::Window1::BarMethod, const char*> names[] = {
#define TESSARAN_NAME_BAR(N, Suffix) {&window::Window1::bar##N##Suffix, "bar" #N #Suffix},
      TESSARAN_BAR_METHODS(TESSARAN_NAME_BAR)
#undef TESSARAN_NAME_BAR
  };
  for (const auto& [each, name] : names) {
    if (each == method) return name;
  }
  return "an unknown method";
}

// Same format as the table's names: bar 13 with ChordsMelody gives "bar13ChordsMelody", so marks
// and Expect compare equal.
std::string BarMethodName(int bar, Arrangement arrangement) {
  return "bar" + std::to_string(bar) + SuffixOf(arrangement);
}

ControlState ModesTest::controls() {
  bool modesEnabled = true;
  bool modesDisabled = true;
  for (auto button :
       {w().OriginalChords(), w().OriginalMelody(), w().OriginalDrums(), w().OneShotChords(),
        w().OneShotMelody(), w().OneShotDrums(), w().RandomChords(), w().RandomChordsMelody(),
        w().RandomDrums(), w().Random(), w().buildAndLoop(), w().buildAndLoopRandom()}) {
    modesEnabled = modesEnabled && button->Enabled();
    modesDisabled = modesDisabled && !button->Enabled();
  }
  // If the twelve buttons disagree, the test fails and modes is reported false.
  EXPECT_TRUE(modesEnabled || modesDisabled) << "the mode buttons disagree";
  return {w().play()->Enabled(), w().stop()->Enabled(), w().ChasingArrows1()->Visible(),
          modesEnabled, w().text_play_select()->Enabled()};
}

std::vector<std::string> ModesTest::runningThreads() {
  std::vector<std::string> running;
  for (const std::string& name : w().controlNames()) {
    auto thread = std::dynamic_pointer_cast<platform::Thread>(w().ControlByName(name));
    if (thread && thread->isRunning()) running.push_back(name);
  }
  return running;
}

ReversingShuffle::ReversingShuffle() {
  // The script stays installed only while this object lives; the destructor clears it.
  platform::IntegerList::setShuffleScript([this](std::vector<std::int64_t>& values) {
    sizes_.push_back(values.size());
    std::reverse(values.begin(), values.end());
  });
}

ReversingShuffle::~ReversingShuffle() {
  platform::IntegerList::setShuffleScript({});
}

std::vector<int> ReversedPass() {
  return {25, 1,  24, 2,  23, 3,  22, 4,  21, 5,  20, 6, 19,
          7,  18, 8,  17, 9,  16, 10, 15, 11, 14, 12, 13};
}

}  // namespace modes::testing
