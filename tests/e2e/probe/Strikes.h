#pragma once

#include <fluidsynth.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Capture.h"

// Where each chord strike of "original chords" begins to sound in a capture, to the frame. The
// piano's attack rises too softly over the ringing of the strike before it for any level or
// prediction test to time it, so each strike is found the way it was made: its notes rendered by
// a synthesizer of our own with the program's settings and SoundFont, over the strikes before it,
// and tried at every frame near where it should be; only the frame at which the strike really
// began leaves almost nothing of the capture unexplained. No frame grid is assumed.
namespace probe {

// A synthesizer with the program's settings (44.1 kHz, gain 0.6, reverb on, chorus off), the
// system's default General MIDI SoundFont and the piano on channel 1.
class ChordSynth {
 public:
  ChordSynth();
  ~ChordSynth();
  ChordSynth(const ChordSynth&) = delete;
  ChordSynth& operator=(const ChordSynth&) = delete;

  // Mono (as Capture folds it) of `frames` frames: the notes struck at frame 0 and released at
  // `release` (never, when beyond `frames`).
  std::vector<float> strike(const std::array<std::int64_t, 3>& notes, int velocity,
                            std::int64_t release, std::int64_t frames);

 private:
  void write(std::vector<float>& mono, std::int64_t from, std::int64_t to);

  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
};

struct LocatedStrike {
  std::int64_t frame = -1;  // the first frame of its sound, where it matched best
  double residual = 1;      // what the model left unexplained, relative to the capture's energy
  bool matched = false;     // a residual of at most 0.05: a gap or a wrong note makes more
};

// The strikes of "original chords" from its first one at about `from` (seconds) until `to`:
// strike i is strike i % 8 + 1 of bar i / 8 % 25 + 1.
std::vector<LocatedStrike> LocateOriginalChords(const Capture& capture, double from, double to);

}  // namespace probe
