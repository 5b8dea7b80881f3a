#pragma once

#include <cstdint>

#include "score/Score.h"

namespace score {

// The window's three note players, by the accessor that reaches each.
enum class Voice { Melody, Chords, Drum };

// One note message: fetches the player afresh, refuses a missing one, sends, lets go of it.
void Send(PlayerSource& window, Voice voice, std::int64_t note, std::int64_t velocity);

}  // namespace score
