#pragma once

#include <cstdint>

#include "platform/DesktopControl.h"

namespace platform {

// Where note players send their messages: the synthesizer, or a recorder in tests.
// Called from any thread.
class NoteSink {
 public:
  virtual ~NoteSink() = default;
  virtual void setInstrument(int channel, std::int64_t instrument) = 0;
  virtual void playNote(int channel, std::int64_t note, std::int64_t velocity) = 0;
};

// Installs the sink every note player sends to (nullptr: notes go nowhere).
void SetNoteSink(NoteSink* sink);
NoteSink* CurrentNoteSink();

// An invisible control that plays MIDI notes on its own channel. Instrument 1-128 is a General
// MIDI program counted from 1, 16385 the first drum kit. Any thread.
class DesktopNotePlayer : public DesktopControl {
 public:
  DesktopNotePlayer();
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  std::int64_t Instrument() const { return instrument_; }
  void setInstrument(std::int64_t instrument);
  // Velocity 0 ends every sounding voice of that note on this player.
  void PlayNote(std::int64_t note, std::int64_t velocity);
  int channel() const { return channel_; }

 private:
  int channel_;
  std::int64_t instrument_ = 1;
};

}  // namespace platform
