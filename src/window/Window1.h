/*
 * Declares the player window, which is both a desktop window and a score::PlayerSource, so score
 * code reaches the three note players through the overriding NotePlayer accessors. Controls and
 * mode threads are not fields: each accessor returns the object registered under its own name, and
 * handlers reach one another only through those accessors. The platform drives construction
 * through Layout and CreateControls. The bar methods are generated from one bar list that also
 * builds the barMethod table, so the declarations, definitions and table cannot drift apart.
 */
#pragma once

#include <memory>

#include "modes/ThreadClasses.h"
#include "platform/DesktopNotePlayer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DesktopProgressWheel.h"
#include "platform/ui/DesktopSegmentedButton.h"
#include "platform/ui/DesktopWindow.h"
#include "score/Score.h"

namespace window {

// The player window: owns every control, note player and mode thread, and holds every
// handler and bar method of the program.
class Window1 : public platform::DesktopWindow, public score::PlayerSource {
 public:
  static const platform::ClassInfo& Class();
  // Returns the same static description as Class, so every instance reports exactly the object
  // FindOpenWindow searches for.
  const platform::ClassInfo& classInfo() const override { return Class(); }

  // Construction, raised by the platform while it builds the window.
  void Layout() override;
  void CreateControls() override;
  void CreateControls0();
  void CreateControls1();

  // Accessors: each looks its object up by name on every call.
  std::shared_ptr<platform::DesktopButton> play();
  std::shared_ptr<platform::DesktopLabel> instrument();
  std::shared_ptr<platform::DesktopLabel> StaticText1();
  std::shared_ptr<platform::DesktopLabel> StaticText2();
  // Overrides PlayerSource; the stop handler sends note-offs for notes 1 to 127 through
  // NotePlayer1 and NotePlayer2 but never through NotePlayer3.
  std::shared_ptr<platform::DesktopNotePlayer> NotePlayer2() override;
  std::shared_ptr<platform::DesktopButton> stop();
  std::shared_ptr<platform::DesktopProgressWheel> ChasingArrows1();
  std::shared_ptr<platform::DesktopNotePlayer> NotePlayer1() override;
  std::shared_ptr<platform::DesktopNotePlayer> NotePlayer3() override;
  std::shared_ptr<platform::DesktopRadioButton> OriginalChords();
  std::shared_ptr<platform::DesktopRadioButton> OriginalMelody();
  std::shared_ptr<platform::DesktopRadioButton> OriginalDrums();
  std::shared_ptr<platform::DesktopRadioButton> OneShotChords();
  std::shared_ptr<platform::DesktopRadioButton> OneShotMelody();
  std::shared_ptr<platform::DesktopRadioButton> OneShotDrums();
  std::shared_ptr<platform::DesktopRadioButton> RandomChords();
  std::shared_ptr<platform::DesktopRadioButton> RandomChordsMelody();
  std::shared_ptr<platform::DesktopRadioButton> RandomDrums();
  std::shared_ptr<platform::DesktopRadioButton> Random();
  // Name lookups also work from a worker thread; the tests show that changing a control there
  // throws ThreadAccessingUIException.
  std::shared_ptr<modes::OriginalChords> OriginalChordsThread();
  std::shared_ptr<modes::OriginalChordsMelody> OriginalChordsMelodyThread();
  std::shared_ptr<modes::OriginalChordsMelodyDrum> OriginalChordsMelodyDrumThread();
  std::shared_ptr<modes::OneShotChords> OneShotChordsThread();
  std::shared_ptr<modes::OneShotChordsMelody> OneShotChordsMelodyThread();
  std::shared_ptr<modes::OneShotChordsMelodyDrum> OneShotChordsMelodyDrumThread();
  std::shared_ptr<modes::RandomChords> RandomChordsThread();
  std::shared_ptr<modes::RandomChordsMelody> RandomChordsMelodyThread();
  std::shared_ptr<modes::RandomChordsMelodyDrum> RandomChordMelodyDrumThread();
  std::shared_ptr<modes::AllRandom> AllRandomThread();
  std::shared_ptr<platform::DesktopRadioButton> buildAndLoop();
  std::shared_ptr<platform::DesktopRadioButton> buildAndLoopRandom();
  std::shared_ptr<modes::BuildLoop> BuildLoopThread();
  std::shared_ptr<modes::BuildLoopRandom> BuildLoopRandomThread();
  std::shared_ptr<platform::DesktopSegmentedButton> text_play_select();
  // A second modes::AllRandom instance beside AllRandomThread. The start code runs it only for the
  // text variant, after the recording starts playing, and the stop handler does not stop it.
  std::shared_ptr<modes::AllRandom> AllRandomThreadOrv();

  // Event handlers, attached when the controls are created.
  void play_Pressed(platform::DesktopButton& sender);
  void stop_Pressed(platform::DesktopButton& sender);
  void OriginalChords_ValueChanged(platform::DesktopRadioButton& sender);
  void OriginalMelody_ValueChanged(platform::DesktopRadioButton& sender);
  void OriginalDrums_ValueChanged(platform::DesktopRadioButton& sender);
  void OneShotChords_ValueChanged(platform::DesktopRadioButton& sender);
  void OneShotMelody_ValueChanged(platform::DesktopRadioButton& sender);
  void OneShotDrums_ValueChanged(platform::DesktopRadioButton& sender);
  void RandomChords_ValueChanged(platform::DesktopRadioButton& sender);
  void RandomChordsMelody_ValueChanged(platform::DesktopRadioButton& sender);
  void RandomDrums_ValueChanged(platform::DesktopRadioButton& sender);
  void Random_ValueChanged(platform::DesktopRadioButton& sender);
  void OriginalChordsThread_Run(modes::OriginalChords& sender);
  void OriginalChordsMelodyThread_Run(modes::OriginalChordsMelody& sender);
  void OriginalChordsMelodyDrumThread_Run(modes::OriginalChordsMelodyDrum& sender);
  void OneShotChordsThread_Run(modes::OneShotChords& sender);
  void OneShotChordsMelodyThread_Run(modes::OneShotChordsMelody& sender);
  void OneShotChordsMelodyDrumThread_Run(modes::OneShotChordsMelodyDrum& sender);
  void RandomChordsThread_Run(modes::RandomChords& sender);
  void RandomChordsMelodyThread_Run(modes::RandomChordsMelody& sender);
  void RandomChordMelodyDrumThread_Run(modes::RandomChordsMelodyDrum& sender);
  void AllRandomThread_Run(modes::AllRandom& sender);
  void buildAndLoop_ValueChanged(platform::DesktopRadioButton& sender);
  void buildAndLoopRandom_ValueChanged(platform::DesktopRadioButton& sender);
  void BuildLoopThread_Run(modes::BuildLoop& sender);
  void BuildLoopRandomThread_Run(modes::BuildLoopRandom& sender);
  // Selects segment 0, the text variant, each time the selector opens.
  void text_play_select_Opening(platform::DesktopSegmentedButton& sender);
  void AllRandomThreadOrv_Run(modes::AllRandom& sender);
  // Attached with the signature "( AllRandom, Dictionary() )"; the data arrives as a
  // DictionaryArray.
  void AllRandomThreadOrv_UserInterfaceUpdate(modes::AllRandom& sender,
                                              const platform::DictionaryArray& data);
  // Ends a one-shot pass on the main thread.
  void OneShotChordsThread_UserInterfaceUpdate(modes::OneShotChords& sender,
                                               const platform::DictionaryArray& data);
  void OneShotChordsMelodyThread_UserInterfaceUpdate(modes::OneShotChordsMelody& sender,
                                                     const platform::DictionaryArray& data);
  void OneShotChordsMelodyDrumThread_UserInterfaceUpdate(modes::OneShotChordsMelodyDrum& sender,
                                                         const platform::DictionaryArray& data);

  // Menu-item accessors: the items of the window's menu bar, by name. Main thread only.
  std::shared_ptr<platform::DesktopMenuItem> FileMenu();
  // Looks up the one item under FileMenu; both menu accessors throw when the window has no menu
  // bar.
  std::shared_ptr<platform::DesktopMenuItem> abouttz();

  // The 75 bar methods, one per bar and arrangement.
#define TESSARAN_DECLARE_BAR(N, Suffix) void bar##N##Suffix();
  // Expands to one void member per entry of TESSARAN_BAR_METHODS, named by pasting together bar,
  // the number and the arrangement name.
  TESSARAN_BAR_METHODS(TESSARAN_DECLARE_BAR)
#undef TESSARAN_DECLARE_BAR

  // The bar method of a bar (1-25) in an arrangement, for callers that choose bars by number.
  using BarMethod = void (Window1::*)();
  // Call the result as (window.*Window1::barMethod(n, a))(); bars outside 1 to 25 throw
  // RuntimeException.
  static BarMethod barMethod(int bar, score::Arrangement arrangement);
};

// The window's implicit instance: the one Window1, created and built on first use.
namespace implicit {
// Returns the open Window1 if there is one, so repeated calls give the same instance for as long
// as it stays open.
std::shared_ptr<Window1> Window1();
}

}  // namespace window
