#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <random>

#include "platform/testing/ModeThreadHarness.h"
#include "score/Score.h"

namespace score::testing {

using platform::testing::ModeThreadHarness;
using platform::testing::Trace;
using platform::testing::TraceEvent;

// A stage with the three players behind the score's view of a window.
class BarTest : public ::testing::Test {
 protected:
  int channel(int player) { return stage.players().channel(player); }
  std::exception_ptr play(int bar, Arrangement arrangement) {
    return stage.run([this, bar, arrangement] { PlayBar(window, bar, arrangement); });
  }
  std::string rendered() { return platform::testing::Render(stage.trace(), stage.recorder()); }

  ModeThreadHarness stage;
  platform::testing::PlayersAs<PlayerSource> window{stage.players()};
};

// Draws from a seeded engine, uniform over each draw's range: the same seed, the same draws.
inline platform::testing::NoteRecorder::Rule SeededDraws(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](std::int64_t min, std::int64_t max) {
    return std::uniform_int_distribution<std::int64_t>(min, max)(*engine);
  };
}

// Every pitch draw answers `pitch` and every gate draw `gate`.
inline platform::testing::NoteRecorder::Rule FixedDraws(std::int64_t pitch, std::int64_t gate) {
  return [pitch, gate](std::int64_t, std::int64_t max) { return max == 3 ? pitch : gate; };
}

// One bar on a stage of its own, with channels renamed to the player numbers 1 to 3, so runs
// on different stages compare equal.
struct BarRun {
  Trace trace;
  std::array<int, 4> lookups{};  // by player number
  std::exception_ptr error;
  double endedAt = 0;
};

inline BarRun RunBar(int bar, Arrangement arrangement, platform::testing::NoteRecorder::Rule draws,
                     const std::function<void(ModeThreadHarness&)>& setup = {}) {
  ModeThreadHarness stage;
  platform::testing::PlayersAs<PlayerSource> window{stage.players()};
  stage.recorder().setDrawRule(std::move(draws));
  if (setup) setup(stage);
  BarRun run;
  run.error = stage.run([&] { PlayBar(window, bar, arrangement); });
  run.endedAt = stage.endedAt();
  run.trace = stage.trace();
  for (TraceEvent& e : run.trace) {
    for (int n = 1; n <= 3; ++n) {
      if (e.channel == stage.players().channel(n)) {
        e.channel = n;
        break;
      }
    }
  }
  for (int n = 1; n <= 3; ++n)
    run.lookups[static_cast<std::size_t>(n)] = stage.players().lookups(n);
  return run;
}

template <class E>
bool Throws(const std::exception_ptr& error) {
  try {
    platform::testing::Rethrow(error);
  } catch (const E&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace score::testing
