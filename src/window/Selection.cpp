/*
 * Each mode button's value-change handler hands its own button to selectorFollows, together with
 * the enabled state that mode implies for the text/play selector. Only the Random handler passes
 * true. Every control is fetched through its accessor and checked by present, so a failed lookup
 * throws NilObjectException instead of dereferencing null. The selector's opening handler puts it
 * on segment 0, which the start code treats as the text variant.
 */
#include "platform/Exceptions.h"
#include "window/Window1.h"

// Mode selection: choosing "random" enables the text/play selector, any other mode disables
// it; the button that loses the selection changes nothing.
namespace window {

namespace {
// Returns the pointer unchanged so the call can be chained with ->, and throws NilObjectException
// on a null one.
template <class T>
std::shared_ptr<T> present(std::shared_ptr<T> object) {
  if (!object) throw platform::NilObjectException();
  return object;
}

// Reads the button's Value and touches the selector only when it is true; when it is false the
// selector is never looked up at all.
void selectorFollows(Window1& w, const std::shared_ptr<platform::DesktopRadioButton>& button,
                     bool enable) {
  if (present(button)->Value()) present(w.text_play_select())->setEnabled(enable);
}
}  // namespace

void Window1::OriginalChords_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, OriginalChords(), false);
}
void Window1::OriginalMelody_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, OriginalMelody(), false);
}
void Window1::OriginalDrums_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, OriginalDrums(), false);
}
void Window1::OneShotChords_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, OneShotChords(), false);
}
void Window1::OneShotMelody_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, OneShotMelody(), false);
}
void Window1::OneShotDrums_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, OneShotDrums(), false);
}
void Window1::RandomChords_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, RandomChords(), false);
}
void Window1::RandomChordsMelody_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, RandomChordsMelody(), false);
}
void Window1::RandomDrums_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, RandomDrums(), false);
}
void Window1::Random_ValueChanged(platform::DesktopRadioButton&) {
  // The only handler that passes true, so choosing Random is the one way a mode button enables the
  // selector.
  selectorFollows(*this, Random(), true);
}
void Window1::buildAndLoop_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, buildAndLoop(), false);
}
void Window1::buildAndLoopRandom_ValueChanged(platform::DesktopRadioButton&) {
  selectorFollows(*this, buildAndLoopRandom(), false);
}

// Segment 0 is the index the start code compares against TextSegment, so each opening resets the
// choice to the text variant.
void Window1::text_play_select_Opening(platform::DesktopSegmentedButton&) {
  present(text_play_select())->setSelectedSegmentIndex(0);
}

}  // namespace window
