// The probe's measures of heard timing, on captures made here: gaps of exact silence, and strikes
// of "original chords" rendered by one synthesizer the way the program's engine renders them.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "Capture.h"
#include "Strikes.h"
#include "Timing.h"
#include "score/Score.h"
#include "score/chords/ChordLayer.h"

namespace probe {
namespace {

constexpr std::int64_t kSlot = 22050;
constexpr std::int64_t kStep = 64;

// ---- gaps

struct GapCase {
  const char* what;
  std::vector<std::pair<std::size_t, std::size_t>> zeros;  // [from, to) frames
  float amplitude;
  int count;
  std::size_t longest;
  int cutting;
};

class Gaps : public testing::TestWithParam<GapCase> {};

TEST_P(Gaps, AreRunsOfExactSilenceBetweenTheFirstAndLastSound) {
  const GapCase& c = GetParam();
  std::vector<float> mono(44100);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    mono[i] = c.amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
  }
  std::vector<bool> silent(mono.size(), false);
  for (auto [from, to] : c.zeros) {
    for (std::size_t i = from; i < to; ++i) {
      mono[i] = 0;
      silent[i] = true;
    }
  }
  const auto gaps = FindGaps(silent, Capture(mono), 0, 1);
  EXPECT_EQ(gaps.count, c.count);
  EXPECT_NEAR(gaps.longestMs, static_cast<double>(c.longest) * 1e3 / 44100, 1e-9);
  EXPECT_EQ(gaps.cuttingSound, c.cutting);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gaps,
    testing::Values(
        GapCase{"none", {}, 0.1f, 0, 0, 0},
        GapCase{"seven frames are no gap", {{20000, 20007}}, 0.1f, 0, 0, 0},
        GapCase{"eight frames are", {{20000, 20008}}, 0.1f, 1, 8, 1},
        GapCase{"silence before the first and after the last sound is none",
                {{0, 5000}, {40000, 44100}},
                0.1f,
                0,
                0,
                0},
        GapCase{"the longest of several", {{10000, 10010}, {30000, 30100}}, 0.1f, 2, 100, 2},
        GapCase{"after a sound below -60 dBFS it cuts nothing off",
                {{20000, 20050}},
                0.0001f,
                1,
                50,
                0}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// ---- strikes

// "original chords" played by one synthesizer with the program's settings, each strike's
// note-offs and note-ons applied at its frame as the engine applies them, so the synthesizer
// starts the strike at its next 64-frame step.
std::vector<float> PlayOriginalChords(const std::vector<std::int64_t>& sent, std::int64_t frames) {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", 44100);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_settings_setnum(settings, "synth.gain", 0.6);
  char* font = nullptr;
  fluid_settings_dupstr(settings, "synth.default-soundfont", &font);
  fluid_synth_t* synth = new_fluid_synth(settings);
  EXPECT_NE(fluid_synth_sfload(synth, font, 1), FLUID_FAILED) << font;
  fluid_free(font);
  std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
  std::int64_t done = 0;
  const auto renderTo = [&](std::int64_t frame) {
    fluid_synth_write_float(synth, static_cast<int>(frame - done), left.data() + done, 0, 1,
                            right.data() + done, 0, 1);
    done = frame;
  };
  for (std::size_t i = 0; i < sent.size(); ++i) {
    renderTo(sent[i]);
    const auto& bar = score::ScoreBars()[i / score::chords::StrikesPerBar % 25];
    if (i > 0) {
      const auto& before = score::ScoreBars()[(i - 1) / score::chords::StrikesPerBar % 25];
      for (auto note : before.triad) fluid_synth_noteoff(synth, 0, static_cast<int>(note));
    }
    const auto velocity = score::chords::StrikeVelocities[i % score::chords::StrikesPerBar];
    for (auto note : bar.triad) {
      fluid_synth_noteon(synth, 0, static_cast<int>(note), static_cast<int>(velocity));
    }
  }
  renderTo(frames);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  std::vector<float> mono(left.size());
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
  return mono;
}

std::int64_t NextStep(std::int64_t frame) {
  return (frame + kStep - 1) / kStep * kStep;
}

TEST(Strikes, AreLocatedToTheFrameOnAndOffTheSlotGrid) {
  // Sent on the 500 ms grid, with some sent late or early by more than a step; one 40 ms late.
  const std::vector<std::int64_t> offsets{0, 0, 0, 700, -300, 0, 1764, 0, 0, 90, 0, 0};
  std::vector<std::int64_t> sent;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    sent.push_back(4410 + static_cast<std::int64_t>(i) * kSlot + offsets[i]);
  }
  const std::int64_t frames = sent.back() + kSlot;
  const Capture capture(PlayOriginalChords(sent, frames));
  const auto strikes = LocateOriginalChords(capture, 0.05, capture.seconds());
  ASSERT_GE(strikes.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_TRUE(strikes[i].matched) << "strike " << i << ", residual " << strikes[i].residual;
    EXPECT_EQ(strikes[i].frame, NextStep(sent[i])) << "strike " << i;
  }
}

// Strikes sent exactly 22050 frames apart sound 22016 or 22080 frames apart: the step alone
// makes an interval error with a standard deviation of 0.72 ms.
TEST(Strikes, OnTheGridShowOnlyTheSynthesizersStep) {
  std::vector<std::int64_t> sent;
  for (int i = 0; i < 24; ++i) sent.push_back(1000 + i * kSlot);
  const Capture capture(PlayOriginalChords(sent, sent.back() + kSlot));
  const Tempo tempo = MeasureTempo(capture, 0, capture.seconds());
  EXPECT_EQ(tempo.strikes, 24) << tempo.missed << " missed, worst " << tempo.worstResidual;
  for (std::int64_t frames : tempo.intervalFrames) {
    EXPECT_TRUE(frames == kSlot - 34 || frames == kSlot + 30) << frames;
  }
  EXPECT_NEAR(tempo.sdMs, 0.72, 0.02);
  EXPECT_NEAR(tempo.meanBarS, 4.0, 0.0015);
}

// A gap inside a strike's sound: that strike does not match; the ones after it, shifted by the
// gap, are found where they sound.
TEST(Strikes, AfterAGapAreFoundShifted) {
  std::vector<std::int64_t> sent;
  for (int i = 0; i < 10; ++i) sent.push_back(2000 + i * kSlot);
  std::vector<float> mono = PlayOriginalChords(sent, sent.back() + kSlot);
  constexpr std::int64_t kGap = 53;
  const std::int64_t at = NextStep(sent[4]) + 441;
  mono.insert(mono.begin() + at, kGap, 0.0f);
  const Capture capture(mono);
  const auto strikes = LocateOriginalChords(capture, 0.03, capture.seconds());
  ASSERT_GE(strikes.size(), sent.size());
  EXPECT_FALSE(strikes[4].matched);
  for (std::size_t i = 5; i < sent.size(); ++i) {
    EXPECT_TRUE(strikes[i].matched) << "strike " << i;
    EXPECT_EQ(strikes[i].frame, NextStep(sent[i]) + kGap) << "strike " << i;
  }
}

}  // namespace
}  // namespace probe
