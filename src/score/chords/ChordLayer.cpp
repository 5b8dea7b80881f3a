/*
 * Plays a Chords bar: the triad goes on at the strike's velocity, a slot is waited out, and the
 * triad goes off before the next strike.
 */
#include "score/chords/ChordLayer.h"

#include "score/Send.h"

namespace score::chords {

void StrikeOn(PlayerSource& window, const ScoreBar& row, int strike) {
  // at() throws std::out_of_range for a strike outside 1-8. For example, strike 4 reads index 3,
  // which gives velocity 40.
  const std::int64_t velocity = StrikeVelocities.at(static_cast<std::size_t>(strike - 1));
  for (std::int64_t note : row.triad) Send(window, Voice::Chords, note, velocity);
}

void StrikeOff(PlayerSource& window, const ScoreBar& row) {
  for (std::int64_t note : row.triad) Send(window, Voice::Chords, note, 0);
}

void PlayBar(PlayerSource& window, const ScoreBar& row) {
  for (int strike = 1; strike <= StrikesPerBar; ++strike) {
    if (strike > 1) StrikeOff(window, row);
    StrikeOn(window, row, strike);
    WaitMicroseconds(SlotMicroseconds);
  }
  // The last strike's note-offs come after its wait, so the bar ends exactly one slot after strike
  // 8.
  StrikeOff(window, row);
}

}  // namespace score::chords
