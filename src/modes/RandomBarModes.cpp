#include "modes/Dispatch.h"
#include "modes/ModeSupport.h"

namespace window {

namespace {
// Bars of one arrangement drawn at random, one after another, until the thread is stopped.
[[noreturn]] void PlayRandomBarsForEver(Window1& window, score::Arrangement arrangement) {
  modes::SetInstruments(window, arrangement);
  for (;;) {
    const std::int64_t bar = modes::DrawBar(window, modes::BarCount);
    modes::Play(window, modes::WithoutDefault(bar, arrangement));
    platform::BackgroundTaskYield();
  }
}
}  // namespace

void Window1::RandomChordsThread_Run(modes::RandomChords&) {
  PlayRandomBarsForEver(*this, score::Arrangement::Chords);
}

void Window1::RandomChordsMelodyThread_Run(modes::RandomChordsMelody&) {
  PlayRandomBarsForEver(*this, score::Arrangement::ChordsMelody);
}

void Window1::RandomChordMelodyDrumThread_Run(modes::RandomChordsMelodyDrum&) {
  PlayRandomBarsForEver(*this, score::Arrangement::ChordsMelodyDrum);
}

}  // namespace window
