#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::audio {

// A note player's message, stamped with its sender's grid time when it was sent.
struct NoteEvent {
  enum class Kind : std::uint8_t { Instrument, Note };
  double micros = 0;
  Kind kind = Kind::Note;
  int channel = 0;
  std::int64_t value = 0;     // instrument, or note number
  std::int64_t velocity = 0;  // notes only; 0 ends the note
};

// Carries note messages from any thread to the audio thread, in the order of their stamps.
class NoteQueue {
 public:
  NoteQueue() { pending_.reserve(kReserve); }

  // Any thread: stamps the event with the sender's grid time and queues it.
  void push(NoteEvent event);
  // The same with the two clock readings given: the sender's grid time and the plain clock.
  void push(NoteEvent event, double gridMicros, double plainMicros);
  // Audio thread: appends the queued events to `due`; never waits for a sender.
  void takeInto(std::vector<NoteEvent>& due);

  static constexpr std::size_t kReserve = 4096;
  static constexpr std::size_t kLimit = 1 << 16;  // beyond this, with no output running, drop

 private:
  void add(NoteEvent event, double gridMicros, double plainMicros);  // under the lock

  std::mutex mutex_;
  std::vector<NoteEvent> pending_;
  double lastStamp_ = 0;
  double lastPlain_ = 0;
};

}  // namespace platform::audio
