/*
 * Routes each note player's instrument changes and notes to one process-wide sink, and gives every
 * player a channel when it is constructed; with no sink installed, the player still records its
 * instrument but nothing is sent.
 */
#include "platform/DesktopNotePlayer.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<NoteSink*> currentSink{nullptr};

// Round-robin over 15 slots mapped around channel 9: the tenth player (count 9) gets channel 10,
// and the sixteenth wraps to channel 0, sharing it with the first.
int allocateChannel() {
  static std::atomic<int> next{0};
  int channel = next.fetch_add(1) % 15;
  return channel >= 9 ? channel + 1 : channel;  // channel 9 is left to the default drum kit
}
}  // namespace

void SetNoteSink(NoteSink* sink) {
  currentSink = sink;
}
NoteSink* CurrentNoteSink() {
  return currentSink;
}

DesktopNotePlayer::DesktopNotePlayer() : channel_(allocateChannel()) {}

const ClassInfo& DesktopNotePlayer::Class() {
  static const ClassInfo info(
      "DesktopNotePlayer", &DesktopControl::Class(),
      {Property<DesktopNotePlayer, std::int64_t>(
          "Instrument", PropertyType::Integer,
          [](DesktopNotePlayer& p, std::int64_t v) { p.setInstrument(v); })});
  return info;
}

void DesktopNotePlayer::setInstrument(std::int64_t instrument) {
  instrument_ = instrument;
  if (NoteSink* sink = currentSink.load()) sink->setInstrument(channel_, instrument);
}

void DesktopNotePlayer::PlayNote(std::int64_t note, std::int64_t velocity) {
  if (NoteSink* sink = currentSink.load()) sink->playNote(channel_, note, velocity);
}

}  // namespace platform
