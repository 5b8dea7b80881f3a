#include "Strikes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

#include "score/Score.h"
#include "score/chords/ChordLayer.h"

namespace probe {

namespace {
constexpr std::int64_t kSlotFrames = 22050;
constexpr std::int64_t kReach = 220;          // frames either side of where a strike should be
constexpr std::int64_t kWideReach = 2205;     // for the first strike, and one not found near there
constexpr std::int64_t kCompare = 2048;       // frames of each strike's sound compared
constexpr std::int64_t kStep = 64;            // the synthesizer starts and ends notes on it
constexpr std::int64_t kTail = 2067 * kStep;  // a released strike has died away after this
constexpr double kMatch = 0.05;               // the largest residual of a located strike
constexpr int kChannel = 0;

struct Note {
  std::array<std::int64_t, 3> triad;
  int velocity;
};

Note NoteOf(std::size_t strike) {
  const auto& row = score::ScoreBars()[strike / score::chords::StrikesPerBar % 25];
  const auto velocity = score::chords::StrikeVelocities[strike % score::chords::StrikesPerBar];
  return {row.triad, static_cast<int>(velocity)};
}

std::int64_t StepsOf(std::int64_t frames) {
  return (frames + kStep - 1) / kStep * kStep;
}

double Dot(const float* a, const float* b, std::int64_t n) {
  double sum = 0;
  for (std::int64_t i = 0; i < n; ++i) sum += double(a[i]) * b[i];
  return sum;
}
}  // namespace

ChordSynth::ChordSynth() : settings_(new_fluid_settings()), synth_(nullptr) {
  fluid_settings_setnum(settings_, "synth.sample-rate", Capture::kRate);
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  fluid_settings_setnum(settings_, "synth.gain", 0.6);
  char* font = nullptr;
  const bool named = fluid_settings_dupstr(settings_, "synth.default-soundfont", &font) == FLUID_OK;
  const std::string path = named && font ? font : "";
  fluid_free(font);
  synth_ = new_fluid_synth(settings_);
  if (!synth_ || fluid_synth_sfload(synth_, path.c_str(), 1) == FLUID_FAILED) {
    if (synth_) delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
    throw std::runtime_error("cannot load the SoundFont \"" + path + "\"");
  }
  fluid_synth_program_change(synth_, kChannel, 0);
}

ChordSynth::~ChordSynth() {
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void ChordSynth::write(std::vector<float>& mono, std::int64_t from, std::int64_t to) {
  if (to <= from) return;
  std::vector<float> left(static_cast<std::size_t>(to - from)), right(left.size());
  fluid_synth_write_float(synth_, static_cast<int>(to - from), left.data(), 0, 1, right.data(), 0,
                          1);
  for (std::size_t i = 0; i < left.size(); ++i) {
    mono[static_cast<std::size_t>(from) + i] = 0.5f * (left[i] + right[i]);
  }
}

// Every render starts and ends on the synthesizer's 64-frame step, so that the notes sound from
// the render's own frame 0.
std::vector<float> ChordSynth::strike(const std::array<std::int64_t, 3>& notes, int velocity,
                                      std::int64_t release, std::int64_t frames) {
  const std::int64_t rendered = StepsOf(frames);
  std::vector<float> mono(static_cast<std::size_t>(rendered));
  for (std::int64_t note : notes) fluid_synth_noteon(synth_, kChannel, int(note), velocity);
  const std::int64_t off = std::min(StepsOf(release), rendered);
  write(mono, 0, off);
  for (std::int64_t note : notes) fluid_synth_noteoff(synth_, kChannel, int(note));
  write(mono, off, rendered);
  mono.resize(static_cast<std::size_t>(frames));
  // Silence long enough for the voices and the reverb to die away before the next render.
  std::vector<float> quiet(static_cast<std::size_t>(kTail));
  write(quiet, 0, kTail);
  return mono;
}

namespace {

// Locates strikes one after the other over a rebuilt copy of the capture that holds every strike
// already placed, released where the next one began.
class Locator {
 public:
  Locator(const Capture& capture, ChordSynth& synth)
      : x_(capture.samples()), synth_(synth), rebuilt_(x_.size(), 0.0f) {}

  LocatedStrike locate(std::size_t index, std::int64_t guess, std::int64_t reach);
  void commit(std::size_t index, const LocatedStrike& found);

 private:
  struct Previous {
    Note note;
    std::int64_t frame;
    double gain;
  };
  struct Window {
    std::int64_t from, to;  // the frames compared
  };
  // The sound that this strike, begun at one frame, must explain, and how well it does.
  struct Fit {
    double residual;
    double gain;
  };

  const std::vector<float>& explained(std::int64_t at, const Window& w,
                                      std::map<std::int64_t, std::vector<float>>& cache);
  Fit fit(const std::vector<float>& rest, std::int64_t at, const Window& w,
          const std::vector<float>& sound) const;

  const std::vector<float>& x_;
  ChordSynth& synth_;
  std::vector<float> rebuilt_;
  std::optional<Previous> previous_;
  double gain_ = 1;
};

// What the strikes before explain over `w`, with the previous one released where this one begins
// at `at`. The synthesizer applies a release at its next step, so candidates share the renders
// in `cache`, by release.
const std::vector<float>& Locator::explained(std::int64_t at, const Window& w,
                                             std::map<std::int64_t, std::vector<float>>& cache) {
  const std::int64_t release = previous_ ? StepsOf(at - previous_->frame) : 0;
  auto [it, fresh] = cache.try_emplace(release);
  std::vector<float>& e = it->second;
  if (!fresh) return e;
  e.assign(rebuilt_.begin() + w.from, rebuilt_.begin() + w.to);
  if (!previous_) return e;
  const auto tail = synth_.strike(previous_->note.triad, previous_->note.velocity, release,
                                  w.to - previous_->frame);
  for (std::int64_t n = std::max(w.from, previous_->frame); n < w.to; ++n) {
    e[static_cast<std::size_t>(n - w.from)] +=
        static_cast<float>(previous_->gain) * tail[static_cast<std::size_t>(n - previous_->frame)];
  }
  return e;
}

// `rest`: the capture less what came before, over `w`; `sound` added from `at` at the gain that
// explains most of it.
Locator::Fit Locator::fit(const std::vector<float>& rest, std::int64_t at, const Window& w,
                          const std::vector<float>& sound) const {
  const std::int64_t offset = at - w.from;
  const std::int64_t n = w.to - at;
  const double ss = Dot(sound.data(), sound.data(), n);
  const double gain = ss > 0 ? Dot(rest.data() + offset, sound.data(), n) / ss : 0;
  double error = Dot(rest.data(), rest.data(), offset);
  for (std::int64_t i = 0; i < n; ++i) {
    const double r = rest[static_cast<std::size_t>(offset + i)] - gain * sound[i];
    error += r * r;
  }
  const double energy = Dot(x_.data() + w.from, x_.data() + w.from, w.to - w.from);
  return {energy > 0 ? error / energy : 1, gain};
}

LocatedStrike Locator::locate(std::size_t index, std::int64_t guess, std::int64_t reach) {
  const std::int64_t first = std::max(kStep, guess - reach);
  const std::int64_t last = guess + reach;
  const Window w{first - kStep, last + kCompare};
  if (w.to > static_cast<std::int64_t>(x_.size())) return {};
  const Note note = NoteOf(index);
  const std::vector<float> sound = synth_.strike(note.triad, note.velocity, w.to, w.to - first);
  std::map<std::int64_t, std::vector<float>> cache;
  std::vector<float> rest(static_cast<std::size_t>(w.to - w.from));
  LocatedStrike best;
  for (std::int64_t at = first; at <= last; ++at) {
    const std::vector<float>& e = explained(at, w, cache);
    for (std::size_t i = 0; i < rest.size(); ++i) rest[i] = x_[w.from + i] - e[i];
    const Fit f = fit(rest, at, w, sound);
    if (f.residual < best.residual) {
      best = {at, f.residual};
      gain_ = f.gain;
    }
  }
  best.matched = best.residual <= kMatch;
  return best;
}

// Adds the previous strike, released where this one began, to the rebuilt capture. A strike that
// did not match stays in at its best frame: the sound after a gap is still mostly explained.
void Locator::commit(std::size_t index, const LocatedStrike& found) {
  if (previous_ && found.frame >= 0) {
    const std::int64_t release = found.frame - previous_->frame;
    const auto length = std::min<std::int64_t>(
        release + kTail, static_cast<std::int64_t>(x_.size()) - previous_->frame);
    const auto tail =
        synth_.strike(previous_->note.triad, previous_->note.velocity, release, length);
    for (std::int64_t n = 0; n < length; ++n) {
      rebuilt_[static_cast<std::size_t>(previous_->frame + n)] +=
          static_cast<float>(previous_->gain) * tail[static_cast<std::size_t>(n)];
    }
  }
  if (found.frame < 0) {
    previous_.reset();
    return;
  }
  previous_ = Previous{NoteOf(index), found.frame, gain_};
}

}  // namespace

std::vector<LocatedStrike> LocateOriginalChords(const Capture& capture, double from, double to) {
  const std::vector<Onset> onsets = Onsets(capture, from, to);
  if (onsets.empty()) return {};
  ChordSynth synth;
  Locator locator(capture, synth);
  std::vector<LocatedStrike> strikes;
  const auto end = static_cast<std::int64_t>(capture.at(to));
  std::int64_t guess = static_cast<std::int64_t>(capture.at(onsets.front().time));
  for (std::size_t i = 0; guess + kReach + kCompare <= end; ++i) {
    LocatedStrike found = locator.locate(i, guess, i == 0 ? kWideReach : kReach);
    if (!found.matched) found = locator.locate(i, guess, kWideReach);
    locator.commit(i, found);
    strikes.push_back(found);
    guess = (found.frame >= 0 ? found.frame : guess) + kSlotFrames;
  }
  return strikes;
}

}  // namespace probe
