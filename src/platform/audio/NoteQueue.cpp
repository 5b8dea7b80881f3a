#include "platform/audio/NoteQueue.h"

#include "platform/threads/Scheduler.h"

namespace platform::audio {

void NoteQueue::push(NoteEvent event) {
  std::lock_guard lock(mutex_);
  if (pending_.size() >= kLimit) return;
  // Read under the lock, so the queue stays in stamp order; a mode thread that woke late reads
  // the clock a little behind the others, and its note then goes at the last one's moment.
  const double now = Microseconds();
  const bool behind = now < lastStamp_ && lastStamp_ - now <= Scheduler::kSetBackMicros;
  event.micros = behind ? lastStamp_ : now;
  lastStamp_ = event.micros;
  pending_.push_back(event);
}

void NoteQueue::takeInto(std::vector<NoteEvent>& due) {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || pending_.empty()) return;
  due.insert(due.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

}  // namespace platform::audio
