/*
 * Tests the Chords arrangement on a ModeThreadHarness. It checks the exact send timeline of one
 * bar, equal output for bars with equal triads, and the join between two bars played in a row. It
 * also covers a stop during a wait and a chord player that goes missing at different sends. The
 * expected strings group sends by time, each written as channel:note/velocity.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "BarFixture.h"
#include "platform/Exceptions.h"

namespace score {
namespace {

using testing::ModeThreadHarness;
using testing::Trace;
using testing::TraceEvent;

using platform::testing::Sounding;
using testing::BarTest;

class ChordBarTest : public BarTest {};

TEST_F(ChordBarTest, PlaysEightStrikesOfTheTriadLowestFirstWithTheEnvelope) {
  EXPECT_EQ(play(1, Arrangement::Chords), nullptr);
  EXPECT_EQ(rendered(),
            "@0 2:60/100 2:63/100 2:67/100\n"
            "@500000 2:60/0 2:63/0 2:67/0 2:60/80 2:63/80 2:67/80\n"
            "@1000000 2:60/0 2:63/0 2:67/0 2:60/60 2:63/60 2:67/60\n"
            "@1500000 2:60/0 2:63/0 2:67/0 2:60/40 2:63/40 2:67/40\n"
            "@2000000 2:60/0 2:63/0 2:67/0 2:60/40 2:63/40 2:67/40\n"
            "@2500000 2:60/0 2:63/0 2:67/0 2:60/50 2:63/50 2:67/50\n"
            "@3000000 2:60/0 2:63/0 2:67/0 2:60/70 2:63/70 2:67/70\n"
            "@3500000 2:60/0 2:63/0 2:67/0 2:60/90 2:63/90 2:67/90\n"
            "@4000000 2:60/0 2:63/0 2:67/0\n");
  // 48 = 8 strikes x 3 note-ons plus 8 endings x 3 note-offs.
  EXPECT_EQ(stage.players().lookups(2), 48);  // the player is fetched for every send
  EXPECT_EQ(stage.players().lookups(1), 0);
  EXPECT_EQ(stage.players().lookups(3), 0);
  // Every note-on is matched by a note-off, so nothing is left sounding.
  EXPECT_TRUE(Sounding(stage.trace(), channel(2)).empty());
}

// Renders one chord bar on a stage of its own, so every run starts at time 0.
std::string RenderChordBar(int bar) {
  testing::ModeThreadHarness stage;
  platform::testing::PlayersAs<PlayerSource> window{stage.players()};
  EXPECT_EQ(stage.run([&] { PlayBar(window, bar, Arrangement::Chords); }), nullptr);
  return platform::testing::Render(stage.trace(), stage.recorder());
}

TEST(ChordBarsTest, BarsWithEqualTriadsSendEqualSequencesAndOthersDiffer) {
  std::map<std::array<std::int64_t, 3>, std::string> byTriad;
  std::set<std::string> distinct;
  for (const ScoreBar& row : ScoreBars()) {
    const std::string sends = RenderChordBar(row.bar);
    // emplace keeps the first bar's output for each triad, and later bars with that triad must
    // match it. For example, bars 4 and 19 both use 59, 62, 66.
    auto [it, first] = byTriad.emplace(row.triad, sends);
    if (!first) {
      EXPECT_EQ(sends, it->second) << "bar " << row.bar;
    }
    distinct.insert(sends);
  }
  // One distinct rendering per distinct triad, so bars with different triads never render alike.
  EXPECT_EQ(distinct.size(), byTriad.size());
}

TEST_F(ChordBarTest, BarsBackToBackMeetOnlyAtTheLastNoteOffs) {
  EXPECT_EQ(stage.run([this] {
    PlayBar(window, 1, Arrangement::Chords);
    PlayBar(window, 2, Arrangement::Chords);
  }),
            nullptr);
  const std::string out = rendered();
  // Bar 2 starts at 4000000, in the same time group as bar 1's final note-offs.
  EXPECT_NE(out.find("@4000000 2:60/0 2:63/0 2:67/0 2:58/100 2:63/100 2:67/100"), std::string::npos)
      << out;
  EXPECT_NE(out.find("@8000000 2:58/0 2:63/0 2:67/0\n"), std::string::npos) << out;
  // 96 = 48 sends per bar x 2 bars.
  EXPECT_EQ(platform::testing::SendsOn(stage.trace(), channel(2)).size(), 96u);
}

TEST_F(ChordBarTest, AStopInsideAWaitSendsNothingFurther) {
  stage.start([this] { PlayBar(window, 3, Arrangement::Chords); });
  // At 1200000, strike 3, sent at 1000000 with velocity 60, is waiting until 1500000.
  stage.runUntil(1200000);  // inside strike 3's wait
  stage.thread().Stop();
  stage.runToEnd();
  EXPECT_TRUE(testing::Throws<platform::ThreadEndException>(stage.error()));
  const auto trace = stage.trace();
  // The last send is strike 3's note-on, and no note-off follows it, so bar 3's triad 57, 62, 66
  // stays sounding.
  EXPECT_EQ(trace.back().time, 1000000);
  EXPECT_EQ(trace.back().velocity, 60);
  EXPECT_EQ(Sounding(trace, channel(2)), (std::set<std::int64_t>{57, 62, 66}));
}

TEST(ChordBarMissingPlayerTest, RaisesAtTheSendAndLeavesEarlierSendsStanding) {
  // Each case expects exactly `found` sends and found + 1 lookups before the throw. With 47, only
  // the bar's 48th send, its last note-off, fails.
  for (int found : {0, 1, 2, 3, 20, 47}) {
    SCOPED_TRACE(found);
    testing::ModeThreadHarness stage;
    platform::testing::PlayersAs<PlayerSource> window{stage.players()};
    stage.players().setMissing(2, found);
    const auto error = stage.run([&] { PlayBar(window, 1, Arrangement::Chords); });
    EXPECT_TRUE(testing::Throws<platform::NilObjectException>(error));
    EXPECT_EQ(stage.trace().size(), static_cast<std::size_t>(found));
    EXPECT_EQ(stage.players().lookups(2), found + 1);
  }
}

}  // namespace
}  // namespace score
