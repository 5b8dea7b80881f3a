/*
 * Loads a raw float32 stereo capture as mono samples and measures it. levelDb gives the RMS level
 * in dBFS over a span of time, Envelope slices a span into consecutive windows, and Onsets finds
 * note strikes. Onsets builds a second Capture from the second difference of the samples and
 * reuses levelDb on it, so every level passes through the same clamped at() and the -120 dB floor.
 */
#include "Capture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace probe {

namespace {
constexpr double kSilenceDb = -120;
constexpr double kMs = 1e-3;
constexpr double kQuietestNote = -50;

// Converts a mean square to decibels with a floor: a mean square of 1e-6 gives -60 dB, while zero
// or anything below -120 dB gives -120.
double toDb(double meanSquare) {
  return meanSquare > 0 ? std::max(kSilenceDb, 10 * std::log10(meanSquare)) : kSilenceDb;
}
}  // namespace

Capture Capture::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A trailing partial frame is dropped: 20 bytes give 2 frames. Bytes are copied as they lie, so
  // the file's float layout must match the host's.
  const std::size_t frames = bytes.size() / (2 * sizeof(float));
  std::vector<float> mono(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    float stereo[2];
    // Copying into a float array avoids reading floats at unaligned addresses in the char buffer.
    std::copy_n(bytes.data() + i * sizeof stereo, sizeof stereo, reinterpret_cast<char*>(stereo));
    mono[i] = 0.5f * (stereo[0] + stereo[1]);
  }
  return Capture(std::move(mono));
}

std::size_t Capture::at(double second) const {
  // Rounds to the nearest sample and clamps to [0, size], so the result can equal size and serve
  // as an exclusive end: 1.0 s gives 44100.
  const double index = std::round(second * kRate);
  return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(mono_.size())));
}

double Capture::levelDb(double from, double to) const {
  const std::size_t first = at(from);
  const std::size_t last = at(to);
  // An empty or reversed span gives the silence floor instead of dividing by zero.
  if (last <= first) return kSilenceDb;
  double sum = 0;
  for (std::size_t i = first; i < last; ++i) sum += double(mono_[i]) * mono_[i];
  return toDb(sum / static_cast<double>(last - first));
}

std::vector<double> Envelope(const Capture& capture, double from, double to, double hop) {
  std::vector<double> levels;
  // Only whole windows are measured: from 0 to 1.2 s with a hop of 0.5 s gives two levels.
  for (double t = from; t + hop <= to; t += hop) levels.push_back(capture.levelDb(t, t + hop));
  return levels;
}

// Attacks are sharpest in the high band: levels of the second difference over 3 ms windows on a
// 1 ms grid; an onset is the first window that stands `riseDb` above the quietest of the 20 ms
// before it.
std::vector<Onset> Onsets(const Capture& capture, double from, double to, double riseDb) {
  const std::vector<float>& x = capture.samples();
  std::vector<float> high(x.size());
  // high[0] and high[1] stay zero, since they have no two samples before them.
  for (std::size_t i = 2; i < x.size(); ++i) high[i] = x[i] - 2 * x[i - 1] + x[i - 2];
  const Capture attacks(std::move(high));
  to = std::min(to, capture.seconds());
  std::vector<double> level;
  for (double t = from; t + 3 * kMs <= to; t += kMs)
    level.push_back(attacks.levelDb(t, t + 3 * kMs));
  constexpr std::size_t kLookBack = 20;
  constexpr std::size_t kRefractory = 100;
  std::vector<Onset> onsets;
  // Starts at 20 so that every level tested has 20 ms of windows before it.
  for (std::size_t i = kLookBack; i < level.size(); ++i) {
    const double before = *std::min_element(level.begin() + (i - kLookBack), level.begin() + i);
    if (level[i] - before < riseDb || level[i] < -100) continue;
    std::size_t start = i;
    while (start > i - kLookBack && level[start - 1] > before + riseDb / 2) --start;
    const double time = from + static_cast<double>(start) * kMs;
    const double peak = capture.levelDb(time, time + 50 * kMs);
    if (peak < kQuietestNote) continue;
    onsets.push_back({time, peak, attacks.levelDb(time, time + 20 * kMs)});
    // Sets i to start + 99, and the loop's ++i makes it start + 100, so the next onset lies at
    // least 100 ms after this one.
    i = start + kRefractory - 1;
  }
  return onsets;
}

}  // namespace probe
