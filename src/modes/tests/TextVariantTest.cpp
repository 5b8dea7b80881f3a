#include "ModesFixture.h"
#include "platform/threads/Scheduler.h"

// The "random" mode on "text": it plays while the recording plays and ends itself at the first
// bar boundary after the recording has stopped, then its update gives the mode buttons back.
namespace modes::testing {
namespace {

using platform::testing::Sounding;

class TextVariant : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    queueBarDraws({2, 6, 73, 75});  // bar 1 melody, bar 2 drums, bar 25 chords, bar 25 drums
  }
  // Start, stop and the mode buttons as the text variant's own end leaves them.
  static constexpr ControlState EndedByItself{false, true, false, true, true};

  bool textThreadRuns() {
    const auto running = runningThreads();
    return std::find(running.begin(), running.end(), "AllRandomThreadOrv") != running.end();
  }
};

TEST_F(TextVariant, TheRecordingEndingMidBarLetsThatBarFinishThenResets) {
  pressStart();
  runUntil(1.5 * Bar);
  endRecording();
  runUntil(2 * Bar - 1);
  EXPECT_TRUE(textThreadRuns());
  EXPECT_EQ(controls(), Playing(false));
  runUntil(3 * Bar);
  EXPECT_FALSE(textThreadRuns());
  EXPECT_EQ(barsHeard(trace()), (std::vector<HeardBar>{Expect(1, Arrangement::ChordsMelody),
                                                       Expect(2, Arrangement::ChordsMelodyDrum)}));
  EXPECT_EQ(trace().back().time, 2 * Bar) << "the bar ran to its end";
  EXPECT_TRUE(Sounding(trace(), chords()).empty());
  EXPECT_TRUE(Sounding(trace(), melody()).empty());
  EXPECT_EQ(controls(), EndedByItself) << "start stays disabled until stop";
}

TEST_F(TextVariant, ARecordingNotPlayingAtTheFirstTestPlaysNoBar) {
  {
    // Within one main-thread turn, so the started thread's first test sees the recording ended.
    platform::MainHandlerScope turn;
    pressStart();
    endRecording();
  }
  runUntil(Bar);
  EXPECT_FALSE(textThreadRuns());
  EXPECT_TRUE(barsHeard(trace()).empty());
  EXPECT_EQ(instrumentsSet(trace()),
            (std::vector<std::pair<int, std::int64_t>>{{2, 1}, {1, 90}, {3, 16385}}));
  EXPECT_EQ(controls(), EndedByItself);
}

TEST_F(TextVariant, StopEndsTheRecordingAndTheThreadFinishesItsBar) {
  pressStart();
  runUntil(1.5 * Bar);
  pressStop();
  EXPECT_FALSE(recording()->IsPlaying());
  EXPECT_TRUE(textThreadRuns());
  EXPECT_EQ(controls(), Idle(true));
  runUntil(3 * Bar);
  EXPECT_FALSE(textThreadRuns());
  EXPECT_EQ(barsHeard(trace()).size(), 2u);
  EXPECT_EQ(trace().back().time, 2 * Bar);
  EXPECT_TRUE(Sounding(trace(), chords()).empty());
  EXPECT_TRUE(Sounding(trace(), melody()).empty());
  EXPECT_EQ(controls(), Idle(true));
}

TEST_F(TextVariant, StartingTheTextVariantAgainWithinTheBarCarriesOn) {
  pressStart();
  runUntil(1.5 * Bar);
  pressStop();
  runUntil(1.75 * Bar);
  recording()->setVolume(100);
  pressStart();
  EXPECT_TRUE(recording()->IsPlaying());
  EXPECT_EQ(recording()->Volume(), 30);
  runUntil(4 * Bar - 1);
  EXPECT_TRUE(textThreadRuns());
  EXPECT_EQ(barsHeard(trace()).size(), 4u) << "no gap, no second thread";
  EXPECT_EQ(controls(), Playing(true));
}

TEST_F(TextVariant, AnotherModeStartedWithinTheBarPlaysAlongUntilTheTextThreadEnds) {
  pressStart();
  runUntil(1.5 * Bar);
  pressStop();
  select(w().OriginalChords());
  pressStart();
  EXPECT_EQ(runningThreads(),
            (std::vector<std::string>{"OriginalChordsThread", "AllRandomThreadOrv"}));
  runUntil(2.5 * Bar);
  EXPECT_EQ(runningThreads(), std::vector<std::string>{"OriginalChordsThread"});
  EXPECT_EQ(controls(), EndedByItself) << "the late update hands back the mode buttons";
  pressStop();
  runUntil(3 * Bar);
  EXPECT_TRUE(runningThreads().empty());
  EXPECT_EQ(controls(), Idle(false));
}

}  // namespace
}  // namespace modes::testing
