/*
 * Checks the bar number, takes its row from ScoreBars() and hands the row to the layer for the
 * chosen arrangement. For example, bar 25 reads index 24. An out-of-range bar throws before
 * anything is sent.
 */
#include <stdexcept>
#include <string>

#include "score/Score.h"
#include "score/chords/ChordLayer.h"
#include "score/drums/DrumLayer.h"
#include "score/melody/MelodyLayer.h"

namespace score {

void PlayBar(PlayerSource& window, int bar, Arrangement arrangement) {
  if (bar < 1 || bar > 25) throw std::out_of_range("no bar " + std::to_string(bar));
  const ScoreBar& row = ScoreBars()[static_cast<std::size_t>(bar - 1)];
  switch (arrangement) {
    case Arrangement::Chords:
      return chords::PlayBar(window, row);
    case Arrangement::ChordsMelody:
      return melody::PlayBar(window, row);
    case Arrangement::ChordsMelodyDrum:
      return drums::PlayBar(window, row);
  }
  // Reached only for an Arrangement value outside the three named ones, such as one cast from 0.
  throw std::invalid_argument("no arrangement " + std::to_string(static_cast<int>(arrangement)));
}

}  // namespace score
