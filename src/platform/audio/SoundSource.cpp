#include "platform/audio/SoundSource.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

std::int64_t PcmSource::read(std::int16_t* out, std::int64_t frames) {
  const auto count = std::min(frames, pcm_.frames() - position_);
  const auto width = static_cast<std::size_t>(pcm_.channels);
  std::copy_n(pcm_.samples.begin() + static_cast<std::ptrdiff_t>(position_ * pcm_.channels),
              static_cast<std::size_t>(count) * width, out);
  position_ += count;
  return count;
}

StreamedSource::StreamedSource(std::unique_ptr<Mp3Stream> stream)
    : stream_(std::move(stream)),
      channels_(stream_->channels()),
      frames_(stream_->frames()),
      ring_(static_cast<std::size_t>(kAheadFrames * channels_)),
      thread_([this] { decodeAhead(); }) {}

StreamedSource::~StreamedSource() {
  {
    std::lock_guard lock(ringMutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void StreamedSource::restart() {
  std::lock_guard decoder(decoderMutex_);
  stream_->rewind();
  ended_ = false;
  decoded_ = 0;
  {
    std::lock_guard lock(ringMutex_);
    head_ = 0;
    count_ = 0;
    wanted_ = true;
  }
  while (room() > kAheadFrames - kFirstFrames && decodeBlock()) {
  }
  wake_.notify_all();
}

std::int64_t StreamedSource::read(std::int16_t* out, std::int64_t frames) {
  std::size_t taken = 0;
  bool low = false;
  {
    std::lock_guard lock(ringMutex_);
    const auto width = static_cast<std::size_t>(channels_);
    taken = std::min(static_cast<std::size_t>(frames) * width, count_);
    const std::size_t first = std::min(taken, ring_.size() - head_);
    std::memcpy(out, ring_.data() + head_, first * sizeof(std::int16_t));
    std::memcpy(out + first, ring_.data(), (taken - first) * sizeof(std::int16_t));
    head_ = (head_ + taken) % ring_.size();
    count_ -= taken;
    low = wanted_ && count_ < ring_.size() / 2;
  }
  if (low) wake_.notify_one();
  return static_cast<std::int64_t>(taken) / channels_;
}

// Frames the ring can still take.
std::int64_t StreamedSource::room() {
  std::lock_guard lock(ringMutex_);
  return static_cast<std::int64_t>((ring_.size() - count_) / static_cast<std::size_t>(channels_));
}

// Decodes one block into the ring; the caller leaves it room for one. Under the decoder's lock.
// False once the recording's every frame is in.
bool StreamedSource::decodeBlock() {
  block_.clear();
  if (!ended_) {
    try {
      ended_ = !stream_->next(block_);
    } catch (const DecodeError&) {
      ended_ = true;  // decoded whole when opened, so never expected
    }
  }
  const auto width = static_cast<std::size_t>(channels_);
  // Whatever a later pass failed to decode is silence: the recording keeps its exact length.
  if (ended_ && block_.empty() && decoded_ < frames_) {
    block_.assign(
        static_cast<std::size_t>(std::min<std::int64_t>(frames_ - decoded_, 4096)) * width, 0);
  }
  if (block_.empty()) return false;
  decoded_ += static_cast<std::int64_t>(block_.size() / width);
  std::lock_guard lock(ringMutex_);
  const std::size_t size = ring_.size();
  const std::size_t tail = (head_ + count_) % size;
  const std::size_t count = std::min(block_.size(), size - count_);
  const std::size_t first = std::min(count, size - tail);
  std::memcpy(ring_.data() + tail, block_.data(), first * sizeof(std::int16_t));
  std::memcpy(ring_.data(), block_.data() + first, (count - first) * sizeof(std::int16_t));
  count_ += count;
  return true;
}

// Keeps the ring filled while the recording plays; sleeps when it is full or at the end.
void StreamedSource::decodeAhead() {
  for (;;) {
    {
      std::unique_lock lock(ringMutex_);
      wake_.wait(lock, [this] { return quit_ || (wanted_ && count_ < ring_.size() / 2); });
      if (quit_) return;
    }
    std::lock_guard decoder(decoderMutex_);
    while (room() > kFirstFrames && decodeBlock()) {
    }
    if (decoded_ >= frames_) {
      std::lock_guard lock(ringMutex_);
      wanted_ = false;
    }
  }
}

}  // namespace platform::audio
