// Reads what the program showed and played in an end-to-end run. Positions in a capture are
// frame numbers; every check prints one line and exits non-zero when it fails.
//   e2e_probe window SHOT.ppm                      prints what the window shows
//   e2e_probe chords CAPTURE FROM TO FRAMES_PER_S  chords on the 500 ms grid, envelope
//   e2e_probe silence CAPTURE STOP TAIL_SECONDS    silence after a stop, tails aside
//   e2e_probe melody CAPTURE FROM TO some|none     melody notes above the chords
//   e2e_probe recording CAPTURE MP3 START heard|absent
//   e2e_probe music CAPTURE FROM TO                music heard all along
//   e2e_probe quiet CAPTURE FROM TO                below -90 dBFS throughout
//   e2e_probe noise FILE BYTES SEED                writes the same random bytes for a seed
//   e2e_probe gaps CAPTURE FROM TO                 no run of exact silence while music plays
//   e2e_probe tempo CAPTURE FROM TO                strike-to-strike intervals and bar length
//   e2e_probe beats CAPTURE FROM TO                every strike from the first one on the grid
//   e2e_probe resumed CAPTURE BACK_NS SEEN_NS SEEN_FRAMES LIMIT_S
//                                                  music again within LIMIT_S of a server's return
//   e2e_probe cpu PID SECONDS                      the process's CPU over the next SECONDS
//   e2e_probe memory PID                           the process's peak resident memory
// With --figures before the command, gaps, tempo, resumed, cpu and memory print their figures as
// lines "name value" for the benchmark instead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AudioChecks.h"
#include "Process.h"
#include "Screen.h"
#include "Timing.h"

namespace {

using Args = std::vector<std::string>;

bool asFigures = false;

void figure(const char* name, double value) {
  std::printf("%s %.6g\n", name, value);
}

double seconds(const std::string& frame) {
  return std::stod(frame) / probe::Capture::kRate;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

int report(bool ok, const std::string& what, const std::string& detail) {
  std::printf("%s: %s (%s)\n", ok ? "ok" : "FAILED", what.c_str(), detail.c_str());
  return ok ? 0 : 1;
}

int window(const Args& a) {
  std::printf("%s\n", probe::DescribeWindow(probe::Screenshot::Load(a.at(0))).c_str());
  return 0;
}

int chords(const Args& a) {
  const auto capture = probe::Capture::Load(a.at(0));
  const auto v = probe::ChordGrid(capture, seconds(a.at(1)), seconds(a.at(2)), std::stod(a.at(3)));
  return report(v.ok, "chords on the 500 ms grid with the velocity envelope", v.detail);
}

int silence(const Args& a) {
  const auto v =
      probe::SilenceAfterStop(probe::Capture::Load(a.at(0)), seconds(a.at(1)), std::stod(a.at(2)));
  return report(v.ok, "silence within 50 ms of stop, tails aside", v.detail);
}

int melody(const Args& a) {
  std::string detail;
  const int notes =
      probe::MelodyNotes(probe::Capture::Load(a.at(0)), seconds(a.at(1)), seconds(a.at(2)), detail);
  const bool some = a.at(3) == "some";
  return report(some ? notes > 0 : notes == 0,
                some ? "melody notes above the chords" : "no melody notes",
                std::to_string(notes) + " found" + detail);
}

int recording(const Args& a) {
  std::string detail;
  const auto reference = probe::DecodeReference(a.at(1));
  if (reference.rate != probe::Capture::kRate) throw std::runtime_error("not a 44.1 kHz recording");
  const double match =
      probe::RecordingMatch(probe::Capture::Load(a.at(0)), reference, seconds(a.at(2)), detail);
  const bool heard = a.at(3) == "heard";
  return report(heard ? match >= 0.3 : match < 0.15,
                heard ? "the recording is heard" : "no recording", detail);
}

// Heard all along (no half second below -50 dBFS) with chords struck in it.
int music(const Args& a) {
  const auto capture = probe::Capture::Load(a.at(0));
  const double from = seconds(a.at(1)) + 0.3;  // the first bar begins
  const double to = seconds(a.at(2));
  const auto levels = probe::Envelope(capture, from, to, 0.5);
  const double quietest = levels.empty() ? -120 : *std::min_element(levels.begin(), levels.end());
  const auto strikes = probe::Onsets(capture, from, to).size();
  return report(quietest > -50 && strikes >= 2, "music plays",
                std::to_string(strikes) + " strikes, the quietest half second at " +
                    std::to_string(quietest) + " dBFS");
}

// The capture began after the server came back at BACK_NS (clock nanoseconds) and held
// SEEN_FRAMES frames at SEEN_NS: music must start within LIMIT_S of BACK_NS and go on.
int resumed(const Args& a) {
  const auto capture = probe::Capture::Load(a.at(0));
  const double back = std::stod(a.at(1)) * 1e-9;
  const double began = std::stod(a.at(2)) * 1e-9 - seconds(a.at(3));
  const double limit = std::stod(a.at(4));
  constexpr double kWindow = 0.01;
  double first = -1;
  for (double t = 0; t + kWindow <= capture.seconds() && first < 0; t += kWindow / 2) {
    if (capture.levelDb(t, t + kWindow) > -60) first = t;
  }
  const std::string lead = "the capture began " + fixed(began - back, 3) + " s after the return";
  if (first < 0 && asFigures) return 0;
  if (first < 0) return report(false, "music again after the server's return", "none; " + lead);
  const auto levels = probe::Envelope(capture, first, capture.seconds(), 0.5);
  const double quietest = levels.empty() ? -120 : *std::min_element(levels.begin(), levels.end());
  const double after = began + first - back;
  if (asFigures) {
    figure("resumed_s", after);
    figure("capture_began_s", began - back);
    return 0;
  }
  return report(after <= limit && quietest > -50,
                "music again within " + fixed(limit, 1) + " s of the server's return",
                "heard " + fixed(after, 3) + " s after it, " + lead +
                    "; the quietest half second since at " + fixed(quietest, 1) + " dBFS");
}

int quiet(const Args& a) {
  const auto capture = probe::Capture::Load(a.at(0));
  const double level = capture.levelDb(seconds(a.at(1)), seconds(a.at(2)));
  return report(level < -90, "quiet", std::to_string(level) + " dBFS");
}

int noise(const Args& a) {
  std::ofstream out(a.at(0), std::ios::binary);
  std::mt19937 generator(static_cast<std::mt19937::result_type>(std::stoul(a.at(2))));
  for (long i = std::stol(a.at(1)); i > 0; --i) out.put(static_cast<char>(generator() & 0xff));
  return out ? 0 : 2;
}

int gaps(const Args& a) {
  const auto capture = probe::Capture::Load(a.at(0));
  const auto g =
      probe::FindGaps(probe::SilentFrames(a.at(0)), capture, seconds(a.at(1)), seconds(a.at(2)));
  if (asFigures) {
    figure("gaps", g.count);
    figure("gaps_longest_ms", g.longestMs);
    figure("gaps_cutting_sound", g.cuttingSound);
    return 0;
  }
  if (g.firstSound < 0) return report(false, "no gap while music plays", "no sound at all");
  return report(g.count == 0, "no gap while music plays",
                std::to_string(g.count) + " gaps of exact silence, longest " +
                    fixed(g.longestMs, 2) + " ms, " + std::to_string(g.cuttingSound) +
                    " cutting off sound; music from " + fixed(g.firstSound, 3) + " s to " +
                    fixed(g.lastSound, 3) + " s");
}

// The intervals' differences from 22050 frames, commonest first: "-34 x27, +30 x31".
std::string pattern(const std::vector<std::int64_t>& frames) {
  std::map<std::int64_t, int> counts;
  for (std::int64_t f : frames) ++counts[f - 22050];
  std::vector<std::pair<std::int64_t, int>> sorted(counts.begin(), counts.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (const auto& [off, count] : sorted) {
    text += (text.empty() ? "" : ", ") + std::string(off >= 0 ? "+" : "") + std::to_string(off) +
            " x" + std::to_string(count);
  }
  return text;
}

std::string listed(const std::vector<double>& intervalsMs) {
  std::string text;
  for (double ms : intervalsMs) text += (text.empty() ? "" : " ") + fixed(ms, 2);
  return text;
}

int tempo(const Args& a) {
  const auto t =
      probe::MeasureTempo(probe::Capture::Load(a.at(0)), seconds(a.at(1)), seconds(a.at(2)));
  if (asFigures) {
    figure("strikes_located", t.strikes);
    figure("strikes_missed", t.missed);
    if (t.intervalsMs.empty()) return 0;
    figure("interval_median_ms", t.medianMs);
    figure("interval_mean_ms", t.meanMs);
    figure("interval_largest_deviation_ms", t.largestDeviationMs);
    figure("interval_sd_ms", t.sdMs);
    figure("bar_mean_s", t.meanBarS);
    figure("interval_first_deviation_ms", std::abs(t.intervalsMs.front() - 500));
    return 0;
  }
  std::printf(
      "%d strikes located (%d not), %zu intervals: median %s ms, mean %s ms, largest deviation "
      "from 500 ms %s ms, SD %s ms; mean bar %s s; frames off 22050: %s; worst residual %s\n",
      t.strikes, t.missed, t.intervalsMs.size(), fixed(t.medianMs, 3).c_str(),
      fixed(t.meanMs, 3).c_str(), fixed(t.largestDeviationMs, 3).c_str(), fixed(t.sdMs, 3).c_str(),
      fixed(t.meanBarS, 5).c_str(), pattern(t.intervalFrames).c_str(),
      fixed(t.worstResidual, 4).c_str());
  std::printf("intervals (ms): %s\n", listed(t.intervalsMs).c_str());
  return t.intervalsMs.empty() ? 1 : 0;
}

// Each interval, the first after start included, within one more of the synthesizer's 64-frame
// steps of 500 ms than the step's own spread (499.23 or 500.68 ms): a strike that a stall of the
// machine moves by a step passes, the limp of a misplaced start (8 ms and more) does not.
int beats(const Args& a) {
  constexpr double kLargestDeviationMs = 2.5;
  constexpr std::size_t kLeastIntervals = 4;
  const auto t =
      probe::MeasureTempo(probe::Capture::Load(a.at(0)), seconds(a.at(1)), seconds(a.at(2)));
  const bool ok = t.missed == 0 && t.intervalsMs.size() >= kLeastIntervals &&
                  t.largestDeviationMs <= kLargestDeviationMs;
  return report(ok, "every strike from the first within 2.5 ms of the 500 ms grid",
                std::to_string(t.strikes) + " strikes located, " + std::to_string(t.missed) +
                    " not; intervals (ms): " + listed(t.intervalsMs));
}

int cpu(const Args& a) {
  const auto pid = static_cast<pid_t>(std::stol(a.at(0)));
  const double span = std::stod(a.at(1));
  const double before = probe::CpuSeconds(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(span));
  const double used = probe::CpuSeconds(pid) - before;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (asFigures) {
    figure("cpu_percent", 100 * used / elapsed.count());
    return 0;
  }
  std::printf("%s %% of a core over %s s\n", fixed(100 * used / elapsed.count(), 2).c_str(),
              fixed(elapsed.count(), 1).c_str());
  return 0;
}

int memory(const Args& a) {
  const double mb = probe::PeakMemoryMb(static_cast<pid_t>(std::stol(a.at(0))));
  if (asFigures) {
    figure("peak_memory_mb", mb);
    return 0;
  }
  std::printf("%s MB (VmHWM)\n", fixed(mb, 1).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, std::function<int(const Args&)>> commands = {
      {"window", window}, {"chords", chords},       {"silence", silence},
      {"melody", melody}, {"recording", recording}, {"music", music},
      {"quiet", quiet},   {"noise", noise},         {"resumed", resumed},
      {"gaps", gaps},     {"tempo", tempo},         {"beats", beats},
      {"cpu", cpu},       {"memory", memory}};
  asFigures = argc > 1 && std::string(argv[1]) == "--figures";
  if (asFigures) {
    --argc;
    ++argv;
  }
  const auto command = argc > 1 ? commands.find(argv[1]) : commands.end();
  if (command == commands.end()) {
    std::fprintf(stderr, "usage: see the head of tests/e2e/probe/Main.cpp\n");
    return 2;
  }
  try {
    return command->second(Args(argv + 2, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_probe %s: %s\n", argv[1], e.what());
    return 2;
  }
}
