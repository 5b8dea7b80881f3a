#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/NoteQueue.h"
#include "platform/threads/Scheduler.h"

using platform::Scheduler;
using platform::audio::NoteEvent;
using platform::audio::NoteQueue;

namespace {

// Stamps read at each clock moment in turn, as the audio thread takes them.
std::vector<double> stampsAt(const std::vector<double>& moments) {
  NoteQueue queue;
  for (double moment : moments) {
    Scheduler::instance().useSimulatedClock(moment);
    queue.push(NoteEvent{});
  }
  Scheduler::instance().useRealClock();
  std::vector<NoteEvent> due;
  queue.takeInto(due);
  std::vector<double> stamps;
  for (const auto& event : due) stamps.push_back(event.micros);
  return stamps;
}

// A sender whose clock reads a little behind the last one's (a mode thread that woke late) keeps
// the queue in stamp order; a clock that starts again far behind is not held back.
TEST(NoteQueueTest, KeepsStampOrderForASenderThatReadsTheClockBehind) {
  const double setBack = Scheduler::kSetBackMicros;
  EXPECT_EQ(stampsAt({1e6, 1e6 - setBack / 2, 1e6 + 10}),
            (std::vector<double>{1e6, 1e6, 1e6 + 10}));
  EXPECT_EQ(stampsAt({1e6, 1e6 - 2 * setBack}), (std::vector<double>{1e6, 1e6 - 2 * setBack}));
}

}  // namespace
