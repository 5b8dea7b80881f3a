/*
 * Helpers for the soak tests: reading live heap bytes and the thread count, a note sink that
 * tracks each channel's held notes, and a window fixture on the simulated clock. SetUp takes the
 * main thread into the scheduler and sets the simulated clock to 0 before it builds the window,
 * then installs a silent mono recording. TearDown shuts the scheduler down before it closes and
 * drops the window, and brings back the real clock last. advance() is the only way the fixture
 * moves time, and it drains the recording in step with the clock.
 */
#include "SoakSupport.h"

#include <malloc.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "modes/TextRecording.h"
#include "platform/audio/AudioFormat.h"
#include "platform/threads/Scheduler.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set under GCC's sanitizer macros or Clang's __has_feature, so either compiler picks the
// sanitizer's byte count.
#define SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOAK_SANITIZED 1
#endif
#endif
#ifdef SOAK_SANITIZED
// From the sanitizer's runtime (GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace soak {

using platform::Scheduler;

std::size_t LiveHeapBytes() {
#ifdef SOAK_SANITIZED
  // Under a sanitizer its own allocator serves the heap, so its count is read instead of the C
  // library's.
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  // Bytes in use in arena chunks plus bytes in mmapped blocks, so large allocations count too.
  return info.uordblks + info.hblkhd;
#endif
}

int ProcessThreads() {
  std::error_code error;
  int count = 0;
  // Each entry of /proc/self/task is one thread; on an error the loop stops with what it has
  // counted, so 0 if the directory cannot be opened.
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

bool SettlesTo(int threads) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Busy-waits on the real clock for up to 5 s; the simulated clock is never touched.
  while (ProcessThreads() > threads) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}

void SoundingNotes::playNote(int channel, std::int64_t note, std::int64_t velocity) {
  std::lock_guard lock(mutex_);
  ++sends_;
  const auto c = static_cast<std::size_t>(channel);
  if (velocity > 0) {
    // Velocity 0 counts as a note-off. The set holds a repeated strike of a held note once. at()
    // throws for a channel outside 0..15.
    held_.at(c).insert(note);
  } else {
    held_.at(c).erase(note);
  }
  most_.at(c) = std::max(most_.at(c), held_.at(c).size());
}

std::size_t SoundingNotes::sounding(int channel) const {
  std::lock_guard lock(mutex_);
  return held_.at(static_cast<std::size_t>(channel)).size();
}

std::size_t SoundingNotes::mostSounding(int channel) const {
  std::lock_guard lock(mutex_);
  return most_.at(static_cast<std::size_t>(channel));
}

std::int64_t SoundingNotes::sends() const {
  std::lock_guard lock(mutex_);
  return sends_;
}

void WindowSoak::SetUp() {
  Scheduler::instance().adoptMainThread();
  Scheduler::instance().useSimulatedClock(0);
  window_ = std::make_shared<window::Window1>();
  window_->Constructor();
  // RecordingSeconds of zeroed 16-bit samples on one channel.
  const auto frames = static_cast<std::size_t>(RecordingSeconds * platform::audio::kOutputRate);
  recording_ =
      std::make_shared<platform::Sound>(platform::audio::Pcm{1, std::vector<std::int16_t>(frames)});
  modes::x_tessaran_18_with_text::InstallForTesting(recording_);
}

void WindowSoak::TearDown() {
  Scheduler::instance().shutdown();
  platform::DesktopWindow::CloseAllWindows();
  window_.reset();
  modes::x_tessaran_18_with_text::ResetForTesting();
  recording_.reset();
  Scheduler::instance().useRealClock();
}

void WindowSoak::choose(const std::shared_ptr<platform::DesktopRadioButton>& mode) {
  // A disabled control is left alone, as a click on screen would be.
  if (mode->Enabled()) mode->setValue(true);
}

void WindowSoak::chooseSegment(std::int64_t segment) {
  if (w().text_play_select()->Enabled()) w().text_play_select()->setSelectedSegmentIndex(segment);
}

// The output takes the recording's frames as the clock passes, 100 ms at a time at most, and
// Qt handles what the controls posted, as the program's event loop would (left alone, Qt's
// queue of posted events grows with every start and stop).
void WindowSoak::advance(double micros) {
  constexpr double kStep = 100000;
  const double until = platform::Microseconds() + micros;
  while (platform::Microseconds() < until) {
    const double from = platform::Microseconds();
    // Steps of at most 100 ms. The frame count comes from the simulated time that actually passed,
    // with any part of a frame dropped.
    Scheduler::instance().runUntil(std::min(until, from + kStep));
    const auto frames =
        static_cast<int>((platform::Microseconds() - from) * platform::audio::kOutputRate / 1e6);
    // Two floats per frame. The mix is thrown away and only drains the recording, so IsPlaying
    // turns false when its frames run out.
    scratch_.resize(2 * static_cast<std::size_t>(frames));
    if (frames > 0 && recording_->IsPlaying()) recording_->mixInto(scratch_.data(), frames);
    QCoreApplication::processEvents();
  }
}

std::vector<std::string> WindowSoak::runningThreads() {
  std::vector<std::string> running;
  for (const std::string& name : w().controlNames()) {
    // Only controls that are threads count.
    auto thread = std::dynamic_pointer_cast<platform::Thread>(w().ControlByName(name));
    if (thread && thread->isRunning()) running.push_back(name);
  }
  return running;
}

}  // namespace soak
