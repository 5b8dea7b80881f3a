#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Sound.h"
#include "platform/threads/Scheduler.h"

namespace platform::audio {

namespace {
// Far below a 16-bit output's least step (-120 dBFS): what the reverb's tail leaves then is not
// heard, and is all that sounds when the synthesizer starts again.
constexpr float kInaudible = 1e-6f;
// The output falls idle once it has been this quiet for this long, with no voice left.
constexpr std::int64_t kQuietFrames = kOutputRate / 10;
// The synthesizer starts notes at steps of this many frames that it counts itself.
constexpr std::int64_t kSynthStep = 64;
}  // namespace

AudioEngine::AudioEngine(std::optional<std::string> soundFont, FontFileAccess files)
    : synth_(std::move(soundFont), files) {
  due_.reserve(NoteQueue::kReserve);
}

AudioEngine::~AudioEngine() {
  stop();
}

void AudioEngine::start() {
  std::lock_guard lock(outputMutex_);
  if (output_) return;
  loader_.loadFont();
  output_ =
      std::make_unique<AudioOutput>([this](float* stereo, int frames, const BlockTiming& timing) {
        return mix(stereo, frames, timing);
      });
  SetSoundStartListener([this] { wake(); });
}

void AudioEngine::stop() {
  SetSoundStartListener(nullptr);
  {
    std::lock_guard lock(outputMutex_);
    output_.reset();
  }
}

bool AudioEngine::loadSoundFont() {
  loader_.loadFont();
  loader_.settle();
  return synth_.ready();
}

void AudioEngine::wake() {
  std::lock_guard lock(outputMutex_);
  if (output_) output_->wake();
}

std::string AudioEngine::driver() {
  std::lock_guard lock(outputMutex_);
  return output_ ? output_->driver() : std::string();
}

void AudioEngine::setInstrument(int channel, std::int64_t instrument) {
  loader_.keep(instrument);
  queue_.push({0, NoteEvent::Kind::Instrument, channel, instrument, 0});
  wake();
}

void AudioEngine::playNote(int channel, std::int64_t note, std::int64_t velocity) {
  queue_.push({0, NoteEvent::Kind::Note, channel, note, velocity});
  wake();
}

bool AudioEngine::mix(float* stereo, int frames) {
  return mix(stereo, frames, PacedTimingNow());
}

bool AudioEngine::mix(float* stereo, int frames, const BlockTiming& timing) {
  clock_.beginBlock(timing);
  takeNotes();
  if (idle_ && due_.empty() && !AnySoundPlaying()) {
    std::fill(stereo, stereo + frames * kOutputChannels, 0.0f);
    clock_.advance(frames);
    return false;
  }
  if (idle_) resumeSynth();
  for (int done = 0; done < frames; done += kChunkFrames) {
    renderChunk(stereo + done * kOutputChannels, std::min(kChunkFrames, frames - done));
  }
  MixSounds(stereo, frames);
  idle_ = fallsIdle(stereo, frames);
  if (idle_) idleSince_ = clock_.position();
  return !idle_;
}

// The synthesizer did not run while idle: it first renders (and drops) the frames that put its
// step grid back where the output's frames have it, so notes keep their places on it.
void AudioEngine::resumeSynth() {
  idle_ = false;
  quietFrames_ = 0;
  const auto skip = ((clock_.position() - idleSince_) % kSynthStep + kSynthStep) % kSynthStep;
  synth_.render(left_.data(), right_.data(), static_cast<int>(skip));
}

bool AudioEngine::fallsIdle(const float* stereo, int frames) {
  if (!due_.empty() || synth_.activeVoices() > 0 || AnySoundPlaying()) {
    quietFrames_ = 0;
    return false;
  }
  const auto loud = [](float sample) { return std::abs(sample) >= kInaudible; };
  if (std::any_of(stereo, stereo + frames * kOutputChannels, loud)) {
    quietFrames_ = 0;
    return false;
  }
  quietFrames_ += frames;
  return quietFrames_ >= kQuietFrames;
}

// A note's lateness is judged once, as it is taken from the queue: what delays it after that
// is none of its sender's doing.
void AudioEngine::takeNotes() {
  const auto taken = static_cast<std::ptrdiff_t>(due_.size());
  queue_.takeInto(due_);
  double late = 0;
  for (auto event = due_.begin() + taken; event != due_.end(); ++event) {
    if (event->kind == NoteEvent::Kind::Note) {
      late = std::max(late, clock_.senderLatenessMicros(event->micros));
    }
  }
  if (late > 0) clock_.lengthen(late);
}

// Renders up to each due event's frame, applies it there, and renders on.
void AudioEngine::renderChunk(float* stereo, int frames) {
  int rendered = 0;
  std::size_t applied = 0;
  for (; applied < due_.size(); ++applied) {
    const auto offset = clock_.frameFor(due_[applied].micros) - clock_.position();
    if (offset >= frames) break;
    if (offset > rendered) {
      synth_.render(left_.data() + rendered, right_.data() + rendered,
                    static_cast<int>(offset) - rendered);
      rendered = static_cast<int>(offset);
    }
    if (!apply(due_[applied])) break;  // it and the events after it wait for a later chunk
  }
  synth_.render(left_.data() + rendered, right_.data() + rendered, frames - rendered);
  due_.erase(due_.begin(), due_.begin() + static_cast<std::ptrdiff_t>(applied));
  for (int i = 0; i < frames; ++i) {
    stereo[2 * i] = left_[i];
    stereo[2 * i + 1] = right_[i];
  }
  clock_.advance(frames);
}

// False when the synthesizer cannot take the event now: a load runs, or the instrument's samples
// are not in yet.
bool AudioEngine::apply(const NoteEvent& event) {
  if (event.kind == NoteEvent::Kind::Instrument) {
    return synth_.setInstrument(event.channel, event.value);
  }
  const auto midi = [](std::int64_t value) { return value >= 0 && value <= 127; };
  if (!midi(event.value) || !midi(event.velocity)) return true;
  const int note = static_cast<int>(event.value);
  if (event.velocity == 0) return synth_.noteOff(event.channel, note);
  return synth_.noteOn(event.channel, note, static_cast<int>(event.velocity));
}

}  // namespace platform::audio
