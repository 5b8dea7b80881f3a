#pragma once

#include <fluidsynth.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One chord strike as sent: its notes and velocity, and when its note-ons went out.
struct Strike {
  std::vector<int> notes;
  int velocity = 0;
  double micros = 0;
};

// A note-on (velocity > 0) or note-off at a frame of a render.
struct TimedNote {
  std::int64_t frame = 0;
  int note = 0;
  int velocity = 0;
};

// The program's synthesizer settings (those of platform::audio::Synth) on a synthesizer of the
// benchmark's own.
class ModelSynth {
 public:
  ModelSynth(const std::string& soundFont, int program);
  ~ModelSynth();
  ModelSynth(const ModelSynth&) = delete;
  ModelSynth& operator=(const ModelSynth&) = delete;

  // Interleaved stereo of `frames` frames from silence, with the notes at their frames (in
  // order). Frames are multiples of the synthesizer's 64-frame step.
  std::vector<float> render(const std::vector<TimedNote>& notes, std::int64_t frames);

 private:
  void write(float* left, float* right, std::int64_t frames);

  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  int program_;
};

// The default General MIDI SoundFont of the synthesizer settings, as the program finds it.
std::string DefaultSoundFont();

// Finds the frame at which each strike began to sound in a captured output of the chord
// arrangement. The synthesizer starts notes only at its 64-frame steps (counted from the output's
// frame 0 when the SoundFont was loaded before the output opened), notes add up and the effects
// are nearly linear: so the output around a strike is rebuilt from the strikes before it, the
// previous strike's release and this strike's attack, each rendered alone, and of the steps near
// the expected one only the true one makes the rebuilt output match the capture (the effects'
// slow modulation leaves a mismatch of some 1e-3 of the energy; a wrong step leaves 0.1 or more).
class StrikeLocator {
 public:
  StrikeLocator(ModelSynth& synth, const std::vector<float>& pcm);

  // `expectedFrame`: roughly where a strike sent at some moment should sound. Returns the first
  // frame of each strike's sound, -1 where nothing matched.
  std::vector<std::int64_t> locate(const std::vector<Strike>& strikes,
                                   const std::function<double(double micros)>& expectedFrame);
  // The largest mismatch left at a located strike, relative to the captured energy there.
  double worstResidual() const { return worstResidual_; }

 private:
  // The previous strike's note-offs and this strike's note-ons, sent in that order within a few
  // microseconds: at step s, or the first `early` of them at step s - 1.
  struct Hypothesis {
    std::int64_t step = -1;
    std::size_t early = 0;
    double error = INFINITY;
  };
  struct Window {
    std::int64_t from, to;  // frames compared
  };

  std::int64_t locateOne(const Strike* previous, const Strike& strike, std::int64_t guess,
                         std::int64_t reach);
  std::vector<TimedNote> events(const Strike* previous, const Strike& strike,
                                const Hypothesis& h) const;
  double mismatch(const std::vector<TimedNote>& events, const Window& w);
  void commit(const Strike* previous, const Strike& strike, const Hypothesis& h);

  ModelSynth& synth_;
  const std::vector<float>& pcm_;
  std::vector<float> rebuilt_;             // the sound of the strikes before the previous one
  std::vector<std::int64_t> previousOns_;  // the previous strike's note-on frames, if located
  double worstResidual_ = 0;
};

}  // namespace bench
