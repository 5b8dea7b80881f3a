#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "BarFixture.h"
#include "platform/Random.h"

namespace score {
namespace {

using testing::ModeThreadHarness;
using testing::Trace;
using testing::TraceEvent;

class DrawStatisticsTest : public testing::BarTest {};

// Real draws over many bars: the pitch and gate generators made back to back in a step, and
// the gate generators of neighbouring steps, must not repeat one another.
TEST_F(DrawStatisticsTest, GeneratorsMadeBackToBackDrawIndependently) {
  platform::Random::setScript({});  // real generators from here on
  constexpr int kBars = 200;
  ASSERT_EQ(stage.run([this] {
    for (int i = 0; i < kBars; ++i) PlayBar(window, 1, Arrangement::ChordsMelody);
  }),
            nullptr);

  std::vector<std::array<std::int64_t, 32>> steps(kBars);  // melody note per step, 0 for none
  for (const TraceEvent& e : platform::testing::SendsOn(stage.trace(), channel(1))) {
    if (e.velocity == 0) continue;
    const auto bar = static_cast<std::size_t>(e.time / 4000000);
    const auto step = static_cast<std::size_t>(std::fmod(e.time, 4000000) / StepMicroseconds);
    steps.at(bar).at(step) = e.note;
  }

  int open = 0;
  int openPairs = 0;
  std::map<std::int64_t, int> drawnPitches;  // steps 1 and 2 sound their own step's draw
  for (const auto& bar : steps) {
    for (std::size_t s = 0; s < 32; ++s) {
      if (bar[s] == 0) continue;
      ++open;
      if (s % 4 < 2) ++drawnPitches[bar[s]];
      if (s + 1 < 32 && bar[s + 1] != 0) ++openPairs;
    }
  }
  // 6400 gates open with chance 1/8: 800 expected, standard deviation about 26.5.
  EXPECT_NEAR(open, 800, 160);
  // Neighbouring gates both open with chance 1/64: about 97 of 6200 pairs.
  EXPECT_LT(openPairs, 200);
  ASSERT_EQ(drawnPitches.size(), 3u);
  double chiSquare = 0;
  int total = 0;
  for (const auto& [pitch, count] : drawnPitches) total += count;
  for (const auto& [pitch, count] : drawnPitches) {
    const double expected = total / 3.0;
    chiSquare += (count - expected) * (count - expected) / expected;
  }
  EXPECT_LT(chiSquare, 20.0) << "pitches given an open gate are not uniform";
}

}  // namespace
}  // namespace score
