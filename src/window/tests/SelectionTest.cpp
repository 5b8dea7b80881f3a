/*
 * Drives the player window's mode radio buttons with real mouse clicks and checks three things:
 * only Random enables the text_play_select selector, the segment chosen on it is kept across
 * changes of mode, and focus and Tab move through the controls in a set order. Each test gets a
 * freshly built window from WindowFixture. owner maps a Qt widget, including a child widget, back
 * to the name of its registered control, so focus checks can compare names.
 */
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "window/tests/WindowFixture.h"

namespace {

using SelectionTest = WindowFixture;

// Clicks 8 pixels in from the left edge at half height, so the click lands inside the button
// whatever its width.
void click(const std::shared_ptr<platform::DesktopRadioButton>& radio) {
  QWidget* w = radio->widget();
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

TEST_F(SelectionTest, RandomEnablesTheSelectorAndEveryOtherModeDisablesIt) {
  const std::shared_ptr<platform::DesktopRadioButton> others[] = {
      window->OriginalChords(), window->OriginalMelody(),     window->OriginalDrums(),
      window->OneShotChords(),  window->OneShotMelody(),      window->OneShotDrums(),
      window->RandomChords(),   window->RandomChordsMelody(), window->RandomDrums(),
      window->buildAndLoop(),   window->buildAndLoopRandom()};
  auto selector = window->text_play_select();
  // Each pass leaves Random for another mode and then returns, so every check of the selector
  // follows a real change of mode.
  for (const auto& other : others) {
    SCOPED_TRACE(other->Caption());
    click(other);
    EXPECT_TRUE(other->Value());
    EXPECT_FALSE(selector->Enabled());
    click(window->Random());
    EXPECT_TRUE(window->Random()->Value());
    EXPECT_TRUE(selector->Enabled());
  }
}

// The selector stays disabled after clicking Random in a new window, so it is enabled by switching
// to Random from another mode, not by any click on it.
TEST_F(SelectionTest, ClickingTheSelectedRandomAtLaunchLeavesTheSelectorDisabled) {
  click(window->Random());
  EXPECT_TRUE(window->Random()->Value());
  EXPECT_FALSE(window->text_play_select()->Enabled());
}

// Segment 1 is chosen while Random is active; leaving through buildAndLoop and coming back must
// not reset it.
TEST_F(SelectionTest, TheChosenSegmentSurvivesChangesOfMode) {
  click(window->OriginalChords());
  click(window->Random());
  window->text_play_select()->setSelectedSegmentIndex(1);
  click(window->buildAndLoop());
  click(window->Random());
  EXPECT_EQ(window->text_play_select()->SelectedSegmentIndex(), 1);
}

// The registered control whose widget is `widget` or holds it; "" for none.
std::string owner(const window::Window1& w, const QWidget* widget) {
  // Controls that do not cast to DesktopUIControl are skipped; a null widget, as
  // QApplication::focusWidget() can return, matches none and yields "".
  for (const auto& name : w.controlNames()) {
    auto control = std::dynamic_pointer_cast<platform::DesktopUIControl>(w.ControlByName(name));
    if (control && widget &&
        (control->widget() == widget || control->widget()->isAncestorOf(widget))) {
      return name;
    }
  }
  return "";
}

TEST_F(SelectionTest, TheSelectorsSegmentsTakeNoFocusAndTheTabOrderStands) {
  // Random is reached through another mode, because clicking it at launch leaves the selector
  // disabled.
  click(window->OriginalChords());
  click(window->Random());
  ASSERT_TRUE(window->text_play_select()->Enabled());
  QWidget* host = window->hostWidget();
  host->activateWindow();
  // Focus and Tab presses only work in an active window, so the test stops if the window never
  // becomes active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(host));

  // What can take the focus, in chain order: every visual control but the selector, in
  // creation order (Qt leaves only the checked radio button a tab stop).
  std::vector<std::string> focusable;
  // Walks the focus chain from the widget after content() until it wraps back to content().
  for (QWidget* w = window->content()->nextInFocusChain(); w != window->content();
       w = w->nextInFocusChain()) {
    if (w->focusPolicy() != Qt::NoFocus) focusable.push_back(owner(*window, w));
  }
  EXPECT_EQ(focusable,
            (std::vector<std::string>{
                "play", "instrument", "StaticText1", "StaticText2", "stop", "ChasingArrows1",
                "OriginalChords", "OriginalMelody", "OriginalDrums", "OneShotChords",
                "OneShotMelody", "OneShotDrums", "RandomChords", "RandomChordsMelody",
                "RandomDrums", "Random", "buildAndLoop", "buildAndLoopRandom"}));

  // Tab twice round from start: stop is disabled, the wheel hidden, and of the radio buttons
  // only the selected one is a stop.
  window->play()->widget()->setFocus(Qt::TabFocusReason);
  std::vector<std::string> visited;
  // Ten presses cover the five tab stops in the round twice, which shows that Tab wraps from
  // Random back to play.
  for (int i = 0; i < 10; ++i) {
    visited.push_back(owner(*window, QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  const std::vector<std::string> round = {"play", "instrument", "StaticText1", "StaticText2",
                                          "Random"};
  std::vector<std::string> twice = round;
  twice.insert(twice.end(), round.begin(), round.end());
  EXPECT_EQ(visited, twice);

  // A click selects a segment without taking the focus from start.
  auto* segment = window->text_play_select()->widget()->findChildren<QToolButton*>().at(1);
  QTest::mouseClick(segment, Qt::LeftButton);
  EXPECT_EQ(window->text_play_select()->SelectedSegmentIndex(), 1);
  // Focus must still be on play after the click.
  EXPECT_EQ(QApplication::focusWidget(), window->play()->widget());
}

}  // namespace
