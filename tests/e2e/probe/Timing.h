#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Capture.h"

// How the output kept time, as heard: gaps of exact silence, and when the chords were struck.
namespace probe {

// For each frame of a capture (float32 stereo), whether both channels are exactly 0.0.
std::vector<bool> SilentFrames(const std::filesystem::path& path);

// Runs of at least kMinFrames exactly silent frames between the first and the last sound
// within [from, to) (seconds): a player that ran dry, or was never fed.
struct Gaps {
  static constexpr std::size_t kMinFrames = 8;
  int count = 0;
  int cuttingSound = 0;  // those right after sound above -60 dBFS: cut off, not faded out
  double longestMs = 0;
  double firstSound = -1;  // seconds; -1: no sound at all
  double lastSound = -1;
};
Gaps FindGaps(const std::vector<bool>& silent, const Capture& capture, double from, double to);

// Strike-to-strike intervals of "original chords" as heard over [from, to), to the frame.
struct Tempo {
  int strikes = 0;  // located
  int missed = 0;   // where the rebuilt sound did not match
  double worstResidual = 0;  // of those located
  std::vector<std::int64_t> intervalFrames;  // between neighbouring located strikes
  std::vector<double> intervalsMs;
  double medianMs = 0;
  double meanMs = 0;
  double largestDeviationMs = 0;  // from 500 ms
  double sdMs = 0;                // about their mean
  double meanBarS = 0;            // 8 strikes a bar, from the first to the last located strike
};
Tempo MeasureTempo(const Capture& capture, double from, double to);

}  // namespace probe
