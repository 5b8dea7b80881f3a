#include "platform/audio/Sound.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace platform {

namespace {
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
};
}  // namespace

std::shared_ptr<Sound> Sound::Open(const std::filesystem::path& path) {
  try {
    return std::make_shared<Sound>(audio::DecodeMp3(path));
  } catch (const std::exception& e) {
    std::cerr << "tessaran-18: cannot open the sound " << path << ": " << e.what() << '\n';
    return nullptr;
  }
}

Sound::Sound(audio::Pcm pcm) : pcm_(std::move(pcm)) {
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

void Sound::Play() {
  std::lock_guard lock(mutex_);
  position_ = 0;
  playing_.store(frames() > 0, std::memory_order_release);
}

void Sound::Stop() {
  std::lock_guard lock(mutex_);
  playing_.store(false, std::memory_order_release);
}

void Sound::mixInto(float* stereo, int frames) {
  std::lock_guard lock(mutex_);
  if (!playing_.load(std::memory_order_relaxed)) return;
  const auto count = std::min<std::int64_t>(frames, pcm_.frames() - position_);
  const float gain = static_cast<float>(volume_.load()) / 100.0f / 32768.0f;
  const std::int16_t* source = pcm_.samples.data() + position_ * pcm_.channels;
  for (std::int64_t i = 0; i < count; ++i) {
    const float left = source[i * pcm_.channels];
    const float right = source[i * pcm_.channels + pcm_.channels - 1];
    stereo[2 * i] += left * gain;
    stereo[2 * i + 1] += right * gain;
  }
  position_ += count;
  if (position_ >= pcm_.frames()) playing_.store(false, std::memory_order_release);
}

namespace audio {
void MixSounds(float* stereo, int frames) {
  SoundRegistry::instance().mix(stereo, frames);
}
bool AnySoundPlaying() {
  return SoundRegistry::instance().anyPlaying();
}
}  // namespace audio

}  // namespace platform
