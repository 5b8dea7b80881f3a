#include "modes/ModeSupport.h"
#include "modes/TextRecording.h"
#include "window/Window1.h"

namespace window {

using modes::Present;
using modes::x_tessaran_18_with_text::tessaran_18_with_text;

namespace {

constexpr std::int64_t TextRecordingVolume = 30;
constexpr std::int64_t TextSegment = 0;
constexpr std::int64_t LowestNote = 1;
constexpr std::int64_t HighestNote = 127;

void ShowPlaying(Window1& window) {
  Present(window.play()).setEnabled(false);
  Present(window.stop()).setEnabled(true);
  Present(window.ChasingArrows1()).setVisible(true);
  modes::SetModeButtonsEnabled(window, false);
}

void HideControlsOfPlaying(Window1& window) {
  Present(window.ChasingArrows1()).setVisible(false);
  Present(window.stop()).setEnabled(false);
  Present(window.play()).setEnabled(true);
}

void EnableModeSelection(Window1& window) {
  modes::SetModeButtonsEnabled(window, true);
  Present(window.text_play_select()).setEnabled(Present(window.Random()).Value());
}

// The text variant: the recording plays before its thread starts. Without a recording
// nothing starts and the window goes back to idle.
void StartTextVariant(Window1& window) {
  if (!tessaran_18_with_text()) {
    HideControlsOfPlaying(window);
    EnableModeSelection(window);
    return;
  }
  tessaran_18_with_text()->setVolume(TextRecordingVolume);
  tessaran_18_with_text()->Play();
  Present(window.AllRandomThreadOrv()).Start();
}

bool Selected(const std::shared_ptr<platform::DesktopRadioButton>& button) {
  return Present(button).Value();
}

// Starts the thread of the first selected mode, in mode order.
void StartSelectedMode(Window1& w) {
  if (Selected(w.OriginalChords())) return Present(w.OriginalChordsThread()).Start();
  if (Selected(w.OriginalMelody())) return Present(w.OriginalChordsMelodyThread()).Start();
  if (Selected(w.OriginalDrums())) return Present(w.OriginalChordsMelodyDrumThread()).Start();
  if (Selected(w.OneShotChords())) return Present(w.OneShotChordsThread()).Start();
  if (Selected(w.OneShotMelody())) return Present(w.OneShotChordsMelodyThread()).Start();
  if (Selected(w.OneShotDrums())) return Present(w.OneShotChordsMelodyDrumThread()).Start();
  if (Selected(w.RandomChords())) return Present(w.RandomChordsThread()).Start();
  if (Selected(w.RandomChordsMelody())) return Present(w.RandomChordsMelodyThread()).Start();
  if (Selected(w.RandomDrums())) return Present(w.RandomChordMelodyDrumThread()).Start();
  if (Selected(w.Random()) && Present(w.text_play_select()).SelectedSegmentIndex() == TextSegment) {
    return StartTextVariant(w);
  }
  if (Selected(w.Random())) return Present(w.AllRandomThread()).Start();
  if (Selected(w.buildAndLoop())) return Present(w.BuildLoopThread()).Start();
  if (Selected(w.buildAndLoopRandom())) return Present(w.BuildLoopRandomThread()).Start();
}

// Every mode thread but the text variant's, which ends itself at its next bar boundary.
void StopModeThreads(Window1& w) {
  Present(w.OriginalChordsThread()).Stop();
  Present(w.OriginalChordsMelodyThread()).Stop();
  Present(w.OriginalChordsMelodyDrumThread()).Stop();
  Present(w.OneShotChordsThread()).Stop();
  Present(w.OneShotChordsMelodyThread()).Stop();
  Present(w.OneShotChordsMelodyDrumThread()).Stop();
  Present(w.RandomChordsThread()).Stop();
  Present(w.RandomChordsMelodyThread()).Stop();
  Present(w.RandomChordMelodyDrumThread()).Stop();
  Present(w.AllRandomThread()).Stop();
  Present(w.BuildLoopThread()).Stop();
  Present(w.BuildLoopRandomThread()).Stop();
}

// Ends every note on the chord and melody players; bass-drum notes are left alone.
void SilenceChordsAndMelody(Window1& w) {
  for (std::int64_t note = LowestNote; note <= HighestNote; ++note) {
    Present(w.NotePlayer2()).PlayNote(note, 0);
    Present(w.NotePlayer1()).PlayNote(note, 0);
    platform::BackgroundTaskYield();
  }
}

void StopTextRecording() {
  if (const std::shared_ptr<platform::Sound> recording = tessaran_18_with_text()) {
    recording->Stop();
  }
}

}  // namespace

void Window1::play_Pressed(platform::DesktopButton&) {
  ShowPlaying(*this);
  StartSelectedMode(*this);
}

// The threads are stopped before the note-offs, so none can strike a note the loop has passed.
void Window1::stop_Pressed(platform::DesktopButton&) {
  HideControlsOfPlaying(*this);
  StopModeThreads(*this);
  SilenceChordsAndMelody(*this);
  StopTextRecording();
  EnableModeSelection(*this);
}

}  // namespace window
