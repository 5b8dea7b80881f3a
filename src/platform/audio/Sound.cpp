#include "platform/audio/Sound.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace platform {

namespace {
// The mixer's scratch space is allocated ahead for blocks up to this long.
constexpr std::int64_t kMixFrames = 8192;

// Every live Sound, so the output can mix the playing ones.
class SoundRegistry {
 public:
  // Never destroyed: a Sound held in a static may outlive every other static.
  static SoundRegistry& instance() {
    static auto* registry = new SoundRegistry;
    return *registry;
  }
  void add(Sound* sound) {
    std::lock_guard lock(mutex_);
    sounds_.push_back(sound);
  }
  void remove(Sound* sound) {
    std::lock_guard lock(mutex_);
    sounds_.erase(std::remove(sounds_.begin(), sounds_.end(), sound), sounds_.end());
  }
  void setListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
  }
  // Outside the lock: the listener may wait for the output, which mixes under it.
  void started() {
    std::function<void()> listener;
    {
      std::lock_guard lock(mutex_);
      listener = listener_;
    }
    if (listener) listener();
  }
  bool anyPlaying() {
    std::lock_guard lock(mutex_);
    return std::any_of(sounds_.begin(), sounds_.end(), [](Sound* s) { return s->IsPlaying(); });
  }
  void mix(float* stereo, int frames) {
    std::lock_guard lock(mutex_);
    for (Sound* sound : sounds_) {
      if (sound->IsPlaying()) sound->mixInto(stereo, frames);
    }
  }

 private:
  std::mutex mutex_;  // held while mixing, so a Sound is never destroyed mid-block
  std::vector<Sound*> sounds_;
  std::function<void()> listener_;
};
}  // namespace

std::shared_ptr<Sound> Sound::Open(const std::filesystem::path& path) {
  try {
    return std::make_shared<Sound>(
        std::make_unique<audio::StreamedSource>(std::make_unique<audio::Mp3Stream>(path)));
  } catch (const std::exception& e) {
    std::cerr << "tessaran-18: cannot open the sound " << path << ": " << e.what() << '\n';
    return nullptr;
  }
}

Sound::Sound(audio::Pcm pcm) : Sound(std::make_unique<audio::PcmSource>(std::move(pcm))) {}

Sound::Sound(std::unique_ptr<audio::SoundSource> source)
    : source_(std::move(source)), frames_(source_->frames()), channels_(source_->channels()) {
  scratch_.reserve(static_cast<std::size_t>(kMixFrames * channels_));
  SoundRegistry::instance().add(this);
}

Sound::~Sound() {
  SoundRegistry::instance().remove(this);
}

const ClassInfo& Sound::Class() {
  static const ClassInfo info("Sound", &Object::Class(), {});
  return info;
}

void Sound::setVolume(std::int64_t volume) {
  volume_ = std::clamp<std::int64_t>(volume, 0, 100);
}

// The source starts again while the mixer leaves it alone, and outside the mixer's lock: a
// decoder's first blocks never hold up the output.
void Sound::Play() {
  Stop();
  std::lock_guard restart(restartMutex_);
  source_->restart();
  {
    std::lock_guard lock(mutex_);
    position_ = 0;
    handingOut_.store(frames() > 0, std::memory_order_release);
  }
  SoundRegistry::instance().started();
}

void Sound::Stop() {
  std::lock_guard lock(mutex_);
  handingOut_.store(false, std::memory_order_release);
}

void Sound::mixInto(float* stereo, int frames) {
  std::lock_guard lock(mutex_);
  if (!handingOut_.load(std::memory_order_relaxed)) return;
  const auto wanted = std::min<std::int64_t>(frames, frames_ - position_);
  scratch_.resize(static_cast<std::size_t>(wanted * channels_));
  const std::int64_t count = source_->read(scratch_.data(), wanted);
  const float gain = static_cast<float>(volume_.load()) / 100.0f / 32768.0f;
  for (std::int64_t i = 0; i < count; ++i) {
    const float left = scratch_[static_cast<std::size_t>(i * channels_)];
    const float right = scratch_[static_cast<std::size_t>(i * channels_ + channels_ - 1)];
    stereo[2 * i] += left * gain;
    stereo[2 * i + 1] += right * gain;
  }
  position_ += count;
  if (position_ >= frames_) handingOut_.store(false, std::memory_order_release);
}

namespace audio {
void MixSounds(float* stereo, int frames) {
  SoundRegistry::instance().mix(stereo, frames);
}
bool AnySoundPlaying() {
  return SoundRegistry::instance().anyPlaying();
}
void SetSoundStartListener(std::function<void()> listener) {
  SoundRegistry::instance().setListener(std::move(listener));
}
}  // namespace audio

}  // namespace platform
