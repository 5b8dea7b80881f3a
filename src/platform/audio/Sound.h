#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Object.h"
#include "platform/audio/Mp3Decoder.h"
#include "platform/audio/SoundSource.h"

namespace platform {

// A recording played through the audio output, which adds it to the synthesizer at its volume:
// an MP3 file decoded as it plays, or samples in memory. Every operation may be called from any
// thread.
class Sound final : public Object {
 public:
  // nullptr, and one line on stderr, when the file cannot be decoded.
  static std::shared_ptr<Sound> Open(const std::filesystem::path& path);
  explicit Sound(audio::Pcm pcm);
  explicit Sound(std::unique_ptr<audio::SoundSource> source);
  ~Sound() override;

  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  // 0 (silent) to 100 (as recorded); values outside are clamped.
  std::int64_t Volume() const { return volume_.load(); }
  void setVolume(std::int64_t volume);
  // Plays from the start, also when already playing. Returns at once.
  void Play();
  void Stop();
  // True from Play until the last sample has been handed to the output, or until Stop.
  bool IsPlaying() const { return handingOut_.load(std::memory_order_acquire); }

  std::int64_t frames() const { return frames_; }
  int channels() const { return channels_; }

  // Audio thread: adds the next `frames` frames into interleaved stereo output.
  void mixInto(float* stereo, int frames);

 private:
  const std::unique_ptr<audio::SoundSource> source_;
  const std::int64_t frames_;
  const int channels_;
  std::vector<std::int16_t> scratch_;  // the mixer's
  std::atomic<std::int64_t> volume_{100};
  std::atomic<bool> handingOut_{false};  // from Play until the last sample is handed out, or Stop
  std::mutex restartMutex_;              // one Play at a time
  std::mutex mutex_;                     // Play, Stop and the mixer's advance
  std::int64_t position_ = 0;            // frames handed out since Play
};

namespace audio {
// Audio thread: adds every playing Sound into interleaved stereo output.
void MixSounds(float* stereo, int frames);
// Any thread: whether some Sound is playing.
bool AnySoundPlaying();
// Called on the playing thread each time a Sound starts to play (nullptr: nothing is).
void SetSoundStartListener(std::function<void()> listener);
}  // namespace audio

}  // namespace platform
