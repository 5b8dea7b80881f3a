#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/NoteQueue.h"
#include "platform/threads/Scheduler.h"

using platform::Scheduler;
using platform::audio::NoteEvent;
using platform::audio::NoteQueue;

namespace {

struct Reading {
  double grid;
  double plain;
};

// Stamps given to events pushed with each pair of clock readings in turn.
std::vector<double> stampsAt(const std::vector<Reading>& readings) {
  NoteQueue queue;
  for (const Reading& r : readings) queue.push(NoteEvent{}, r.grid, r.plain);
  std::vector<NoteEvent> due;
  queue.takeInto(due);
  std::vector<double> stamps;
  for (const auto& event : due) stamps.push_back(event.micros);
  return stamps;
}

// A sender whose grid time reads behind the last stamp (a mode thread that woke late, after the
// main thread sent) keeps the queue in stamp order; a clock that starts again behind is not held
// back.
TEST(NoteQueueTest, KeepsStampOrderForASenderWhoseGridTimeReadsBehind) {
  EXPECT_EQ(stampsAt({{1e6, 1e6}, {1e6 - 500, 1e6 + 100}, {1e6 + 200, 1e6 + 200}}),
            (std::vector<double>{1e6, 1e6, 1e6 + 200}));
  EXPECT_EQ(stampsAt({{1e6, 1e6}, {5e5, 5e5}}), (std::vector<double>{1e6, 5e5}));
}

// Without readings given, an event carries the sender's grid time.
TEST(NoteQueueTest, StampsWithTheSendersGridTime) {
  Scheduler::instance().useSimulatedClock(2e6);
  NoteQueue queue;
  queue.push(NoteEvent{});
  Scheduler::instance().useRealClock();
  std::vector<NoteEvent> due;
  queue.takeInto(due);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].micros, 2e6);
}

}  // namespace
