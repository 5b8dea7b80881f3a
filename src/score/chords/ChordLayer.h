#pragma once

#include <array>
#include <cstdint>

#include "score/Score.h"

namespace score::chords {

inline constexpr int StrikesPerBar = 8;

// The velocity of strikes 1 to 8, the same in every bar and arrangement.
inline constexpr std::array<std::int64_t, StrikesPerBar> StrikeVelocities{100, 80, 60, 40,
                                                                          40,  50, 70, 90};

// Strike `strike` (1-8): the triad's three note-ons on the chord player, lowest first.
void StrikeOn(PlayerSource& window, const ScoreBar& row, int strike);
// Ends a strike: the triad's three note-offs, in the same order.
void StrikeOff(PlayerSource& window, const ScoreBar& row);

// The Chords arrangement: eight strikes, each held for one slot.
void PlayBar(PlayerSource& window, const ScoreBar& row);

}  // namespace score::chords
