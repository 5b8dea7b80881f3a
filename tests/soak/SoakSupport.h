#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/DesktopNotePlayer.h"
#include "platform/audio/Sound.h"
#include "window/Window1.h"

namespace soak {

inline constexpr double Bar = 4e6;
inline constexpr double Hour = 3600e6;

// Heap bytes in use now (the sanitizer's count under a sanitizer, else the C library's).
std::size_t LiveHeapBytes();
// Threads of this process now.
int ProcessThreads();
// Waits, without advancing any clock, until the process has at most `threads` threads (a thread
// that has finished its work takes a moment to go); false if that never happens.
bool SettlesTo(int threads);

// The notes each channel holds (struck, not yet ended) and the most it ever held. Any thread.
class SoundingNotes : public platform::NoteSink {
 public:
  void setInstrument(int, std::int64_t) override {}
  void playNote(int channel, std::int64_t note, std::int64_t velocity) override;
  std::size_t sounding(int channel) const;
  std::size_t mostSounding(int channel) const;
  std::int64_t sends() const;

 private:
  mutable std::mutex mutex_;
  std::array<std::set<std::int64_t>, 16> held_;
  std::array<std::size_t, 16> most_{};
  std::int64_t sends_ = 0;
};

// The player window as a user meets it at launch, on the simulated clock, with a stand-in text
// recording that plays out as the clock runs.
class WindowSoak : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  window::Window1& w() { return *window_; }
  int chords() { return w().NotePlayer2()->channel(); }
  int melody() { return w().NotePlayer1()->channel(); }
  int drums() { return w().NotePlayer3()->channel(); }

  // The user's clicks; a click on a disabled control does nothing, as on screen.
  void choose(const std::shared_ptr<platform::DesktopRadioButton>& mode);
  void chooseSegment(std::int64_t segment);
  void pressStart() { w().play()->Press(); }
  void pressStop() { w().stop()->Press(); }
  bool startEnabled() { return w().play()->Enabled(); }

  // Runs the clock on by `micros`, the recording playing out in step with it.
  void advance(double micros);
  bool textThreadRuns() { return w().AllRandomThreadOrv()->isRunning(); }
  // Names of the mode threads running now.
  std::vector<std::string> runningThreads();

  std::shared_ptr<platform::Sound> recording() { return recording_; }
  static constexpr double RecordingSeconds = 6;

 private:
  std::shared_ptr<window::Window1> window_;
  std::shared_ptr<platform::Sound> recording_;
  std::vector<float> scratch_;
};

}  // namespace soak
