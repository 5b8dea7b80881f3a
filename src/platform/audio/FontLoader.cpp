/*
 * Runs one worker thread, started by the first loadFont, that loads the font once and then each
 * asked-for instrument, oldest first. Every flag and the queue sit under mutex_, which is released
 * only around the slow Synth call. Every change notifies changed_, so both the worker and settle
 * check their conditions again.
 */
#include "platform/audio/FontLoader.h"

#include <algorithm>

namespace platform::audio {

FontLoader::~FontLoader() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot miss it between its check and its wait; a load
    // already running finishes before the join returns.
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FontLoader::loadFont() {
  std::lock_guard lock(mutex_);
  if (fontAsked_) return;
  fontAsked_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  changed_.notify_all();
}

void FontLoader::keep(std::int64_t instrument) {
  // Checked without the lock: unknown or already settled instruments are never queued, and a
  // queued duplicate is dropped just below.
  if (!Synth::known(instrument) || synth_.settled(instrument)) return;
  std::lock_guard lock(mutex_);
  if (std::find(asked_.begin(), asked_.end(), instrument) != asked_.end()) return;
  asked_.push_back(instrument);
  changed_.notify_all();
}

void FontLoader::settle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_ && !hasWork(); });
}

// With mutex_ held.
bool FontLoader::hasWork() const {
  // Instruments count as work only after the font was tried and the synth reports ready, so if the
  // font fails to load, queued instruments never hold settle up.
  return fontAsked_ && (!fontTried_ || (synth_.ready() && !asked_.empty()));
}

void FontLoader::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || hasWork(); });
    if (stopping_) return;
    busy_ = true;
    if (!fontTried_) {
      lock.unlock();
      synth_.loadSoundFont();
      lock.lock();
      fontTried_ = true;
    } else {
      const std::int64_t instrument = asked_.front();
      lock.unlock();
      synth_.keep(instrument);
      lock.lock();
      // Erased only after Synth::keep returns, so a keep for the same instrument during the load
      // finds it still queued and adds nothing.
      asked_.erase(asked_.begin());
    }
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace platform::audio
