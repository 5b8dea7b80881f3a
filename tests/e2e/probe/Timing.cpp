#include "Timing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <stdexcept>

namespace probe {

namespace {
constexpr double kSlotMs = 500;
constexpr int kStrikesPerBar = 8;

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
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
    silent.push_back(frame[0] == 0.0f && frame[1] == 0.0f);
  }
  return silent;
}

Gaps FindGaps(const std::vector<bool>& silent, const Capture& capture, double from, double to) {
  Gaps gaps;
  const std::size_t begin = std::min(capture.at(from), silent.size());
  const std::size_t end = std::min(capture.at(to), silent.size());
  std::size_t first = begin;
  while (first < end && silent[first]) ++first;
  std::size_t last = end;
  while (last > first && silent[last - 1]) --last;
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
    if (run - i >= Gaps::kMinFrames) {
      ++gaps.count;
      gaps.longestMs =
          std::max(gaps.longestMs, static_cast<double>(run - i) * 1e3 / Capture::kRate);
      const double at = static_cast<double>(i) / Capture::kRate;
      if (capture.levelDb(at - 0.005, at) > -60) ++gaps.cuttingSound;
    }
    i = run;
  }
  return gaps;
}

Tempo MeasureTempo(const Capture& capture, double from, double to) {
  const std::vector<Onset> onsets = Onsets(capture, from, to);
  Tempo tempo;
  tempo.strikes = static_cast<int>(onsets.size());
  if (onsets.size() < 2) return tempo;
  for (std::size_t i = 1; i < onsets.size(); ++i) {
    const double ms = (onsets[i].time - onsets[i - 1].time) * 1e3;
    if (std::abs(ms - kSlotMs) < 100) tempo.intervalsMs.push_back(ms);
  }
  const auto& v = tempo.intervalsMs;
  if (v.empty()) return tempo;
  tempo.medianMs = median(v);
  tempo.meanMs = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  double squares = 0;
  for (double ms : v) {
    squares += (ms - tempo.meanMs) * (ms - tempo.meanMs);
    tempo.largestDeviationMs = std::max(tempo.largestDeviationMs, std::abs(ms - kSlotMs));
  }
  tempo.sdMs = std::sqrt(squares / static_cast<double>(v.size()));
  const double span = onsets.back().time - onsets.front().time;
  tempo.meanBarS = span / static_cast<double>(onsets.size() - 1) * kStrikesPerBar;
  return tempo;
}

}  // namespace probe
