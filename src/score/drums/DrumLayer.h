#pragma once

#include <cstdint>

#include "score/Score.h"

namespace score::drums {

inline constexpr std::int64_t HitNote = 36;
inline constexpr std::int64_t HitVelocity = 60;

// The bass drum on slots 1, 3, 5 and 7; its notes are never ended.
void HitOnOddSlots(PlayerSource& window, int slot);

// The ChordsMelodyDrum arrangement: the ChordsMelody bar with the drum hits added.
void PlayBar(PlayerSource& window, const ScoreBar& row);

}  // namespace score::drums
