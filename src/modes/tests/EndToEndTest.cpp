/*
 * Drives the real widgets through one performance: a mode radio and start clicked, the simulated
 * clock run, stop clicked. It then checks that the controls are idle, no mode thread runs, and
 * nothing sounds or is recorded after stop.
 */
#include <QTest>

#include "ModesFixture.h"

// The real widgets: a mode and start clicked, a bar played, stop clicked.
namespace modes::testing {
namespace {

using platform::testing::Sounding;

class EndToEnd : public ModesTest {};

TEST_F(EndToEnd, ClickingAModeStartAndStopPlaysAndThenSilences) {
  QTest::mouseClick(w().OriginalDrums()->widget(), Qt::LeftButton);
  ASSERT_TRUE(w().OriginalDrums()->Value());
  EXPECT_FALSE(w().text_play_select()->Enabled());
  QTest::mouseClick(w().play()->widget(), Qt::LeftButton);
  EXPECT_EQ(controls(), Playing(false));

  // Halfway into bar 2, so bars 1 and 2 have both struck.
  runUntil(1.5 * Bar);
  EXPECT_EQ(barsHeard(trace()), (std::vector<HeardBar>{Expect(1, Arrangement::ChordsMelodyDrum),
                                                       Expect(2, Arrangement::ChordsMelodyDrum)}));
  QTest::mouseClick(w().stop()->widget(), Qt::LeftButton);
  const std::size_t atStop = trace().size();
  runUntil(4 * Bar);

  EXPECT_EQ(controls(), Idle(false));
  EXPECT_TRUE(runningThreads().empty());
  EXPECT_EQ(trace().size(), atStop) << "nothing after stop's note-offs";
  EXPECT_TRUE(Sounding(trace(), chords()).empty());
  EXPECT_TRUE(Sounding(trace(), melody()).empty());
}

}  // namespace
}  // namespace modes::testing
