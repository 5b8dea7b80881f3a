#pragma once

#include "Capture.h"

namespace probe {

// The level in dBFS of the tone of MIDI note `note` (A4 = 69 = 440 Hz) over [from, from + span),
// measured through a Hann window.
double NoteLevelDb(const Capture& capture, int note, double from, double span);

}  // namespace probe
