/*
 * Plays the three one-shot modes. Each thread sets the players for its arrangement, plays the 25
 * bars once in shuffled order, then posts the end on its own thread object. The matching interface
 * update, for each end it receives, re-enables the mode buttons and play, disables stop and hides
 * the progress arrows.
 */
#include "modes/ModeSupport.h"

namespace window {

namespace {
// Every bar of the arrangement once, in a shuffled order.
void PlayOneShot(Window1& window, score::Arrangement arrangement) {
  platform::IntegerList bars = modes::FullBarList();
  // Only the players that the arrangement needs get an instrument.
  modes::SetInstruments(window, arrangement);
  modes::PlayShuffledPass(window, bars, arrangement);
}

// Back to idle once a pass has ended: the selector keeps its state.
void ResetAfterOneShot(Window1& window) {
  modes::SetModeButtonsEnabled(window, true);
  modes::Present(window.ChasingArrows1()).setVisible(false);
  modes::Present(window.stop()).setEnabled(false);
  modes::Present(window.play()).setEnabled(true);
}
}  // namespace

void Window1::OneShotChordsThread_Run(modes::OneShotChords&) {
  PlayOneShot(*this, score::Arrangement::Chords);
  // Present throws if the thread accessor returns null, and no end is posted then.
  modes::PostEnd(modes::Present(OneShotChordsThread()));
}

void Window1::OneShotChordsMelodyThread_Run(modes::OneShotChordsMelody&) {
  PlayOneShot(*this, score::Arrangement::ChordsMelody);
  modes::PostEnd(modes::Present(OneShotChordsMelodyThread()));
}

void Window1::OneShotChordsMelodyDrumThread_Run(modes::OneShotChordsMelodyDrum&) {
  PlayOneShot(*this, score::Arrangement::ChordsMelodyDrum);
  modes::PostEnd(modes::Present(OneShotChordsMelodyDrumThread()));
}

void Window1::OneShotChordsThread_UserInterfaceUpdate(modes::OneShotChords&,
                                                      const platform::DictionaryArray& data) {
  // Each delivered dictionary holding "stop" resets the window once.
  modes::ForEachEnd(data, [this] { ResetAfterOneShot(*this); });
}

void Window1::OneShotChordsMelodyThread_UserInterfaceUpdate(modes::OneShotChordsMelody&,
                                                            const platform::DictionaryArray& data) {
  modes::ForEachEnd(data, [this] { ResetAfterOneShot(*this); });
}

void Window1::OneShotChordsMelodyDrumThread_UserInterfaceUpdate(
    modes::OneShotChordsMelodyDrum&, const platform::DictionaryArray& data) {
  modes::ForEachEnd(data, [this] { ResetAfterOneShot(*this); });
}

}  // namespace window
