#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AudioTestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/testing/SoundFonts.h"
#include "platform/threads/Scheduler.h"

using audio_test::firstSounding;
using audio_test::Stereo;
using platform::audio::AudioEngine;
using platform::audio::Synth;

namespace {

// The kick's envelope rises from zero: its first sample above the noise floor comes this late, in
// the font these figures were measured with.
constexpr std::int64_t kAttack = 3;
constexpr double kBlockMicros =
    platform::audio::kPacedBlockFrames * 1e6 / platform::audio::kOutputRate;

// The moment to send a note so that it sounds at `frame` of a fresh engine's output.
double sendTimeFor(std::int64_t frame) {
  return frame * 1e6 / platform::audio::kOutputRate - platform::audio::kPacedLatencyMicros;
}

struct Send {
  double micros;
  std::function<void(AudioEngine&)> send;
};

class EngineTimingTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Scheduler::instance().adoptMainThread();
    platform::Scheduler::instance().useSimulatedClock(0);
    ASSERT_TRUE(engine_.loadSoundFont());
  }
  void TearDown() override { platform::Scheduler::instance().useRealClock(); }

  // Asks for blocks as an output would, block k at k blocks' time plus jitter(k), until
  // `frames` are out, and makes each send at its own moment on the simulated clock. Samples
  // load at once: each send waits for the instrument it chooses.
  static Stereo perform(AudioEngine& engine, std::vector<Send> sends, std::int64_t frames,
                        std::function<double(int)> jitter = {}) {
    const auto blocks = static_cast<int>((frames + platform::audio::kPacedBlockFrames - 1) /
                                         platform::audio::kPacedBlockFrames);
    auto& scheduler = platform::Scheduler::instance();
    scheduler.useSimulatedClock(0);
    std::sort(sends.begin(), sends.end(), [](auto& a, auto& b) { return a.micros < b.micros; });
    Stereo out(static_cast<std::size_t>(blocks) * platform::audio::kPacedBlockFrames * 2);
    auto next = sends.begin();
    for (int k = 0; k < blocks; ++k) {
      const double blockTime = k * kBlockMicros + (jitter ? jitter(k) : 0.0);
      for (; next != sends.end() && next->micros <= blockTime; ++next) {
        scheduler.runUntil(next->micros);
        next->send(engine);
        engine.settle();
      }
      scheduler.runUntil(blockTime);
      engine.mix(out.data() + static_cast<std::size_t>(k) * platform::audio::kPacedBlockFrames * 2,
                 platform::audio::kPacedBlockFrames);
    }
    return out;
  }

  static std::vector<Send> kickAt(std::int64_t frame) {
    return {{0, [](AudioEngine& e) { e.setInstrument(0, Synth::kDrumKit); }},
            {sendTimeFor(frame), [](AudioEngine& e) { e.playNote(0, 36, 120); }}};
  }

  AudioEngine engine_{platform::testing::kTimGM6mb};
};

// Frames on the synthesizer's 64-frame grid, at the start, middle and end of output blocks.
class EngineOnsetTest : public EngineTimingTest,
                        public testing::WithParamInterface<std::int64_t> {};

TEST_P(EngineOnsetTest, NoteSoundsAtItsOwnFrame) {
  const std::int64_t frame = GetParam();
  const auto out = perform(engine_, kickAt(frame), 15000);
  const auto onset = firstSounding(out);
  const auto offset = frame % platform::audio::kPacedBlockFrames;
  EXPECT_GE(onset, frame) << "block offset " << offset;
  EXPECT_LE(onset, frame + kAttack) << "block offset " << offset;
}

INSTANTIATE_TEST_SUITE_P(AcrossBlocks, EngineOnsetTest, testing::Values(3520, 3200, 1536, 9280));

// Off the grid, the synthesizer starts the note at its next 64-frame step.
TEST_F(EngineTimingTest, NoteOffTheGridSoundsWithinOneSynthStep) {
  const auto out = perform(engine_, kickAt(5000), 15000);
  const auto onset = firstSounding(out);
  EXPECT_GE(onset, 5000);
  EXPECT_LE(onset, 5064 + kAttack);
}

// When the output asks for blocks early or late, notes stay where the clock puts them: frame
// 8384 lies in a block that is asked for 3 ms (some 130 frames) late.
TEST_F(EngineTimingTest, CallbackJitterDoesNotMoveNotes) {
  const auto jitter = [](int k) { return k == 0 ? 0.0 : ((k * 7919) % 7 - 3) * 1000.0; };
  ASSERT_EQ(jitter(8384 / platform::audio::kPacedBlockFrames), 3000.0);
  const auto out = perform(engine_, kickAt(8384), 15000, jitter);
  const auto onset = firstSounding(out);
  EXPECT_GE(onset, 8384 - kAttack);
  EXPECT_LE(onset, 8384 + 64 + kAttack);
}

// Once the kick and the reverb's tail have died away the engine stops rendering: the output is
// exact silence. The next note still sounds at its own frame, on the synthesizer's step grid;
// before it, only what the tail had left when the engine stopped, below -120 dBFS.
TEST_F(EngineTimingTest, TheFirstNoteAfterIdleSoundsAtItsOwnFrame) {
  constexpr std::int64_t kSecond = platform::audio::kOutputRate;
  constexpr std::int64_t kAfterIdle = 358400;  // 8.1 s, on the grid, inside an output block
  auto sends = kickAt(6400);
  sends.push_back({sendTimeFor(kAfterIdle), [](AudioEngine& e) { e.playNote(0, 36, 120); }});
  const auto out = perform(engine_, sends, kAfterIdle + kSecond);
  EXPECT_EQ(audio_test::peak(out, 6 * kSecond, kAfterIdle - 1000), 0.0f) << "still rendering";
  const auto onset = firstSounding(out, 7 * kSecond, 1e-6f);
  EXPECT_GE(onset, kAfterIdle);
  EXPECT_LE(onset, kAfterIdle + kAttack);
}

// The output asks for nothing for 200 ms (a hand-over, a stall): the note messages sent meanwhile
// are late when it asks again, by its fault, so the latency stays as it was and a note sent
// afterwards sounds at the frame it belongs to from where the output started afresh.
TEST_F(EngineTimingTest, NotesLateBecauseTheOutputStalledLengthenNothing) {
  constexpr int kStalledBlock = 100;
  constexpr double kStallMicros = 200000;
  constexpr std::int64_t kFreshFrom = kStalledBlock * platform::audio::kPacedBlockFrames;
  const double freshAt = kStalledBlock * kBlockMicros + kStallMicros;
  const auto jitter = [&](int k) { return k < kStalledBlock ? 0.0 : kStallMicros; };
  constexpr std::int64_t kAfter = 28416;  // on the synthesizer's grid, 145 ms after the stall
  const double sendAfter = freshAt + (kAfter - kFreshFrom) * 1e6 / platform::audio::kOutputRate -
                           platform::audio::kPacedLatencyMicros;
  std::vector<Send> sends = {{0, [](AudioEngine& e) { e.setInstrument(0, Synth::kDrumKit); }}};
  for (double at = freshAt - 150000; at < freshAt; at += 30000) {
    sends.push_back({at, [](AudioEngine& e) { e.playNote(0, 36, 0); }});
  }
  sends.push_back({sendAfter, [](AudioEngine& e) { e.playNote(0, 36, 120); }});
  const auto out = perform(engine_, sends, kAfter + 15000, jitter);
  const auto onset = firstSounding(out);
  EXPECT_GE(onset, kAfter);
  EXPECT_LE(onset, kAfter + kAttack);
}

TEST_F(EngineTimingTest, NotesOfEveryChannelKeepTheirSpacing) {
  std::vector<Send> sends = kickAt(6400);
  sends.push_back({0, [](AudioEngine& e) { e.setInstrument(4, 1); }});
  sends.push_back({sendTimeFor(12800), [](AudioEngine& e) { e.playNote(4, 60, 120); }});
  const auto out = perform(engine_, sends, 19600);
  EXPECT_NEAR(firstSounding(out), 6400, kAttack);

  sends.pop_back();
  AudioEngine kickOnlyEngine{platform::testing::kTimGM6mb};
  ASSERT_TRUE(kickOnlyEngine.loadSoundFont());
  const auto kickOnly = perform(kickOnlyEngine, sends, 19600);
  const auto firstDifference = std::mismatch(out.begin(), out.end(), kickOnly.begin()).first;
  EXPECT_NEAR((firstDifference - out.begin()) / 2, 12800, kAttack);
}

}  // namespace
