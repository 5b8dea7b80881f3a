/*
 * Plays the two build-and-loop modes. Each sets all three instruments up front, then plays a
 * chords pass and a melody pass before looping with drums without end. BuildLoop plays bars 1 to
 * 25 in order. BuildLoopRandom plays each pass once through a shuffled list and then draws bars at
 * random.
 */
#include "modes/Dispatch.h"
#include "modes/ModeSupport.h"

namespace window {

using score::Arrangement;

namespace {
void PlayInOrderOnce(Window1& window, Arrangement arrangement) {
  for (int bar = 1; bar <= modes::BarCount; ++bar) modes::Play(window, bar, arrangement);
}
}  // namespace

void Window1::BuildLoopThread_Run(modes::BuildLoop&) {
  modes::SetInstruments(*this, Arrangement::ChordsMelodyDrum);
  PlayInOrderOnce(*this, Arrangement::Chords);
  PlayInOrderOnce(*this, Arrangement::ChordsMelody);
  for (;;) {
    PlayInOrderOnce(*this, Arrangement::ChordsMelodyDrum);
    platform::BackgroundTaskYield();
  }
}

void Window1::BuildLoopRandomThread_Run(modes::BuildLoopRandom&) {
  // Two lists are needed because each shuffled pass empties the one it is given.
  platform::IntegerList chordBars = modes::FullBarList();
  platform::IntegerList melodyBars = modes::FullBarList();
  modes::SetInstruments(*this, Arrangement::ChordsMelodyDrum);
  modes::PlayShuffledPass(*this, chordBars, Arrangement::Chords);
  modes::PlayShuffledPass(*this, melodyBars, Arrangement::ChordsMelody);
  for (;;) {
    const std::int64_t bar = modes::DrawBar(*this, modes::BarCount);
    modes::Play(*this, modes::WithoutDefault(bar, Arrangement::ChordsMelodyDrum));
    platform::BackgroundTaskYield();
  }
}

}  // namespace window
