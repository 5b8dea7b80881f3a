/*
 * Maps a Voice to the window's matching player accessor and sends one note. It throws
 * NilObjectException when the accessor returns nullptr.
 */
#include "score/Send.h"

#include "platform/Exceptions.h"

namespace score {

namespace {
std::shared_ptr<platform::DesktopNotePlayer> Fetch(PlayerSource& window, Voice voice) {
  switch (voice) {
    case Voice::Melody:
      return window.NotePlayer1();
    case Voice::Chords:
      return window.NotePlayer2();
    case Voice::Drum:
      return window.NotePlayer3();
  }
  // Only a Voice outside the three enumerators reaches this line, and Send then throws
  // NilObjectException.
  return nullptr;
}
}  // namespace

void Send(PlayerSource& window, Voice voice, std::int64_t note, std::int64_t velocity) {
  const std::shared_ptr<platform::DesktopNotePlayer> player = Fetch(window, voice);
  if (!player) throw platform::NilObjectException();
  player->PlayNote(note, velocity);
}

}  // namespace score
