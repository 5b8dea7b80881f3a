/*
 * Supplies Window1's class description, the name-based accessors for its controls and threads, the
 * menu-item lookups, the bar methods with a table that finds them by number, and the factory of
 * the implicit instance. Accessors and menu items resolve their object on each call rather than
 * caching it, so they return whatever ControlByName or the menu bar holds at that moment. Every
 * bar method funnels into score::PlayBar, and barMethod maps a bar number and arrangement back to
 * one of them.
 */
#include "window/Window1.h"

#include "platform/Exceptions.h"
#include "platform/ui/MainThread.h"

namespace window {

using platform::Cast;

// Built once on first call as a function-local static; the implicit factory passes this same
// object to FindOpenWindow.
const platform::ClassInfo& Window1::Class() {
  static const platform::ClassInfo info("Window1", &platform::DesktopWindow::Class(), {});
  return info;
}

// The looked-up name is the stringized accessor name, so renaming an accessor also changes which
// control it finds.
#define TESSARAN_ACCESSOR(Name, Type)        \
  std::shared_ptr<Type> Window1::Name() {    \
    return Cast<Type>(ControlByName(#Name)); \
  }

TESSARAN_ACCESSOR(play, platform::DesktopButton)
TESSARAN_ACCESSOR(instrument, platform::DesktopLabel)
TESSARAN_ACCESSOR(StaticText1, platform::DesktopLabel)
TESSARAN_ACCESSOR(StaticText2, platform::DesktopLabel)
TESSARAN_ACCESSOR(NotePlayer2, platform::DesktopNotePlayer)
TESSARAN_ACCESSOR(stop, platform::DesktopButton)
TESSARAN_ACCESSOR(ChasingArrows1, platform::DesktopProgressWheel)
TESSARAN_ACCESSOR(NotePlayer1, platform::DesktopNotePlayer)
TESSARAN_ACCESSOR(NotePlayer3, platform::DesktopNotePlayer)
TESSARAN_ACCESSOR(OriginalChords, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(OriginalMelody, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(OriginalDrums, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(OneShotChords, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(OneShotMelody, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(OneShotDrums, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(RandomChords, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(RandomChordsMelody, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(RandomDrums, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(Random, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(OriginalChordsThread, modes::OriginalChords)
TESSARAN_ACCESSOR(OriginalChordsMelodyThread, modes::OriginalChordsMelody)
TESSARAN_ACCESSOR(OriginalChordsMelodyDrumThread, modes::OriginalChordsMelodyDrum)
TESSARAN_ACCESSOR(OneShotChordsThread, modes::OneShotChords)
TESSARAN_ACCESSOR(OneShotChordsMelodyThread, modes::OneShotChordsMelody)
TESSARAN_ACCESSOR(OneShotChordsMelodyDrumThread, modes::OneShotChordsMelodyDrum)
TESSARAN_ACCESSOR(RandomChordsThread, modes::RandomChords)
TESSARAN_ACCESSOR(RandomChordsMelodyThread, modes::RandomChordsMelody)
TESSARAN_ACCESSOR(RandomChordMelodyDrumThread, modes::RandomChordsMelodyDrum)
TESSARAN_ACCESSOR(AllRandomThread, modes::AllRandom)
TESSARAN_ACCESSOR(buildAndLoop, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(buildAndLoopRandom, platform::DesktopRadioButton)
TESSARAN_ACCESSOR(BuildLoopThread, modes::BuildLoop)
TESSARAN_ACCESSOR(BuildLoopRandomThread, modes::BuildLoopRandom)
TESSARAN_ACCESSOR(text_play_select, platform::DesktopSegmentedButton)
TESSARAN_ACCESSOR(AllRandomThreadOrv, modes::AllRandom)

#undef TESSARAN_ACCESSOR

namespace {
// A window without a menu bar throws NilObjectException; otherwise the item comes from the bar's
// Lookup by name.
std::shared_ptr<platform::DesktopMenuItem> menuItem(const Window1& window,
                                                    const std::string& name) {
  auto bar = window.MenuBar();
  if (!bar) throw platform::NilObjectException();
  return bar->Lookup(name);
}
}  // namespace

std::shared_ptr<platform::DesktopMenuItem> Window1::FileMenu() {
  return menuItem(*this, "FileMenu");
}
std::shared_ptr<platform::DesktopMenuItem> Window1::abouttz() {
  return menuItem(*this, "abouttz");
}

// Each generated method only forwards this window, its bar number and its arrangement enumerator
// to score::PlayBar.
#define TESSARAN_DEFINE_BAR(N, Suffix)                    \
  void Window1::bar##N##Suffix() {                        \
    score::PlayBar(*this, N, score::Arrangement::Suffix); \
  }
TESSARAN_BAR_METHODS(TESSARAN_DEFINE_BAR)
#undef TESSARAN_DEFINE_BAR

Window1::BarMethod Window1::barMethod(int bar, score::Arrangement arrangement) {
  // Filled once from the same bar list that generates the methods; any slot the list does not name
  // stays null from the value-initialised array. Rows are the bar minus one and columns the
  // arrangement's integer value minus one, so bar 7 with an arrangement whose value is 2 reads
  // t[6][1].
  static const auto table = [] {
    std::array<std::array<BarMethod, 3>, 25> t{};
#define TESSARAN_TABLE_BAR(N, Suffix) \
  t[N - 1][static_cast<int>(score::Arrangement::Suffix) - 1] = &Window1::bar##N##Suffix;
    TESSARAN_BAR_METHODS(TESSARAN_TABLE_BAR)
#undef TESSARAN_TABLE_BAR
    return t;
  }();
  // Bar 0 or 26 throws RuntimeException with the text "no bar 0" or "no bar 26".
  if (bar < 1 || bar > 25) throw platform::RuntimeException("no bar " + std::to_string(bar));
  return table[bar - 1][static_cast<int>(arrangement) - 1];
}

namespace implicit {
// Reuses an open Window1 if one exists and otherwise builds a new one; implicitReference is
// refreshed on every call but, being weak, never keeps the window alive.
std::shared_ptr<window::Window1> Window1() {
  static std::weak_ptr<window::Window1> implicitReference;
  auto window = std::dynamic_pointer_cast<window::Window1>(
      platform::DesktopWindow::FindOpenWindow(Window1::Class()));
  if (!window) {
    // Only building a new window goes through CheckMainThread; returning an already open one does
    // not.
    platform::CheckMainThread();
    window = std::make_shared<window::Window1>();
    window->Constructor();
  }
  implicitReference = window;
  return window;
}
}  // namespace implicit

}  // namespace window
