#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/Mp3Decoder.h"

namespace platform::audio {

// Where a Sound's samples come from, frame after frame from the first.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual int channels() const = 0;
  virtual std::int64_t frames() const = 0;
  // Any thread, while nothing reads: the next read starts from the first frame.
  virtual void restart() = 0;
  // The audio thread: copies up to `frames` next frames to `out`; returns how many. Never waits
  // for a decoder.
  virtual std::int64_t read(std::int16_t* out, std::int64_t frames) = 0;
};

// Samples held in memory.
class PcmSource final : public SoundSource {
 public:
  explicit PcmSource(Pcm pcm) : pcm_(std::move(pcm)) {}
  int channels() const override { return pcm_.channels; }
  std::int64_t frames() const override { return pcm_.frames(); }
  void restart() override { position_ = 0; }
  std::int64_t read(std::int16_t* out, std::int64_t frames) override;

 private:
  const Pcm pcm_;
  std::int64_t position_ = 0;
};

// An MP3 recording decoded as it plays: a thread of its own keeps a few seconds decoded ahead,
// so the audio thread only copies samples.
class StreamedSource final : public SoundSource {
 public:
  explicit StreamedSource(std::unique_ptr<Mp3Stream> stream);
  ~StreamedSource() override;
  int channels() const override { return channels_; }
  std::int64_t frames() const override { return frames_; }
  // Decodes the first blocks before it returns, so the recording starts at once.
  void restart() override;
  std::int64_t read(std::int16_t* out, std::int64_t frames) override;

  // Frames decoded ahead at most, and the first frames decoded by restart.
  static constexpr std::int64_t kAheadFrames = 2 * 44100;
  static constexpr std::int64_t kFirstFrames = 44100 / 2;

 private:
  void decodeAhead();
  bool decodeBlock();
  std::int64_t room();

  const std::unique_ptr<Mp3Stream> stream_;
  const int channels_;
  const std::int64_t frames_;

  std::mutex decoderMutex_;  // the decoder: restart and the decoding thread
  std::vector<std::int16_t> block_;
  bool ended_ = false;        // the decoder's pass is over
  std::int64_t decoded_ = 0;  // frames put in the ring since the restart

  std::mutex ringMutex_;  // held only to copy samples in and out
  std::condition_variable wake_;
  std::vector<std::int16_t> ring_;
  std::size_t head_ = 0;   // the next sample to read
  std::size_t count_ = 0;  // samples decoded and not yet read
  bool wanted_ = false;    // from a restart until the decoder reached the end
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace platform::audio
