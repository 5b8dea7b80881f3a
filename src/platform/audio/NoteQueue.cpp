#include "platform/audio/NoteQueue.h"

#include <algorithm>

#include "platform/threads/Scheduler.h"

namespace platform::audio {

// The clocks are read under the lock, so stamps are handed out in the order they are read.
void NoteQueue::push(NoteEvent event) {
  std::lock_guard lock(mutex_);
  const auto& scheduler = Scheduler::instance();
  add(event, scheduler.gridNow(), scheduler.now());
}

void NoteQueue::push(NoteEvent event, double gridMicros, double plainMicros) {
  std::lock_guard lock(mutex_);
  add(event, gridMicros, plainMicros);
}

// A sender whose grid time reads behind the last stamp (a mode thread that woke a little late,
// after the main thread sent) is stamped at the last one's moment, so the queue stays in stamp
// order; only a clock that started again (a test's fresh simulated clock) goes back.
void NoteQueue::add(NoteEvent event, double gridMicros, double plainMicros) {
  if (pending_.size() >= kLimit) return;
  const bool restarted = plainMicros < lastPlain_;
  event.micros = restarted ? gridMicros : std::max(gridMicros, lastStamp_);
  lastStamp_ = event.micros;
  lastPlain_ = plainMicros;
  pending_.push_back(event);
}

void NoteQueue::takeInto(std::vector<NoteEvent>& due) {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || pending_.empty()) return;
  due.insert(due.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

}  // namespace platform::audio
