#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/audio/PulseStream.h"
#include "platform/audio/SampleClock.h"

using platform::audio::BlockTiming;
using platform::audio::SampleClock;

namespace {

constexpr double kRate = 44100;
constexpr double kLatency = 7000;
constexpr int kBlock = 220;
constexpr double kBlockMicros = kBlock * 1e6 / kRate;

// What an output that only says when it asks for a block says of it.
BlockTiming askedAt(double micros) {
  BlockTiming timing;
  timing.dueMicros = micros;
  timing.latencyMicros = kLatency;
  return timing;
}

// A clock that followed `blocks` blocks asked at their pace, then resumed from a block asked
// `lateMicros` after its pace says; returns that block's timing.
BlockTiming resumeAfterBlocks(SampleClock& clock, int blocks, double lateMicros) {
  for (int k = 0; k < blocks; ++k) {
    clock.beginBlock(askedAt(k * kBlockMicros));
    clock.advance(kBlock);
  }
  BlockTiming resumed = askedAt(blocks * kBlockMicros + lateMicros);
  resumed.resumed = true;
  clock.beginBlock(resumed);
  return resumed;
}

// Blocks of an output asked for at asked(k); returns the largest distance, over the blocks from
// `from` on, between where a moment is placed and the frame the output hands out at that moment
// plus the latency.
double worstPlacement(const std::function<double(int)>& asked, int blocks, int from) {
  SampleClock clock(kRate);
  double worst = 0;
  for (int k = 0; k < blocks; ++k) {
    clock.beginBlock(askedAt(asked(k)));
    if (k >= from) {
      const auto placed = clock.frameFor(asked(k) - kLatency);
      worst = std::max(worst, std::abs(static_cast<double>(placed - clock.position())));
    }
    clock.advance(kBlock);
  }
  return worst;
}

// A driver that sleeps whole milliseconds runs a little slow or fast against the clock; after a
// few seconds the placement keeps its pace, with no lasting offset.
TEST(SampleClockTest, FollowsAnOutputThatRunsSlowOrFast) {
  for (double pace : {0.985, 1.0, 1.015}) {
    const double blockMicros = kBlock * 1e6 / kRate / pace;
    const auto asked = [&](int k) { return 5e6 + k * blockMicros; };
    EXPECT_LE(worstPlacement(asked, 4000, 2000), 2) << "pace " << pace;
  }
}

// Blocks asked for up to 1 ms early or late at random move the placement by a few frames only.
TEST(SampleClockTest, SmoothsTheCallbacksJitter) {
  const auto asked = [&](int k) { return k * kBlockMicros + ((k * 7919) % 11 - 5) * 200.0; };
  const auto ideal = [&](int k) { return k * kBlockMicros; };
  SampleClock clock(kRate);
  double worst = 0;
  for (int k = 0; k < 4000; ++k) {
    clock.beginBlock(askedAt(asked(k)));
    if (k >= 2000) {
      const auto placed = clock.frameFor(ideal(k) - kLatency);
      worst = std::max(worst, std::abs(static_cast<double>(placed - clock.position())));
    }
    clock.advance(kBlock);
  }
  EXPECT_LE(worst, 10);
}

// A server that asks at its own steady pace, its requests reaching us up to 3 ms late, never
// early: following the earliest request of each window, the placement keeps to the server's own
// pace and phase within a frame or two, as if no request had been late.
TEST(SampleClockTest, FollowsTheEarliestOfRequestsThatComeLate) {
  constexpr int kRequest = 470;
  for (double pace : {0.9998, 1.0, 1.0002}) {
    const double requestMicros = kRequest * 1e6 / kRate / pace;
    const auto onTime = [&](int k) { return 5e6 + k * requestMicros; };
    const auto late = [](int k) { return ((k * 7919) % 23) * 130.0; };
    SampleClock clock(kRate);
    double worst = 0;
    for (int k = 0; k < 3000; ++k) {
      auto timing = askedAt(onTime(k) + late(k));
      timing.bandwidthHz = 0.1;
      timing.windowMicros = 250000;
      clock.beginBlock(timing);
      if (k >= 2000) {
        const auto placed = clock.frameFor(onTime(k) - kLatency);
        worst = std::max(worst, std::abs(static_cast<double>(placed - clock.position())));
      }
      clock.advance(kRequest);
    }
    EXPECT_LE(worst, 2) << "pace " << pace;
  }
}

// After a stall of the output the placement starts afresh from the first block after it.
TEST(SampleClockTest, StartsAfreshAfterAStall) {
  const auto asked = [&](int k) { return k * kBlockMicros + (k >= 500 ? 300000.0 : 0.0); };
  EXPECT_EQ(worstPlacement(asked, 501, 500), 0);
}

// A paused output plays again from a block asked for later than its pace says: the placement
// starts afresh there, however small the pause.
TEST(SampleClockTest, StartsAfreshWhenTheOutputResumes) {
  SampleClock clock(kRate);
  const BlockTiming resumed = resumeAfterBlocks(clock, 100, 20000);
  EXPECT_EQ(clock.frameFor(resumed.dueMicros - kLatency), clock.position());
}

// Notes that came late make every later note wait as long, and a margin; the longer latency
// stays when the output resumes, up to its bound, and goes with a new output's own latency.
TEST(SampleClockTest, LengthensTheLatencyForLateNotes) {
  SampleClock clock(kRate);
  clock.beginBlock(askedAt(0));
  const auto before = clock.frameFor(10000);
  clock.lengthen(3000);
  EXPECT_DOUBLE_EQ(clock.latencyMicros(), kLatency + 3000 + 2000);
  EXPECT_NEAR(static_cast<double>(clock.frameFor(10000) - before), 5000 * kRate / 1e6, 1);

  auto resumed = askedAt(1e6);
  resumed.resumed = true;
  clock.beginBlock(resumed);
  EXPECT_DOUBLE_EQ(clock.latencyMicros(), kLatency + 5000);
  for (int i = 0; i < 20; ++i) clock.lengthen(5000);
  EXPECT_DOUBLE_EQ(clock.latencyMicros(), kLatency + SampleClock::kMaxLengthenMicros);

  auto otherOutput = askedAt(2e6);
  otherOutput.latencyMicros = 18000;
  clock.beginBlock(otherOutput);
  EXPECT_DOUBLE_EQ(clock.latencyMicros(), 18000);
}

// Of the notes that come too late for their frames, only those due from the block at which the
// placement last started afresh were late by their sender's fault; those due before it were due
// while the output did not play, and lengthen nothing.
TEST(SampleClockTest, ChargesOnlyTheSendersLateness) {
  SampleClock clock(kRate);
  const BlockTiming resumed = resumeAfterBlocks(clock, 100, 200000);
  clock.advance(kBlock);
  clock.beginBlock(askedAt(resumed.dueMicros + kBlockMicros));

  // A note sent at dueMicros - kLatency belongs at the first frame of the block resumed from.
  const double freshFrom = resumed.dueMicros - kLatency;
  const struct {
    const char* what;
    double sent;
    double late;
  } cases[] = {
      {"sent while the output did not play", freshFrom - 150000, 0},
      {"due just before the block resumed from", freshFrom - 1000, 0},
      {"due inside the block resumed from", freshFrom + 1000, kBlockMicros - 1000},
      {"due in the block now begun", freshFrom + kBlockMicros + 1000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(clock.senderLatenessMicros(c.sent), c.late, 1e6 / kRate) << c.what;
  }
}

// A server timed by its requests resumes, its first request late by a wake-up of 3 ms and the
// next ones on time: while the placement corrects the late start, the beats sent every 500 ms
// from the resume on keep their spacing within 0.3 ms, so that as heard, on the synthesizer's
// 64-frame steps, each lasts its 344 or 345 steps.
TEST(SampleClockTest, AFirstRequestLateByAWakeUpMovesNoBeat) {
  constexpr int kRequest = 470;
  constexpr double kBeatMicros = 500000;
  const auto& policy = platform::audio::PulseStream::kTimedByRequests;
  const double requestMicros = kRequest * 1e6 / kRate;
  const auto request = [&](int k, bool resumed) {
    BlockTiming timing;
    timing.dueMicros = 5e6 + k * requestMicros + (k == 0 ? 3000 : 0);
    timing.latencyMicros = policy.latencyMicros;
    timing.resyncMicros = policy.resyncMicros;
    timing.windowMicros = policy.windowMicros;
    timing.bandwidthHz = policy.bandwidthHz;
    timing.lockHz = policy.lockHz;
    timing.resumed = resumed;
    return timing;
  };
  SampleClock clock(kRate);
  std::vector<std::int64_t> placed;
  for (int k = 0; placed.size() < 12; ++k) {
    clock.beginBlock(request(k, k == 0));
    const double beat = 5e6 + static_cast<double>(placed.size()) * kBeatMicros;
    const auto frame = clock.frameFor(beat);
    if (frame < clock.position() + kRequest) placed.push_back(std::max(frame, clock.position()));
    clock.advance(kRequest);
  }
  for (std::size_t i = 1; i < placed.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(placed[i] - placed[i - 1]), kBeatMicros * kRate / 1e6,
                300 * kRate / 1e6)
        << "beat " << i;
  }
}

}  // namespace
