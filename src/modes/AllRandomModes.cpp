/*
 * Plays the all-random mode: every bar is drawn from 75 numbers, each naming a bar and its
 * arrangement, with all three players set once. One variant loops until the thread is stopped. The
 * other plays only while the text recording plays, then posts the end and stops its own thread,
 * and its interface update puts the window back to idle.
 */
#include "modes/Dispatch.h"
#include "modes/ModeSupport.h"
#include "modes/TextRecording.h"

namespace window {

using score::Arrangement;

namespace {
// One bar drawn among all 75.
void PlayRandomPlayableBar(Window1& window) {
  const std::int64_t v = modes::DrawBar(window, modes::PlayableBarCount);
  modes::Play(window, modes::OverAll75(v));
}

bool TextRecordingPlays() {
  const std::shared_ptr<platform::Sound> recording =
      modes::x_tessaran_18_with_text::tessaran_18_with_text();
  // A recording that could not be loaded counts as not playing, so the loop then ends at once.
  return recording && recording->IsPlaying();
}
}  // namespace

void Window1::AllRandomThread_Run(modes::AllRandom&) {
  modes::SetInstruments(*this, Arrangement::ChordsMelodyDrum);
  for (;;) {
    PlayRandomPlayableBar(*this);
    platform::BackgroundTaskYield();
  }
}

void Window1::AllRandomThreadOrv_Run(modes::AllRandom&) {
  modes::SetInstruments(*this, Arrangement::ChordsMelodyDrum);
  while (TextRecordingPlays()) {
    PlayRandomPlayableBar(*this);
    platform::BackgroundTaskYield();
  }
  modes::PostEnd(modes::Present(AllRandomThreadOrv()));
  modes::Present(AllRandomThreadOrv()).Stop();
}

void Window1::AllRandomThreadOrv_UserInterfaceUpdate(modes::AllRandom&,
                                                     const platform::DictionaryArray& data) {
  modes::ForEachEnd(data, [this] {
    modes::SetModeButtonsEnabled(*this, true);
    modes::Present(text_play_select()).setEnabled(true);
    modes::Present(ChasingArrows1()).setVisible(false);
  });
}

}  // namespace window
