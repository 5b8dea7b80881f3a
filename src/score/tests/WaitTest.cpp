/*
 * Tests the wait helpers in detail. WaitWith takes a duration, a clock-reading function and a
 * yield function that receives the due moment, and DueMoment computes that moment. RunWait scripts
 * the clock readings and records each yield. A fixture test then stalls the clock inside a bar to
 * show that the delay carries into every later strike.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "BarFixture.h"
#include "score/Wait.h"

namespace score {
namespace {

using testing::ModeThreadHarness;
using testing::Trace;
using testing::TraceEvent;

// A wait over a scripted clock: how many readings and yields it makes, and what it waits for.
struct WaitRun {
  // Clock readings taken, counted as the reading function is called.
  int reads = 0;
  // The due moment passed to each yield, in order.
  std::vector<double> dues;
};

// readings.at throws out_of_range if the wait reads more values than were scripted.
WaitRun RunWait(double duration, const std::vector<double>& readings) {
  WaitRun run;
  detail::WaitWith(
      duration, [&] { return readings.at(static_cast<std::size_t>(run.reads++)); },
      [&](double due) { run.dues.push_back(due); });
  return run;
}

TEST(WaitTest, ReadTestYieldTable) {
  struct Case {
    std::string name;
    std::vector<double> readings;
    std::size_t yields;
  };
  // Worked, the backwards clock: the start reads 1000, and the readings 400 and 125500 give
  // differences of -600 and 124500, each followed by a yield. The reading 126000 reaches 125000
  // and ends the wait.
  const std::vector<Case> cases{
      {"already elapsed at the first test: no yield", {0, 300000}, 0},
      {"a difference equal to the duration ends it", {0, 124999, 125000}, 1},
      {"just below the duration goes on", {0, 124999.999, 124999.9999, 125000.5}, 2},
      {"a forward jump ends it at the next reading", {10, 20, 9e9}, 1},
      {"a backwards clock lengthens it", {1000, 400, 125500, 126000}, 2},
      {"a large clock value", {1e12, 1e12 + 100, 1e12 + 125000}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WaitRun run = RunWait(StepMicroseconds, c.readings);
    EXPECT_EQ(run.reads, static_cast<int>(c.readings.size()));  // no reading is skipped
    ASSERT_EQ(run.dues.size(), c.yields);
    // Every yield gets the first reading plus the duration, so the due moment is fixed when the
    // wait starts.
    for (double due : run.dues) EXPECT_EQ(due, c.readings.front() + StepMicroseconds);
  }
}

TEST(WaitTest, TheMomentPolledForEndsTheWaitDespiteRounding) {
  for (double start : {0.0, 0.1, 3.3, 123456789.123, 1e11 + 0.3, 8.5e12 + 0.7}) {
    for (double duration : {StepMicroseconds, SlotMicroseconds}) {
      // At starts such as 8.5e12 + 0.7, neighbouring doubles are far apart. The test therefore
      // asks for the smallest due whose distance from start still reaches the duration.
      const double due = detail::DueMoment(start, duration);
      EXPECT_GE(due - start, duration) << start;
      const double before = std::nextafter(due, -std::numeric_limits<double>::infinity());
      EXPECT_LT(before - start, duration) << start;
    }
  }
}

class StalledBarTest : public testing::BarTest {};

// Slow sends before a wait push every later strike back; nothing is made up.
TEST_F(StalledBarTest, AStallBeforeAWaitAddsItsLengthToTheRestOfTheBar) {
  // The hook stalls the clock 7000 microseconds when note 67 goes out at velocity 80. The expected
  // times place this after the second strike's recorded time, at 500000.
  stage.recorder().setSendHook([](const TraceEvent& e) {
    if (e.note == 67 && e.velocity == 80) ModeThreadHarness::stallClock(7000);
  });
  EXPECT_EQ(play(1, Arrangement::Chords), nullptr);
  const Trace sends = platform::testing::SendsOn(stage.trace(), channel(2));
  // Eight strikes of three note-ons and three note-offs; the first note-on of strike k, counted
  // from 0, sits at index 6 × k.
  ASSERT_EQ(sends.size(), 48u);
  for (std::size_t strike = 0; strike < 8; ++strike) {
    const double expected = 500000.0 * static_cast<double>(strike) + (strike >= 2 ? 7000 : 0);
    EXPECT_EQ(sends[strike * 6].time, expected) << "strike " << strike + 1;
  }
  // The release, due at 4000000, also arrives 7000 late.
  EXPECT_EQ(sends.back().time, 4007000);
  EXPECT_EQ(stage.endedAt(), 4007000);
}

}  // namespace
}  // namespace score
