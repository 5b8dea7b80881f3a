/*
 * Measures the level of one MIDI note's pitch over a slice of a capture. It runs a single Goertzel
 * filter over the slice's samples, weighted by a Hann window, and reports the power in decibels,
 * floored at -120.
 */
#include "Pitch.h"

#include <cmath>
#include <numbers>

namespace probe {

// One Goertzel filter at the note's frequency.
double NoteLevelDb(const Capture& capture, int note, double from, double span) {
  const std::size_t first = capture.at(from);
  const std::size_t count = capture.at(from + span) - first;
  if (count < 2) return -120;
  // Equal temperament from A4: note 81 gives 440 * 2^(12/12) = 880 Hz.
  const double frequency = 440 * std::pow(2.0, (note - 69) / 12.0);
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / Capture::kRate);
  double s1 = 0;
  double s2 = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (count - 1));
    const double s = capture.samples()[first + i] * hann + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // Dividing by count squared keeps the level from growing with the slice's length.
  const double power = (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (double(count) * count);
  return power > 0 ? std::max(-120.0, 10 * std::log10(power)) : -120;
}

}  // namespace probe
