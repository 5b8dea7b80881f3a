#pragma once

#include <cstdint>

#include "score/Score.h"

namespace score::melody {

inline constexpr int StepsPerSlot = 4;
inline constexpr std::int64_t NoteVelocity = 70;
// The end-of-bar release covers every melody pitch of the piece.
inline constexpr std::int64_t ReleaseLowest = 36;
inline constexpr std::int64_t ReleaseHighest = 83;

// A gate draw from 1 to 16 lets the step's note through for 6 and 7 only.
constexpr bool GateOpens(std::int64_t gate) {
  return 5 < gate && gate < 8;
}

// What a richer arrangement adds right after a slot's chord note-ons, before the step's gate.
using AfterStrike = void (*)(PlayerSource& window, int slot);

// The ChordsMelody arrangement: the chord layer on 32 steps with a randomly gated melody, then
// the release of notes 36-83 and the last strike's note-offs. `afterStrike` builds richer ones.
void PlayBar(PlayerSource& window, const ScoreBar& row, AfterStrike afterStrike = nullptr);

}  // namespace score::melody
