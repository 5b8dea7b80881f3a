#include "platform/audio/AudioEngine.h"

#include <algorithm>

#include "platform/audio/Sound.h"
#include "platform/threads/Scheduler.h"

namespace platform::audio {

AudioEngine::AudioEngine(std::optional<std::string> soundFont) : synth_(std::move(soundFont)) {
  due_.reserve(NoteQueue::kReserve);
}

AudioEngine::~AudioEngine() {
  stop();
}

void AudioEngine::start() {
  if (output_) return;
  if (!loader_.joinable() && !synth_.ready()) loader_ = std::thread([this] { loadSoundFont(); });
  output_ = std::make_unique<AudioOutput>(
      [this](float* stereo, int frames) { mix(stereo, frames); }, kBlockFrames);
}

void AudioEngine::stop() {
  output_.reset();
  if (loader_.joinable()) loader_.join();
}

std::string AudioEngine::driver() const {
  return output_ ? output_->driver() : std::string();
}

void AudioEngine::setInstrument(int channel, std::int64_t instrument) {
  queue_.push({0, NoteEvent::Kind::Instrument, channel, instrument, 0});
}

void AudioEngine::playNote(int channel, std::int64_t note, std::int64_t velocity) {
  queue_.push({0, NoteEvent::Kind::Note, channel, note, velocity});
}

void AudioEngine::mix(float* stereo, int frames) {
  clock_.beginBlock(Microseconds());
  queue_.takeInto(due_);
  for (int done = 0; done < frames; done += kChunkFrames) {
    renderChunk(stereo + done * kOutputChannels, std::min(kChunkFrames, frames - done));
  }
  MixSounds(stereo, frames);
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
    apply(due_[applied]);
  }
  synth_.render(left_.data() + rendered, right_.data() + rendered, frames - rendered);
  due_.erase(due_.begin(), due_.begin() + static_cast<std::ptrdiff_t>(applied));
  for (int i = 0; i < frames; ++i) {
    stereo[2 * i] = left_[i];
    stereo[2 * i + 1] = right_[i];
  }
  clock_.advance(frames);
}

void AudioEngine::apply(const NoteEvent& event) {
  if (event.kind == NoteEvent::Kind::Instrument) {
    synth_.setInstrument(event.channel, event.value);
    return;
  }
  const auto midi = [](std::int64_t value) { return value >= 0 && value <= 127; };
  if (!midi(event.value) || !midi(event.velocity)) return;
  const int note = static_cast<int>(event.value);
  if (event.velocity == 0) {
    synth_.noteOff(event.channel, note);
  } else {
    synth_.noteOn(event.channel, note, static_cast<int>(event.velocity));
  }
}

}  // namespace platform::audio
