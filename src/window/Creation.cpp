/*
 * Builds Window1 and every object on it. Layout sets the window's own colour, menu bar and
 * property list, and CreateControls runs two halves whose calls fix the creation order. Each kind
 * of object has a helper that creates it, registers it under a name and applies its encoded list
 * from window::lists. Only then does the helper attach handlers through RuntimeCreateDelegate with
 * a signature string. Thread objects also take the window as owner, with an index taken from the
 * number of names registered when each is made, so moving a call changes that index.
 */
#include "app/MenuBar1.h"
#include "platform/Exceptions.h"
#include "window/PropertyLists.h"
#include "window/Window1.h"

// The window's construction: its own settings, then its 35 objects in creation order. Every
// step looks its object up again by name; handlers are attached only after the object's list
// has been applied, so initial values never run a handler.
namespace window {

namespace {
using platform::Cast;
using platform::ColorGroup;
using platform::DesktopButton;
using platform::DesktopLabel;
using platform::DesktopNotePlayer;
using platform::DesktopProgressWheel;
using platform::DesktopRadioButton;
using platform::DesktopSegmentedButton;
using platform::RuntimeAddEventHandler;
using platform::RuntimeCreateDelegate;

// Looks the object up by name and casts it to T. An empty result, from an unknown name or a cast
// that yields null, throws NilObjectException instead of being dereferenced.
template <class T>
std::shared_ptr<T> find(Window1& w, const char* name) {
  auto object = Cast<T>(w.ControlByName(name));
  if (!object) throw platform::NilObjectException();
  return object;
}

// N is taken from the list's own size, so lists of any length pass through to SetProperties.
template <std::size_t N>
void applyList(platform::Object& object, const std::array<std::uint8_t, N>& list) {
  platform::SetProperties(object, list);
}

// A: push button or radio button, its handler on event 20.
template <class T, std::size_t N>
void createA(Window1& w, const char* name, const std::array<std::uint8_t, N>& list,
             void (Window1::*handler)(T&), const char* signature) {
  auto control = w.New<T>();
  control->Constructor();
  w.AddControl(name, control);
  // The list goes to the object found by name, not the local pointer, and the Pressed handler is
  // attached only after it.
  applyList(*find<T>(w, name), list);
  RuntimeAddEventHandler(*find<T>(w, name), platform::events::Pressed,
                         RuntimeCreateDelegate(w, handler, signature));
}

// B: label, black text set before its list.
template <std::size_t N>
void createB(Window1& w, const char* name, const std::array<std::uint8_t, N>& list) {
  auto control = w.New<DesktopLabel>();
  control->Constructor();
  w.AddControl(name, control);
  find<DesktopLabel>(w, name)->setTextColor(ColorGroup(platform::Color{0, 0, 0}));
  applyList(*find<DesktopLabel>(w, name), list);
}

// C: progress wheel.
template <std::size_t N>
void createC(Window1& w, const char* name, const std::array<std::uint8_t, N>& list) {
  auto control = w.New<DesktopProgressWheel>();
  control->Constructor();
  w.AddControl(name, control);
  applyList(*find<DesktopProgressWheel>(w, name), list);
}

// D: note player, invisible.
template <std::size_t N>
void createD(Window1& w, const char* name, const std::array<std::uint8_t, N>& list) {
  w.AddControl(name, w.New<DesktopNotePlayer>());
  applyList(*find<DesktopNotePlayer>(w, name), list);
}

// E: thread instance, tied to the window and to the place it takes in the registry; its Run
// handler on event 0.
template <class T>
void createE(Window1& w, const char* name, void (Window1::*run)(T&), const char* signature) {
  // The thread is wrapped in modes::Owned and gets its owner and index before Constructor runs.
  // The index is controlNames().size() + 1 at this moment, so it depends on how many objects were
  // added before.
  auto thread = w.New<modes::Owned<T, Window1>>();
  thread->setOwner(std::static_pointer_cast<Window1>(w.shared_from_this()),
                   static_cast<int>(w.controlNames().size()) + 1);
  thread->Constructor();
  thread->setDiagnosticName(name);
  w.AddControl(name, thread);
  // Looked up as T rather than as the wrapper; every thread gets the same lists::Thread.
  applyList(*find<T>(w, name), lists::Thread);
  RuntimeAddEventHandler(*find<T>(w, name), platform::events::Run,
                         RuntimeCreateDelegate(w, run, signature));
}

// Adds a UserInterfaceUpdate handler, taking the thread and a DictionaryArray, to a thread already
// created; if called before the thread exists, find throws.
template <class T>
void attachUpdate(Window1& w, const char* name,
                  void (Window1::*handler)(T&, const platform::DictionaryArray&),
                  const char* signature) {
  RuntimeAddEventHandler(*find<T>(w, name), platform::events::UserInterfaceUpdate,
                         RuntimeCreateDelegate(w, handler, signature));
}

// Signature strings passed with each delegate, naming the handler's parameter type.
constexpr const char* kButton = "( DesktopButton )";
constexpr const char* kRadio = "( DesktopRadioButton )";
}  // namespace

// The window's own list is applied after its colour and menu bar.
void Window1::Layout() {
  setBackgroundColor(ColorGroup(platform::Color{255, 255, 255}));
  setMenuBar(app::implicit::MenuBar1());
  applyList(*this, lists::Window1);
}

// CreateControls0 must run first: it makes 30 objects, and CreateControls1 makes the last 5.
void Window1::CreateControls() {
  CreateControls0();
  CreateControls1();
}

// Makes 19 buttons, labels, note players, the wheel and radio buttons, then ten threads, then
// buildAndLoop.
void Window1::CreateControls0() {
  Window1& w = *this;
  createA<DesktopButton>(w, "play", lists::play, &Window1::play_Pressed, kButton);
  createB(w, "instrument", lists::instrument);
  createB(w, "StaticText1", lists::StaticText1);
  createB(w, "StaticText2", lists::StaticText2);
  createD(w, "NotePlayer2", lists::NotePlayer2);
  createA<DesktopButton>(w, "stop", lists::stop, &Window1::stop_Pressed, kButton);
  createC(w, "ChasingArrows1", lists::ChasingArrows1);
  createD(w, "NotePlayer1", lists::NotePlayer1);
  createD(w, "NotePlayer3", lists::NotePlayer3);
  createA<DesktopRadioButton>(w, "OriginalChords", lists::OriginalChords,
                              &Window1::OriginalChords_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "OriginalMelody", lists::OriginalMelody,
                              &Window1::OriginalMelody_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "OriginalDrums", lists::OriginalDrums,
                              &Window1::OriginalDrums_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "OneShotChords", lists::OneShotChords,
                              &Window1::OneShotChords_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "OneShotMelody", lists::OneShotMelody,
                              &Window1::OneShotMelody_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "OneShotDrums", lists::OneShotDrums,
                              &Window1::OneShotDrums_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "RandomChords", lists::RandomChords,
                              &Window1::RandomChords_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "RandomChordsMelody", lists::RandomChordsMelody,
                              &Window1::RandomChordsMelody_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "RandomDrums", lists::RandomDrums,
                              &Window1::RandomDrums_ValueChanged, kRadio);
  createA<DesktopRadioButton>(w, "Random", lists::Random, &Window1::Random_ValueChanged, kRadio);
  createE<modes::OriginalChords>(w, "OriginalChordsThread", &Window1::OriginalChordsThread_Run,
                                 "( OriginalChords )");
  createE<modes::OriginalChordsMelody>(w, "OriginalChordsMelodyThread",
                                       &Window1::OriginalChordsMelodyThread_Run,
                                       "( OriginalChordsMelody )");
  createE<modes::OriginalChordsMelodyDrum>(w, "OriginalChordsMelodyDrumThread",
                                           &Window1::OriginalChordsMelodyDrumThread_Run,
                                           "( OriginalChordsMelodyDrum )");
  createE<modes::OneShotChords>(w, "OneShotChordsThread", &Window1::OneShotChordsThread_Run,
                                "( OneShotChords )");
  // Each update handler follows right after its thread is created; only the three OneShot threads
  // and AllRandomThreadOrv get one.
  attachUpdate<modes::OneShotChords>(w, "OneShotChordsThread",
                                     &Window1::OneShotChordsThread_UserInterfaceUpdate,
                                     "( OneShotChords, Dictionary() )");
  createE<modes::OneShotChordsMelody>(w, "OneShotChordsMelodyThread",
                                      &Window1::OneShotChordsMelodyThread_Run,
                                      "( OneShotChordsMelody )");
  attachUpdate<modes::OneShotChordsMelody>(w, "OneShotChordsMelodyThread",
                                           &Window1::OneShotChordsMelodyThread_UserInterfaceUpdate,
                                           "( OneShotChordsMelody, Dictionary() )");
  createE<modes::OneShotChordsMelodyDrum>(w, "OneShotChordsMelodyDrumThread",
                                          &Window1::OneShotChordsMelodyDrumThread_Run,
                                          "( OneShotChordsMelodyDrum )");
  attachUpdate<modes::OneShotChordsMelodyDrum>(
      w, "OneShotChordsMelodyDrumThread",
      &Window1::OneShotChordsMelodyDrumThread_UserInterfaceUpdate,
      "( OneShotChordsMelodyDrum, Dictionary() )");
  createE<modes::RandomChords>(w, "RandomChordsThread", &Window1::RandomChordsThread_Run,
                               "( RandomChords )");
  createE<modes::RandomChordsMelody>(w, "RandomChordsMelodyThread",
                                     &Window1::RandomChordsMelodyThread_Run,
                                     "( RandomChordsMelody )");
  // The object name reads RandomChordMelodyDrumThread while the type is RandomChordsMelodyDrum;
  // the handler and every lookup use the name as written.
  createE<modes::RandomChordsMelodyDrum>(w, "RandomChordMelodyDrumThread",
                                         &Window1::RandomChordMelodyDrumThread_Run,
                                         "( RandomChordsMelodyDrum )");
  createE<modes::AllRandom>(w, "AllRandomThread", &Window1::AllRandomThread_Run, "( AllRandom )");
  createA<DesktopRadioButton>(w, "buildAndLoop", lists::buildAndLoop,
                              &Window1::buildAndLoop_ValueChanged, kRadio);
}

void Window1::CreateControls1() {
  Window1& w = *this;
  createA<DesktopRadioButton>(w, "buildAndLoopRandom", lists::buildAndLoopRandom,
                              &Window1::buildAndLoopRandom_ValueChanged, kRadio);
  createE<modes::BuildLoop>(w, "BuildLoopThread", &Window1::BuildLoopThread_Run, "( BuildLoop )");
  createE<modes::BuildLoopRandom>(w, "BuildLoopRandomThread", &Window1::BuildLoopRandomThread_Run,
                                  "( BuildLoopRandom )");

  // F: the text/play selector.
  const char* selector = "text_play_select";
  // The selector is built by hand. Its list comes first, then selection style 0 and button style
  // 7. Next come two segments of width 55, 110 in all, matching its list's width, and finally
  // ResizeSegmentsToFit and the Opening handler.
  auto control = w.New<DesktopSegmentedButton>();
  control->Constructor();
  w.AddControl(selector, control);
  applyList(*find<DesktopSegmentedButton>(w, selector), lists::text_play_select);
  find<DesktopSegmentedButton>(w, selector)->setSelectionStyle(0);
  find<DesktopSegmentedButton>(w, selector)->setMacButtonStyle(7);
  for (const char* caption : {"text", "play"}) {
    auto segment = std::make_shared<platform::Segment>();
    segment->Caption = caption;
    segment->Width = 55;
    find<DesktopSegmentedButton>(w, selector)->AddSegment(segment);
  }
  find<DesktopSegmentedButton>(w, selector)->ResizeSegmentsToFit();
  RuntimeAddEventHandler(
      *find<DesktopSegmentedButton>(w, selector), platform::events::Opening,
      RuntimeCreateDelegate(w, &Window1::text_play_select_Opening, "( DesktopSegmentedButton )"));

  // A second AllRandom thread under its own name; unlike AllRandomThread, it also gets an update
  // handler.
  createE<modes::AllRandom>(w, "AllRandomThreadOrv", &Window1::AllRandomThreadOrv_Run,
                            "( AllRandom )");
  attachUpdate<modes::AllRandom>(w, "AllRandomThreadOrv",
                                 &Window1::AllRandomThreadOrv_UserInterfaceUpdate,
                                 "( AllRandom, Dictionary() )");
}

}  // namespace window
