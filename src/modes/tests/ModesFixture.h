#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "modes/TextRecording.h"
#include "platform/IntegerList.h"
#include "platform/testing/NoteRecorder.h"
#include "platform/threads/Scheduler.h"
#include "score/Score.h"
#include "window/Window1.h"

namespace modes::testing {

using platform::testing::Trace;
using platform::testing::TraceEvent;
using score::Arrangement;

inline constexpr double Bar = 4e6;  // one bar of simulated time

// One bar as it was played: the bar method the dispatch called ("" when none announced the
// bar), and as the note players heard it, the triad of its first strike and its richest layer.
struct HeardBar {
  std::string method;
  std::array<std::int64_t, 3> triad;
  Arrangement arrangement;
  bool operator==(const HeardBar&) const = default;
};
inline void PrintTo(const HeardBar& b, std::ostream* os) {
  *os << "{" << b.method << ": " << b.triad[0] << " " << b.triad[1] << " " << b.triad[2] << " /"
      << static_cast<int>(b.arrangement) << "}";
}

// The name of a bar method of the window.
std::string BarMethodName(window::Window1::BarMethod method);
std::string BarMethodName(int bar, Arrangement arrangement);

// How bar `bar` of `arrangement` is played: by its own bar method, with its sound.
inline HeardBar Expect(int bar, Arrangement arrangement) {
  return {BarMethodName(bar, arrangement),
          score::ScoreBars().at(static_cast<std::size_t>(bar - 1)).triad, arrangement};
}
inline std::vector<HeardBar> Expect(const std::vector<int>& bars, Arrangement arrangement) {
  std::vector<HeardBar> out;
  for (int bar : bars) out.push_back(Expect(bar, arrangement));
  return out;
}
inline std::vector<int> Ascending(int from, int to) {
  std::vector<int> out;
  for (int bar = from; bar <= to; ++bar) out.push_back(bar);
  return out;
}
template <class T>
std::vector<T> Concat(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What start, stop, the wheel, the twelve mode buttons and the selector show (enabled/shown).
struct ControlState {
  bool play, stop, wheel, modes, selector;
  bool operator==(const ControlState&) const = default;
};
inline void PrintTo(const ControlState& s, std::ostream* os) {
  *os << "{play " << s.play << ", stop " << s.stop << ", wheel " << s.wheel << ", modes " << s.modes
      << ", selector " << s.selector << "}";
}

// A window built afresh for every test (so it starts as at launch), the simulated clock, a
// recorder of notes and draws, and a text recording the test plays out itself.
class ModesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  window::Window1& w() { return *window_; }
  platform::testing::NoteRecorder& recorder() { return *recorder_; }
  Trace trace() const { return recorder_->trace(); }
  int chords() { return window_->NotePlayer2()->channel(); }
  int melody() { return window_->NotePlayer1()->channel(); }
  int drums() { return window_->NotePlayer3()->channel(); }

  // Mode bar draws (1-25 and 1-75) come from this queue, then 1; melody draws are fixed so
  // every gate opens.
  void queueBarDraws(const std::vector<std::int64_t>& values) {
    barDraws_.insert(barDraws_.end(), values.begin(), values.end());
  }

  // The user's actions, as the platform raises them.
  void select(const std::shared_ptr<platform::DesktopRadioButton>& button) {
    button->setValue(true);
  }
  void selectSegment(std::int64_t index) { w().text_play_select()->setSelectedSegmentIndex(index); }
  void pressStart() { w().play()->Press(); }
  void pressStop() { w().stop()->Press(); }
  // The stop handler, also while the stop button is disabled.
  void callStop() {
    platform::MainHandlerScope handler;
    w().stop_Pressed(*w().stop());
  }

  void runUntil(double t) { platform::Scheduler::instance().runUntil(t); }

  // The bars played in `trace`, each begun by the dispatch's mark of its bar method or, if
  // unannounced, by its first strike on the chord player.
  std::vector<HeardBar> barsHeard(const Trace& trace);
  // Instrument settings in order, as (player number, instrument).
  std::vector<std::pair<int, std::int64_t>> instrumentsSet(const Trace& trace);
  int playerOf(int channel);

  // A recording whose end the test decides: playing until endRecording.
  std::shared_ptr<platform::Sound> recording() { return recording_; }
  void endRecording();

  static constexpr ControlState Launch{true, false, false, true, false};
  static constexpr ControlState Playing(bool selector) {
    return {false, true, true, false, selector};
  }
  static constexpr ControlState Idle(bool selector) { return {true, false, false, true, selector}; }
  ControlState controls();

  // Which of the thirteen instances run.
  std::vector<std::string> runningThreads();

 private:
  std::shared_ptr<window::Window1> window_;
  std::unique_ptr<platform::testing::NoteRecorder> recorder_;
  std::deque<std::int64_t> barDraws_;
  std::shared_ptr<platform::Sound> recording_;
};

// Records the list sizes it sees and reverses the list: an order the tests can foresee.
class ReversingShuffle {
 public:
  ReversingShuffle();
  ~ReversingShuffle();
  ReversingShuffle(const ReversingShuffle&) = delete;
  ReversingShuffle& operator=(const ReversingShuffle&) = delete;
  const std::vector<std::size_t>& sizes() const { return sizes_; }

 private:
  std::vector<std::size_t> sizes_;
};
// The pass a reversing shuffle gives: 25, 1, 24, 2, ... 13.
std::vector<int> ReversedPass();

}  // namespace modes::testing
