#include "AudioChecks.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include "Pitch.h"

namespace probe {

namespace {
constexpr double kSlot = 0.5;
constexpr double kMs = 1e-3;
constexpr double kMeanTolerance = 0.015;
constexpr double kIntervalTolerance = 0.03;

std::string fixed(double value, int decimals = 1) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

// Strikes 1-4 get softer, 4 and 5 match, 5-8 get louder: judged by their attacks, since the
// level just after a strike also holds the tail of the one before.
std::string envelopeFault(const std::vector<Onset>& strikes) {
  constexpr double kStep = 1.0;
  constexpr double kSame = 3.0;
  for (int i = 0; i < 3; ++i) {
    if (strikes[i + 1].attackDb > strikes[i].attackDb - kStep) {
      return "strike " + std::to_string(i + 2) + " is not softer than strike " +
             std::to_string(i + 1);
    }
  }
  if (std::abs(strikes[4].attackDb - strikes[3].attackDb) > kSame) return "strikes 4 and 5 differ";
  for (int i = 4; i < 7; ++i) {
    if (strikes[i + 1].attackDb < strikes[i].attackDb + kStep) {
      return "strike " + std::to_string(i + 2) + " is not louder than strike " +
             std::to_string(i + 1);
    }
  }
  return {};
}
}  // namespace

Verdict ChordGrid(const Capture& capture, double from, double to, double framesPerSecond) {
  const std::vector<Onset> strikes = Onsets(capture, from, to);
  std::string levels;
  for (const Onset& s : strikes) levels += " " + fixed(s.time, 3) + "s/" + fixed(s.attackDb) + "dB";
  const std::string heard = std::to_string(strikes.size()) + " strikes:" + levels;
  if (strikes.size() < 9) return {false, "expected at least 9 strikes; " + heard};
  if (strikes[0].time - from > 0.15) return {false, "the first strike came late; " + heard};

  // The grid in capture time: 500 ms of real time at the capture's pace. A wait ends a little
  // late and nothing catches up, so a loaded machine stretches the grid a little.
  const double slot = kSlot * framesPerSecond / Capture::kRate;
  const double mean = (strikes.back().time - strikes.front().time) / double(strikes.size() - 1);
  const std::string grid = "mean interval " + fixed(mean * 1e3) + " ms of " + fixed(slot * 1e3);
  if (std::abs(mean / slot - 1) > kMeanTolerance) {
    return {false,
            "mean interval " + fixed(mean * 1e3) + " ms, not " + fixed(slot * 1e3) + "; " + heard};
  }
  for (std::size_t i = 1; i < strikes.size(); ++i) {
    const double interval = strikes[i].time - strikes[i - 1].time;
    if (std::abs(interval / slot - 1) > kIntervalTolerance) {
      return {false,
              "interval " + fixed(interval * 1e3) + " ms off the grid; " + grid + "; " + heard};
    }
  }
  if (const std::string fault = envelopeFault(strikes); !fault.empty()) {
    return {false, fault + "; " + heard};
  }
  return {true, grid + "; " + heard};
}

// From 50 ms after stop only release tails: no attack, a level that never rises, and below
// -60 dBFS by `tail` after stop, for good.
Verdict SilenceAfterStop(const Capture& capture, double stop, double tail) {
  constexpr double kQuiet = -60;
  constexpr double kWindow = 0.05;
  const double settle = stop + kWindow;
  const double end = stop + tail + 0.5;
  const std::vector<Onset> late = Onsets(capture, settle, end);
  if (!late.empty()) {
    return {false, "a note struck " + fixed((late[0].time - stop) * 1e3) + " ms after stop"};
  }
  const std::vector<double> levels = Envelope(capture, settle, end, kWindow);
  std::string shown;
  for (std::size_t i = 0; i < levels.size() && i < 12; ++i) shown += " " + fixed(levels[i]);
  shown = "levels every 50 ms from +50 ms:" + shown + " dBFS";
  for (std::size_t i = 1; i < levels.size(); ++i) {
    if (levels[i - 1] > kQuiet && levels[i] > levels[i - 1] + 2) {
      return {false, "the sound rose again " + fixed((i + 1) * kWindow * 1e3) + " ms after stop; " +
                         shown};
    }
  }
  const double after = capture.levelDb(stop + tail, end);
  if (after > kQuiet) {
    return {false, "not quiet " + fixed(tail * 1e3, 0) + " ms after stop; " + shown};
  }
  return {true, shown};
}

// A tone that rises 10 dB within 125 ms, to within 10 dB of the strongest tone, while no chord
// is being struck: between strikes the piano only decays (two of its partials may beat, but
// well below the strongest tone).
int MelodyNotes(const Capture& capture, double from, double to, std::string& detail) {
  constexpr double kWindow = 0.125;
  constexpr double kHop = 0.025;
  const std::vector<Onset> strikes = Onsets(capture, from, to);
  const auto nearStrike = [&](double t) {
    return std::any_of(strikes.begin(), strikes.end(), [t](const Onset& s) {
      return t > s.time - kWindow - 10 * kMs && t < s.time + kWindow + 5 * kMs;
    });
  };
  int count = 0;
  std::vector<double> lastHeard(128, -1);
  for (double t = from + kWindow; t + kWindow <= to; t += kHop) {
    if (nearStrike(t)) continue;
    double loudest = -120;
    for (int note = 55; note <= 84; ++note) {
      loudest = std::max(loudest, NoteLevelDb(capture, note, t, kWindow));
    }
    for (int note = 70; note <= 84; ++note) {
      const double now = NoteLevelDb(capture, note, t, kWindow);
      const double before = NoteLevelDb(capture, note, t - kWindow, kWindow);
      if (now - before < 10 || now < loudest - 10) continue;
      if (lastHeard[note] < 0 || t - lastHeard[note] > 0.15) {
        ++count;
        detail += " note " + std::to_string(note) + " at " + fixed(t, 3) + "s";
      }
      lastHeard[note] = t;
    }
  }
  return count;
}

namespace {
// Mono at a quarter of the rate: enough for a voice, and a sixteenth of the work.
std::vector<float> quarterRate(const std::vector<float>& x, std::size_t first, std::size_t count) {
  std::vector<float> out(count / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t j = first + 4 * i;
    out[i] = j + 3 < x.size() ? (x[j] + x[j + 1] + x[j + 2] + x[j + 3]) / 4 : 0.0f;
  }
  return out;
}

double correlation(const std::vector<float>& a, const std::vector<float>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}
}  // namespace

double RecordingMatch(const Capture& capture, const Recording& recording, double start,
                      std::string& detail) {
  constexpr double kSkip = 0.5;
  constexpr double kSpan = 3.0;
  constexpr double kEarliest = -0.1;
  constexpr double kLatest = 0.4;
  const std::size_t span = static_cast<std::size_t>(kSpan * Capture::kRate);
  const std::vector<float> heard = quarterRate(capture.samples(), capture.at(start + kSkip), span);
  double best = 0;
  double bestStart = 0;
  for (double shift = kEarliest; shift <= kLatest; shift += 4 / Capture::kRate) {
    // The recording began at start + shift, so at start + kSkip it had played kSkip - shift.
    const auto offset = static_cast<std::ptrdiff_t>(std::lround((kSkip - shift) * recording.rate));
    if (offset < 0 || std::size_t(offset) + span > recording.samples.size()) continue;
    const double c = correlation(heard, quarterRate(recording.samples, std::size_t(offset), span));
    if (c > best) {
      best = c;
      bestStart = shift;
    }
  }
  detail = "best correlation " + fixed(best, 3) + " with the recording starting " +
           fixed(bestStart * 1e3) + " ms after the click";
  return best;
}

}  // namespace probe
