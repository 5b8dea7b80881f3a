/*
 * Turns a capture into timing measurements. It reads silent frames from a raw file of interleaved
 * stereo floats, counts gaps of silence between the first and last sound, and measures the tempo
 * of the "original chords" strikes. FindGaps trims silence from both ends of the range before
 * counting runs. MeasureTempo keeps only the strikes that LocateOriginalChords matched and derives
 * interval statistics against a 500 ms slot.
 */
#include "Timing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "Strikes.h"

namespace probe {

namespace {
constexpr double kSlotMs = 500;
constexpr int kStrikesPerBar = 8;

// Takes a copy so that sorting leaves the caller's values alone; it returns 0 for no values and
// averages the middle pair for an even count, e.g. {1, 2, 4, 9} gives 3.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}
}  // namespace

std::vector<bool> SilentFrames(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<bool> silent;
  float frame[2];
  // Each frame is two 32-bit floats, and a trailing partial frame fails the read and ends the
  // loop.
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
    silent.push_back(frame[0] == 0.0f && frame[1] == 0.0f);
  }
  return silent;
}

Gaps FindGaps(const std::vector<bool>& silent, const Capture& capture, double from, double to) {
  Gaps gaps;
  // Both bounds are clamped to the file's length, so a range past its end reads fewer frames.
  const std::size_t begin = std::min(capture.at(from), silent.size());
  const std::size_t end = std::min(capture.at(to), silent.size());
  std::size_t first = begin;
  while (first < end && silent[first]) ++first;
  std::size_t last = end;
  while (last > first && silent[last - 1]) --last;
  // No sound in the range leaves every field at its default.
  if (first == last) return gaps;
  gaps.firstSound = static_cast<double>(first) / Capture::kRate;
  gaps.lastSound = static_cast<double>(last) / Capture::kRate;
  for (std::size_t i = first; i < last;) {
    if (!silent[i]) {
      ++i;
      continue;
    }
    std::size_t run = i;
    while (run < last && silent[run]) ++run;
    // Only runs of at least kMinFrames count, and shorter silences are skipped whole because i
    // jumps to run.
    if (run - i >= Gaps::kMinFrames) {
      ++gaps.count;
      gaps.longestMs =
          std::max(gaps.longestMs, static_cast<double>(run - i) * 1e3 / Capture::kRate);
      const double at = static_cast<double>(i) / Capture::kRate;
      // A gap counts as cutting sound when the 5 ms before it is louder than -60 dB.
      if (capture.levelDb(at - 0.005, at) > -60) ++gaps.cuttingSound;
    }
    i = run;
  }
  return gaps;
}

Tempo MeasureTempo(const Capture& capture, double from, double to) {
  const std::vector<LocatedStrike> strikes = LocateOriginalChords(capture, from, to);
  Tempo tempo;
  std::optional<std::pair<std::size_t, std::int64_t>> first, last;
  for (std::size_t i = 0; i < strikes.size(); ++i) {
    if (!strikes[i].matched) continue;
    tempo.worstResidual = std::max(tempo.worstResidual, strikes[i].residual);
    ++tempo.strikes;
    if (!first) first = {i, strikes[i].frame};
    last = {i, strikes[i].frame};
    // Intervals come only from neighbouring strikes that both matched, so one miss drops the
    // intervals on both sides of it.
    if (i > 0 && strikes[i - 1].matched) {
      const std::int64_t frames = strikes[i].frame - strikes[i - 1].frame;
      tempo.intervalFrames.push_back(frames);
      tempo.intervalsMs.push_back(static_cast<double>(frames) * 1e3 / Capture::kRate);
    }
  }
  // Every located slot that did not match counts as missed, including one with no frame.
  tempo.missed = static_cast<int>(strikes.size()) - tempo.strikes;
  const auto& v = tempo.intervalsMs;
  if (v.empty()) return tempo;
  tempo.medianMs = median(v);
  tempo.meanMs = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  double squares = 0;
  for (double ms : v) {
    squares += (ms - tempo.meanMs) * (ms - tempo.meanMs);
    tempo.largestDeviationMs = std::max(tempo.largestDeviationMs, std::abs(ms - kSlotMs));
  }
  // Divides by the count itself, giving the population standard deviation.
  tempo.sdMs = std::sqrt(squares / static_cast<double>(v.size()));
  // A non-empty interval list means two matched strikes at different indexes, so the divisor is
  // never zero. For example, 16 slots spanning 352800 frames give 22050 frames per strike and
  // 176400 per bar before dividing by the rate.
  const double frames = static_cast<double>(last->second - first->second);
  tempo.meanBarS =
      frames / static_cast<double>(last->first - first->first) * kStrikesPerBar / Capture::kRate;
  return tempo;
}

}  // namespace probe
