/*
 * Groups recorded note-ons into chord strikes and measures where each was heard in captured audio.
 * ReportOnsets locates the strikes with a StrikeLocator driven by a ModelSynth, then maps found
 * frames back to the sender's clock through FrameTiming. It reports counts and interval errors
 * and, when asked, latencies and the spread that 64-frame synthesizer steps alone would cause.
 */
#include "Onsets.h"

#include <cmath>
#include <cstdio>

namespace bench {

std::vector<Strike> StrikesOf(const std::vector<NoteRecord>& records, int channel) {
  std::vector<Strike> strikes;
  for (const NoteRecord& r : records) {
    // Instrument changes, other channels and velocity-0 note-ons are skipped.
    if (r.instrument != 0 || r.channel != channel || r.velocity == 0) continue;
    // A note-on more than 1000 µs after a strike's first note starts a new strike, which keeps
    // that first note's velocity and time. Notes at 0, 400 and 1200 µs give strikes at 0 and 1200.
    if (strikes.empty() || r.micros - strikes.back().micros > 1000) {
      strikes.push_back({{}, static_cast<int>(r.velocity), r.micros});
    }
    strikes.back().notes.push_back(static_cast<int>(r.note));
  }
  return strikes;
}

void ReportOnsets(const std::string& prefix, const std::vector<float>& pcm,
                  const std::vector<Strike>& strikes, const std::string& soundFont,
                  const FrameTiming& timing, bool latency) {
  ModelSynth synth(soundFont, 0);
  StrikeLocator locator(synth, pcm);
  const std::vector<std::int64_t> onsets = locator.locate(strikes, timing.expectedFrame);
  // How late the synthesizer's next 64-frame step comes after where a strike belongs.
  const auto stepDelay = [&](const Strike& s) {
    const double frame = timing.expectedFrame(s.micros);
    // For example, an expected frame of 130 rounds up to 192, and the delay is the time from frame
    // 130 to frame 192.
    return timing.microsAt(std::ceil(frame / 64) * 64) - timing.microsAt(frame);
  };
  std::vector<double> latencies, intervalErrors, absErrors, stepErrors;
  for (std::size_t i = 0; i < strikes.size(); ++i) {
    // A negative onset marks a strike that was not found; it is left out, as is any interval
    // touching it.
    if (onsets[i] < 0) continue;
    latencies.push_back((timing.microsAt(static_cast<double>(onsets[i])) - strikes[i].micros) /
                        1000);
    if (i == 0 || onsets[i - 1] < 0) continue;
    const double heard = timing.microsAt(static_cast<double>(onsets[i])) -
                         timing.microsAt(static_cast<double>(onsets[i - 1]));
    // The interval error is the heard gap minus the sent gap, in ms.
    intervalErrors.push_back((heard - (strikes[i].micros - strikes[i - 1].micros)) / 1000);
    absErrors.push_back(std::abs(intervalErrors.back()));
    stepErrors.push_back((stepDelay(strikes[i]) - stepDelay(strikes[i - 1])) / 1000);
  }
  Report(prefix + "onset_strikes", static_cast<double>(strikes.size()));
  Report(prefix + "onset_found", static_cast<double>(latencies.size()));
  Report(prefix + "onset_model_residual", locator.worstResidual());
  Report(prefix + "onset_interval_error_sd_ms", StandardDeviation(intervalErrors));
  Report(prefix + "onset_interval_error_mean_ms", Mean(intervalErrors));
  Report(prefix + "onset_interval_error_max_ms", Max(absErrors));
  if (latency) {
    Report(prefix + "onset_latency_median_ms", Median(latencies));
    // Percentile 0 selects rank 1, the minimum.
    Report(prefix + "onset_latency_min_ms", Percentile(latencies, 0));
    Report(prefix + "onset_latency_max_ms", Max(latencies));
    Report(prefix + "onset_step_bound_sd_ms", StandardDeviation(stepErrors));
  }
}

}  // namespace bench
