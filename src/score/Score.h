#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/DesktopNotePlayer.h"

namespace score {

// The three ways every bar can be played, by position; each adds a layer to the one before.
enum class Arrangement { Chords = 1, ChordsMelody = 2, ChordsMelodyDrum = 3 };

// One bar of the piece: its triad (lowest first) and the pitches its melody draws from.
struct ScoreBar {
  int bar;
  std::array<std::int64_t, 3> triad;
  std::array<std::int64_t, 3> melody;
};

// The 25 bars, bar 1 at index 0. Constant; any thread.
const std::array<ScoreBar, 25>& ScoreBars();

inline constexpr double SlotMicroseconds = 500000.0;
inline constexpr double StepMicroseconds = 125000.0;

// Returns at the first clock reading at least `duration` after its own start reading, yielding
// on every pass before that. Lateness is never made up.
void WaitMicroseconds(double duration);

// What a bar needs of its window: the note players, looked up afresh before every send.
// An accessor may return nullptr; the bar then raises platform::NilObjectException.
class PlayerSource {
 public:
  virtual ~PlayerSource() = default;
  virtual std::shared_ptr<platform::DesktopNotePlayer> NotePlayer1() = 0;  // melody
  virtual std::shared_ptr<platform::DesktopNotePlayer> NotePlayer2() = 0;  // chords
  virtual std::shared_ptr<platform::DesktopNotePlayer> NotePlayer3() = 0;  // bass drum
};

// Plays one whole bar (1-25) on the calling mode thread and returns when it has ended. Any
// exception, a stopped thread's included, leaves at once with nothing more sent.
void PlayBar(PlayerSource& window, int bar, Arrangement arrangement);

// The 75 playable bars, numbered 3 x (bar - 1) + the arrangement's position.
struct PlayableBar {
  int bar;
  Arrangement arrangement;
};
PlayableBar FromPlayableNumber(int n);
int PlayableNumber(int bar, Arrangement arrangement);

}  // namespace score

// The 75 bar methods of Window1 in their member order: X(barNumber, ArrangementSuffix).
// clang-format off
#define TESSARAN_BAR_METHODS(X)                                                                 \
  X(1, ChordsMelodyDrum)                                                                        \
  X(2, ChordsMelody) X(3, ChordsMelody) X(4, ChordsMelody) X(5, ChordsMelody)                   \
  X(6, ChordsMelody) X(7, ChordsMelody) X(8, ChordsMelody) X(9, ChordsMelody)                   \
  X(10, ChordsMelody)                                                                           \
  X(1, ChordsMelody)                                                                            \
  X(1, Chords)                                                                                  \
  X(2, ChordsMelodyDrum) X(2, Chords) X(3, ChordsMelodyDrum) X(3, Chords)                       \
  X(4, ChordsMelodyDrum) X(4, Chords) X(5, ChordsMelodyDrum) X(5, Chords)                       \
  X(6, ChordsMelodyDrum) X(6, Chords) X(7, ChordsMelodyDrum) X(7, Chords)                       \
  X(8, ChordsMelodyDrum) X(8, Chords) X(9, ChordsMelodyDrum) X(9, Chords)                       \
  X(10, ChordsMelodyDrum) X(10, Chords)                                                         \
  X(11, Chords) X(11, ChordsMelody) X(11, ChordsMelodyDrum)                                     \
  X(12, ChordsMelodyDrum) X(12, ChordsMelody) X(12, Chords)                                     \
  X(13, Chords) X(13, ChordsMelody) X(13, ChordsMelodyDrum)                                     \
  X(14, ChordsMelodyDrum) X(14, ChordsMelody) X(14, Chords)                                     \
  X(15, Chords) X(15, ChordsMelodyDrum) X(15, ChordsMelody)                                     \
  X(16, Chords) X(16, ChordsMelodyDrum) X(16, ChordsMelody)                                     \
  X(17, Chords) X(17, ChordsMelodyDrum) X(17, ChordsMelody)                                     \
  X(18, Chords) X(18, ChordsMelodyDrum) X(18, ChordsMelody)                                     \
  X(19, ChordsMelodyDrum) X(19, ChordsMelody) X(19, Chords)                                     \
  X(20, Chords) X(20, ChordsMelodyDrum) X(20, ChordsMelody)                                     \
  X(21, Chords) X(21, ChordsMelodyDrum) X(21, ChordsMelody)                                     \
  X(22, ChordsMelodyDrum) X(22, ChordsMelody) X(22, Chords)                                     \
  X(23, Chords) X(23, ChordsMelodyDrum) X(23, ChordsMelody)                                     \
  X(24, Chords) X(24, ChordsMelodyDrum) X(24, ChordsMelody)                                     \
  X(25, Chords) X(25, ChordsMelodyDrum) X(25, ChordsMelody)
// clang-format on
