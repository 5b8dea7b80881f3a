/*
 * Plays the three original modes, each with one arrangement: bars 1 to 25 in order, looped until
 * the thread is stopped.
 */
#include "modes/Dispatch.h"
#include "modes/ModeSupport.h"

namespace window {

namespace {
// Bars 1 to 25 in order, looped until the thread is stopped.
[[noreturn]] void PlayInOrderForEver(Window1& window, score::Arrangement arrangement) {
  // The instruments are set once, before the loop.
  modes::SetInstruments(window, arrangement);
  for (;;) {
    for (int bar = 1; bar <= modes::BarCount; ++bar) modes::Play(window, bar, arrangement);
    // Yields once per full sequence, not after each bar.
    platform::BackgroundTaskYield();
  }
}
}  // namespace

void Window1::OriginalChordsThread_Run(modes::OriginalChords&) {
  PlayInOrderForEver(*this, score::Arrangement::Chords);
}

void Window1::OriginalChordsMelodyThread_Run(modes::OriginalChordsMelody&) {
  PlayInOrderForEver(*this, score::Arrangement::ChordsMelody);
}

void Window1::OriginalChordsMelodyDrumThread_Run(modes::OriginalChordsMelodyDrum&) {
  PlayInOrderForEver(*this, score::Arrangement::ChordsMelodyDrum);
}

}  // namespace window
