#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace probe {

// What SDL's disk driver wrote: float32 little-endian stereo at 44100 Hz, folded to mono.
class Capture {
 public:
  static constexpr double kRate = 44100;

  explicit Capture(std::vector<float> mono) : mono_(std::move(mono)) {}
  static Capture Load(const std::filesystem::path& path);

  const std::vector<float>& samples() const { return mono_; }
  double seconds() const { return static_cast<double>(mono_.size()) / kRate; }
  // The sample index of a moment, clamped to the capture.
  std::size_t at(double second) const;
  // RMS level in dBFS of [from, to), -120 for digital silence.
  double levelDb(double from, double to) const;

 private:
  std::vector<float> mono_;
};

// Levels in dBFS of consecutive windows of `hop` seconds from `from` to `to`.
std::vector<double> Envelope(const Capture& capture, double from, double to, double hop);

// A note struck: when (to about a millisecond), the level of the 50 ms after it, and the level
// of its attack alone (the high band over 20 ms, where the sound before it hardly reaches).
struct Onset {
  double time;
  double peakDb;
  double attackDb;
};
// Attacks at least 100 ms apart that rise `riseDb` above the sound before them; quieter ones
// than -50 dBFS (a tail's flutter) are no notes.
std::vector<Onset> Onsets(const Capture& capture, double from, double to, double riseDb = 8);

}  // namespace probe
