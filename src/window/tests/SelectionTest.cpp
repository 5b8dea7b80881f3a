#include <QRadioButton>
#include <QTest>

#include "window/tests/WindowFixture.h"

namespace {

using SelectionTest = WindowFixture;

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

TEST_F(SelectionTest, ClickingTheSelectedRandomAtLaunchLeavesTheSelectorDisabled) {
  click(window->Random());
  EXPECT_TRUE(window->Random()->Value());
  EXPECT_FALSE(window->text_play_select()->Enabled());
}

TEST_F(SelectionTest, TheChosenSegmentSurvivesChangesOfMode) {
  click(window->OriginalChords());
  click(window->Random());
  window->text_play_select()->setSelectedSegmentIndex(1);
  click(window->buildAndLoop());
  click(window->Random());
  EXPECT_EQ(window->text_play_select()->SelectedSegmentIndex(), 1);
}

}  // namespace
