/*
 * Renders candidate timings of each strike on a private synthesizer and keeps the one whose sound,
 * added to what earlier strikes were found to play, best matches the capture. locate walks the
 * strikes in order and turns each expected frame into a step guess, corrected by how far the last
 * onset drifted. locateOne scans steps around that guess, then splits the sends over two adjacent
 * steps, and rejects fits above kMatch. commit folds the previous strike's full sound into
 * rebuilt_ and keeps this strike's note-on frames, which the next search needs to model its
 * release.
 */
#include "StrikeLocator.h"

#include <algorithm>
#include <stdexcept>

namespace bench {

namespace {
constexpr std::int64_t kStep = 64;               // the synthesizer's step
constexpr std::int64_t kCompareFrames = 1024;    // compared beyond the latest candidate step
constexpr std::int64_t kTailFrames = 4 * 44100;  // a released strike has died away after this
constexpr std::int64_t kFirstReach = 100;        // steps either side of a first guess (0.15 s)
constexpr std::int64_t kNextReach = 12;          // of a guess that follows the last onset
constexpr double kMatch = 0.05;                  // largest relative mismatch of a located strike
// Renders are separated by this much silence, in which the voices and the effects die away.
constexpr std::int64_t kQuietFrames = 700 * kStep;

// Rounds up to a whole step, as render expects: 100 gives (100 + 63) / 64 * 64 = 128, and 128
// stays 128.
std::int64_t RoundUpToStep(std::int64_t frames) {
  return (frames + kStep - 1) / kStep * kStep;
}
}  // namespace

// Returns an empty string when the setting has no value.
std::string DefaultSoundFont() {
  fluid_settings_t* settings = new_fluid_settings();
  char* path = nullptr;
  std::string result;
  if (fluid_settings_dupstr(settings, "synth.default-soundfont", &path) == FLUID_OK && path) {
    result = path;
    fluid_free(path);
  }
  delete_fluid_settings(settings);
  return result;
}

// If loading fails, the destructor will not run, so both objects are freed here before throwing.
ModelSynth::ModelSynth(const std::string& soundFont, int program)
    : settings_(new_fluid_settings()), synth_(nullptr), program_(program) {
  fluid_settings_setnum(settings_, "synth.sample-rate", 44100);
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  fluid_settings_setnum(settings_, "synth.gain", 0.6);
  synth_ = new_fluid_synth(settings_);
  if (!synth_ || fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
    if (synth_) delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
    throw std::runtime_error("cannot load " + soundFont);
  }
}

ModelSynth::~ModelSynth() {
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void ModelSynth::write(float* left, float* right, std::int64_t frames) {
  if (frames > 0)
    fluid_synth_write_float(synth_, static_cast<int>(frames), left, 0, 1, right, 0, 1);
}

// The synthesizer is reused across renders. So each render sets the program again, and ends by
// releasing every note and running kQuietFrames into a discarded buffer, so the next render starts
// from silence.
std::vector<float> ModelSynth::render(const std::vector<TimedNote>& notes, std::int64_t frames) {
  fluid_synth_program_change(synth_, 0, program_);
  std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
  std::int64_t done = 0;
  for (const TimedNote& n : notes) {
    // Clamping keeps writes in order and inside the buffer. For notes at 0 and 128 with 256
    // frames, it writes 0, then 128, then 128 frames; a note at or past `frames` is sent but not
    // heard.
    const std::int64_t at = std::clamp(n.frame, done, frames);
    write(left.data() + done, right.data() + done, at - done);
    done = at;
    if (n.velocity > 0) {
      fluid_synth_noteon(synth_, 0, n.note, n.velocity);
    } else {
      fluid_synth_noteoff(synth_, 0, n.note);
    }
  }
  write(left.data() + done, right.data() + done, frames - done);
  for (const TimedNote& n : notes) fluid_synth_noteoff(synth_, 0, n.note);
  std::vector<float> quiet(kQuietFrames);
  write(quiet.data(), quiet.data(), kQuietFrames);
  std::vector<float> stereo(2 * left.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    stereo[2 * i] = left[i];
    stereo[2 * i + 1] = right[i];
  }
  return stereo;
}

StrikeLocator::StrikeLocator(ModelSynth& synth, const std::vector<float>& pcm)
    : synth_(synth), pcm_(pcm), rebuilt_(pcm.size(), 0.0f) {}

std::vector<std::int64_t> StrikeLocator::locate(
    const std::vector<Strike>& strikes, const std::function<double(double micros)>& expectedFrame) {
  std::vector<std::int64_t> onsets(strikes.size(), -1);
  double lead = 0;  // how far the last onset lay beyond its expected frame
  for (std::size_t i = 0; i < strikes.size(); ++i) {
    const double expected = expectedFrame(strikes[i].micros);
    // Example: expected 10000 with lead 300 gives llround(10300 / 64) = 161.
    const auto guess = std::llround((expected + lead) / kStep);
    // The previous strike is modelled only if it was located, since its note-on frames come from
    // previousOns_.
    const Strike* previous = i > 0 && !previousOns_.empty() ? &strikes[i - 1] : nullptr;
    onsets[i] = locateOne(previous, strikes[i], guess, previous ? kNextReach : kFirstReach);
    if (onsets[i] < 0) {
      // A miss drops the previous strike's onsets, so the next strike is searched widely and
      // without it.
      previousOns_.clear();
      continue;
    }
    lead = static_cast<double>(onsets[i]) - expected;
  }
  return onsets;
}

std::int64_t StrikeLocator::locateOne(const Strike* previous, const Strike& strike,
                                      std::int64_t guess, std::int64_t reach) {
  const auto frames = static_cast<std::int64_t>(pcm_.size() / 2);
  // Steps start at 1 because a hypothesis may put sends at step - 1. With guess 161 and reach 12,
  // steps 149 to 173 are tried over frames 9472 to 12160.
  const std::int64_t lo = std::max<std::int64_t>(1, guess - reach);
  const Window w{(lo - 1) * kStep, std::min(frames, (guess + reach + 1) * kStep + kCompareFrames)};
  // A window of one step or less, as when the guess lies past the capture's end, is not judged.
  if (w.to <= w.from + kStep) return -1;
  const auto evaluate = [&](Hypothesis h) {
    h.error = mismatch(events(previous, strike, h), w);
    return h;
  };
  Hypothesis best;
  // Ties keep the earlier step, because std::min returns its first argument unless the second is
  // smaller.
  for (std::int64_t step = lo; step <= guess + reach; ++step) {
    best = std::min(best, evaluate({step, 0}), [](auto& a, auto& b) { return a.error < b.error; });
  }
  const std::size_t sends = (previous ? previous->notes.size() : 0) + strike.notes.size();
  const std::int64_t found = best.step;
  // The sends may straddle a step boundary, with the first `early` one step earlier, so both found
  // and found + 1 are tried as the later step.
  for (std::int64_t step : {found, found + 1}) {
    for (std::size_t early = 1; early <= sends; ++early) {
      best = std::min(best, evaluate({step, early}),
                      [](auto& a, auto& b) { return a.error < b.error; });
    }
  }
  double energy = 0;
  // The error is scaled by the capture's energy over the same window; the floor keeps a silent
  // window from dividing by zero.
  for (std::int64_t n = 2 * w.from; n < 2 * w.to; ++n) energy += pcm_[n] * pcm_[n];
  const double residual = best.error / std::max(energy, 1e-30);
  // A rejected fit commits nothing, so rebuilt_ and previousOns_ stay unchanged.
  if (residual > kMatch) return -1;
  worstResidual_ = std::max(worstResidual_, residual);
  commit(previous, strike, best);
  // previousOns_ now holds this strike's note-ons. With early sends some lie a step earlier, so
  // the smallest is where the sound began.
  return *std::min_element(previousOns_.begin(), previousOns_.end());
}

std::vector<TimedNote> StrikeLocator::events(const Strike* previous, const Strike& strike,
                                             const Hypothesis& h) const {
  std::vector<TimedNote> out;
  if (previous) {
    for (std::size_t j = 0; j < previous->notes.size(); ++j) {
      // Events follow the send order, so `early` counts the previous strike's note-offs first;
      // previousOns_ is indexed like previous->notes.
      out.push_back({previousOns_[j], previous->notes[j], previous->velocity});
    }
  }
  std::size_t sent = 0;
  // Example: with three note-offs, three note-ons and h = {100, 2}, the first two note-offs fall
  // at frame 6336 and the rest at 6400.
  const auto frame = [&] { return (sent++ < h.early ? h.step - 1 : h.step) * kStep; };
  if (previous) {
    for (int note : previous->notes) out.push_back({frame(), note, 0});
  }
  for (int note : strike.notes) out.push_back({frame(), note, strike.velocity});
  return out;
}

double StrikeLocator::mismatch(const std::vector<TimedNote>& events, const Window& w) {
  // Rendering starts at the first event, so every relative frame stays a multiple of 64.
  const std::int64_t origin = events.front().frame;
  std::vector<TimedNote> relative = events;
  for (TimedNote& n : relative) n.frame -= origin;
  const std::vector<float> sound = synth_.render(relative, RoundUpToStep(w.to - origin));
  double error = 0;
  for (std::int64_t n = 2 * w.from; n < 2 * w.to; ++n) {
    // Before origin, the model is only the earlier strikes' sound in rebuilt_.
    const double model = rebuilt_[n] + (n >= 2 * origin ? sound[n - 2 * origin] : 0.0f);
    error += (pcm_[n] - model) * (pcm_[n] - model);
  }
  return error;
}

// Adds the previous strike, released as found, to the rebuilt output and keeps this one's starts.
void StrikeLocator::commit(const Strike* previous, const Strike& strike, const Hypothesis& h) {
  const std::vector<TimedNote> found = events(previous, strike, h);
  const std::size_t previousEvents = previous ? 2 * previous->notes.size() : 0;
  if (previous) {
    // The first 2 × notes events are the previous strike's note-ons and note-offs. Rendered alone,
    // with kTailFrames after its last note-off, its release is added to rebuilt_, clipped at the
    // capture's end.
    std::vector<TimedNote> alone(found.begin(), found.begin() + previousEvents);
    const std::int64_t origin = alone.front().frame;
    for (TimedNote& n : alone) n.frame -= origin;
    const auto sound = synth_.render(alone, RoundUpToStep(alone.back().frame + kTailFrames));
    const auto end = std::min(rebuilt_.size(), static_cast<std::size_t>(2 * origin) + sound.size());
    for (auto n = static_cast<std::size_t>(2 * origin); n < end; ++n) {
      rebuilt_[n] += sound[n - static_cast<std::size_t>(2 * origin)];
    }
  }
  // This strike's release is only known once the next strike's sends are found, so only its
  // note-ons are kept, in the order of strike.notes.
  previousOns_.clear();
  for (auto it = found.begin() + static_cast<std::ptrdiff_t>(previousEvents); it != found.end();
       ++it) {
    previousOns_.push_back(it->frame);
  }
}

}  // namespace bench
