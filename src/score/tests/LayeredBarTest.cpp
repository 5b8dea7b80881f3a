/*
 * Plays single bars of the score through the BarTest fixture and the RunBar helper, and checks the
 * trace of draws and note sends that each arrangement produces. One test replays a fixed list of
 * draws through bar 16 and compares the whole rendered trace. The others run every score row, or
 * one chosen bar, under seeded or fixed draw rules. They check counts, times and which notes are
 * left sounding. Two shared helpers count melody note-ons and build a draw rule that opens a
 * single gate, and Stop calls and a missing player show how far a bar gets before its error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BarFixture.h"
#include "platform/Exceptions.h"

namespace score {
namespace {

using testing::ModeThreadHarness;
using testing::Trace;
using testing::TraceEvent;

using platform::testing::Filter;
using platform::testing::IsDraw;
using platform::testing::IsSendOn;
using platform::testing::NoteRecorder;
using platform::testing::SendsOn;
using platform::testing::Sounding;
using platform::testing::WithoutSendsOn;
using testing::BarRun;
using testing::BarTest;
using testing::FixedDraws;
using testing::RunBar;
using testing::SeededDraws;

// Adds nothing to BarTest; the tests below use its stage, play, rendered and channel members under
// their own suite name.
class LayeredBarTest : public BarTest {};

// Per slot: pitch and gate of step 1, pitch and gate of step 2, gates of steps 3 and 4.
const std::vector<std::int64_t> kBarSixteenDraws{
    3, 6,  1, 5,  7,  8,   // 78; step 3 sounds step 2's pitch although step 2 stayed shut
    2, 1,  3, 16, 6,  7,   // 78 struck twice with no note-off between
    1, 7,  2, 6,  2,  9,   // 69, then 73
    1, 4,  1, 3,  10, 11,  // a silent slot
    3, 6,  3, 6,  6,  6,   // every gate open
    2, 8,  1, 5,  1,  16,  // 5 and 8 keep the gate shut
    1, 12, 2, 13, 7,  14,  // a hit with no melody beside it; 73 at step 3
    3, 7,  2, 2,  3,  6,   // 78 over the last strike, 73 at step 4
};

// Chord strikes, drum hits on odd slots, gated melody notes from 69 73 78, the release, and
// strike 8 ended last. Each line: "@time", then "player:note/velocity" or "r<max>=drawn".
TEST_F(LayeredBarTest, GoldenDrumBarSixteen) {
  // Draws are answered in queue order, six per slot over eight slots, 48 values in all; the trace
  // shows pitch draws as r3 and gate draws as r16.
  stage.recorder().queueDraws(kBarSixteenDraws);
  // A null result means the bar ran to its end without an error.
  EXPECT_EQ(play(16, Arrangement::ChordsMelodyDrum), nullptr);
  // Worked: at @0, pitch draw 3 picks 78 from bar 16's melody 69 73 78, and gate draw 6 sounds it.
  // At @250000 only a gate draw is made, so its 7 sounds 69, the pitch drawn at @125000. Each
  // later strike first silences the triad 57 61 64 with velocity 0. The release at 4000000 sends
  // player 1 a note-off for every note from 36 to 83, 48 in all, before the chord's last
  // note-offs.
  EXPECT_EQ(rendered(), R"(@0 r3=3 r16=6 2:57/100 2:61/100 2:64/100 3:36/60 1:78/70
@125000 r3=1 r16=5
@250000 r16=7 1:69/70
@375000 r16=8
@500000 2:57/0 2:61/0 2:64/0 r3=2 r16=1 2:57/80 2:61/80 2:64/80
@625000 r3=3 r16=16
@750000 r16=6 1:78/70
@875000 r16=7 1:78/70
@1000000 2:57/0 2:61/0 2:64/0 r3=1 r16=7 2:57/60 2:61/60 2:64/60
  3:36/60 1:69/70
@1125000 r3=2 r16=6 1:73/70
@1250000 r16=2
@1375000 r16=9
@1500000 2:57/0 2:61/0 2:64/0 r3=1 r16=4 2:57/40 2:61/40 2:64/40
@1625000 r3=1 r16=3
@1750000 r16=10
@1875000 r16=11
@2000000 2:57/0 2:61/0 2:64/0 r3=3 r16=6 2:57/40 2:61/40 2:64/40
  3:36/60 1:78/70
@2125000 r3=3 r16=6 1:78/70
@2250000 r16=6 1:78/70
@2375000 r16=6 1:78/70
@2500000 2:57/0 2:61/0 2:64/0 r3=2 r16=8 2:57/50 2:61/50 2:64/50
@2625000 r3=1 r16=5
@2750000 r16=1
@2875000 r16=16
@3000000 2:57/0 2:61/0 2:64/0 r3=1 r16=12 2:57/70 2:61/70 2:64/70
  3:36/60
@3125000 r3=2 r16=13
@3250000 r16=7 1:73/70
@3375000 r16=14
@3500000 2:57/0 2:61/0 2:64/0 r3=3 r16=7 2:57/90 2:61/90 2:64/90
  1:78/70
@3625000 r3=2 r16=2
@3750000 r16=3
@3875000 r16=6 1:73/70
@4000000 1:36/0 1:37/0 1:38/0 1:39/0 1:40/0 1:41/0 1:42/0 1:43/0
  1:44/0 1:45/0 1:46/0 1:47/0 1:48/0 1:49/0 1:50/0 1:51/0
  1:52/0 1:53/0 1:54/0 1:55/0 1:56/0 1:57/0 1:58/0 1:59/0
  1:60/0 1:61/0 1:62/0 1:63/0 1:64/0 1:65/0 1:66/0 1:67/0
  1:68/0 1:69/0 1:70/0 1:71/0 1:72/0 1:73/0 1:74/0 1:75/0
  1:76/0 1:77/0 1:78/0 1:79/0 1:80/0 1:81/0 1:82/0 1:83/0
  2:57/0 2:61/0 2:64/0
)");
}

// Counts note-ons of player 1; sends with velocity 0 are note-offs, so the whole release is left
// out.
int CountMelodyNotes(const testing::Trace& trace) {
  return static_cast<int>(std::count_if(trace.begin(), trace.end(), [](const TraceEvent& e) {
    return IsSendOn(e, 1) && e.velocity > 0;
  }));
}

// For every bar: the drum bar is the melody bar plus four hits, and the melody bar's chord
// sends are the chord bar's, at the same moments.
TEST(LayeredBarsTest, EachArrangementAddsOnlyItsOwnLayer) {
  for (const ScoreBar& row : ScoreBars()) {
    SCOPED_TRACE(row.bar);
    // The melody and drum runs share a seed so they see the same draws, which the trace
    // comparisons below need.
    const unsigned seed = static_cast<unsigned>(row.bar);
    // The chord arrangement makes no draws, so it gets no draw rule.
    const BarRun chords = RunBar(row.bar, Arrangement::Chords, nullptr);
    const BarRun melody = RunBar(row.bar, Arrangement::ChordsMelody, SeededDraws(seed));
    const BarRun drum = RunBar(row.bar, Arrangement::ChordsMelodyDrum, SeededDraws(seed));
    ASSERT_FALSE(chords.error || melody.error || drum.error);

    // Dropping player 3's sends from the drum bar must leave the melody bar unchanged, event for
    // event.
    EXPECT_EQ(WithoutSendsOn(drum.trace, 3), melody.trace);
    // Dropping the draws and player 1's sends from the melody bar must leave exactly the chord
    // bar.
    EXPECT_EQ(
        Filter(melody.trace, [](const TraceEvent& e) { return !IsDraw(e) && !IsSendOn(e, 1); }),
        chords.trace);

    const testing::Trace hits = SendsOn(drum.trace, 3);
    // One hit per odd slot, at 0, 1000000, 2000000 and 3000000, each note 36 at velocity 60.
    ASSERT_EQ(hits.size(), 4u);
    for (std::size_t i = 0; i < hits.size(); ++i) {
      EXPECT_EQ(hits[i].note, 36);
      EXPECT_EQ(hits[i].velocity, 60);
      EXPECT_EQ(hits[i].time, 1000000.0 * static_cast<double>(i));
    }

    for (const TraceEvent& e : SendsOn(melody.trace, 1)) {
      if (e.velocity > 0) {
        EXPECT_NE(std::find(row.melody.begin(), row.melody.end(), e.note), row.melody.end());
      }
    }
    // Six draws per slot over eight slots.
    const int draws =
        static_cast<int>(std::count_if(melody.trace.begin(), melody.trace.end(), IsDraw));
    EXPECT_EQ(draws, 48);
    // Player 1's sends are the 48 release note-offs, 36 through 83, plus the note-ons.
    EXPECT_EQ(SendsOn(melody.trace, 1).size(),
              48u + static_cast<std::size_t>(CountMelodyNotes(melody.trace)));
    // One lookup per send: player 1's sends plus the chord layer's 48, which is eight strikes of
    // three note-ons each and three note-offs for each.
    EXPECT_EQ(melody.lookups[1] + melody.lookups[2],
              static_cast<int>(SendsOn(melody.trace, 1).size() + 48));

    // The release silences players 1 and 2, but drum note 36 is never sent a note-off and stays
    // sounding; the bar ends after eight slots of 500000.
    EXPECT_TRUE(Sounding(drum.trace, 1).empty());
    EXPECT_TRUE(Sounding(drum.trace, 2).empty());
    EXPECT_EQ(Sounding(drum.trace, 3), (std::set<std::int64_t>{36}));
    EXPECT_EQ(drum.endedAt, 4000000);
  }
}

// Gate draws of 6 and 7 sound a note at all 32 steps, while 1, 5, 8 and 16 sound none. Without
// notes the drum bar makes 100 sends: 48 chord sends, 48 release note-offs and 4 hits. The 32
// notes make it 132.
TEST(LayeredBarsTest, OnlyGateDrawsOfSixAndSevenSoundANote) {
  struct Case {
    std::int64_t gate;
    int melodyNotes;
    std::size_t drumBarSends;
  };
  for (const Case& c : {Case{1, 0, 100}, Case{5, 0, 100}, Case{6, 32, 132}, Case{7, 32, 132},
                        Case{8, 0, 100}, Case{16, 0, 100}}) {
    SCOPED_TRACE(c.gate);
    // Bar 2, with pitch draw 1 and every gate draw fixed at the case's value.
    const BarRun run = RunBar(2, Arrangement::ChordsMelodyDrum, FixedDraws(1, c.gate));
    EXPECT_EQ(CountMelodyNotes(run.trace), c.melodyNotes);
    const std::size_t sends = run.trace.size() - 48;  // less the draws
    EXPECT_EQ(sends, c.drumBarSends);
    // Each send looks up its player once, counted over players 1 to 3.
    EXPECT_EQ(static_cast<std::size_t>(run.lookups[1] + run.lookups[2] + run.lookups[3]), sends);
  }
}

// With every gate opened by a draw of 6, pitch draw p must give row.melody[p - 1] at all 32 steps,
// for every row.
TEST(LayeredBarsTest, PitchDrawsSelectTheRowsMelodyNotes) {
  for (const ScoreBar& row : ScoreBars()) {
    for (std::int64_t pitch = 1; pitch <= 3; ++pitch) {
      const BarRun run = RunBar(row.bar, Arrangement::ChordsMelody, FixedDraws(pitch, 6));
      const testing::Trace notes =
          Filter(run.trace, [](const TraceEvent& e) { return IsSendOn(e, 1) && e.velocity > 0; });
      ASSERT_EQ(notes.size(), 32u);
      for (const TraceEvent& e : notes) {
        EXPECT_EQ(e.note, row.melody[static_cast<std::size_t>(pitch - 1)])
            << "bar " << row.bar << ", draw " << pitch;
      }
    }
  }
}

// Slot 3 starts at 1000000 and its step 3 at 1250000, so 1300000 falls in the wait before step 4.
// The Stop ends the thread with ThreadEndException, and the last send is the melody note struck at
// 1250000. No release runs, so bar 5's triad 59 62 67 and its melody note 74, from pitch draw 2,
// stay sounding.
TEST_F(LayeredBarTest, AStopInsideAWaitLeavesTheStrikeAndTheMelodySounding) {
  stage.recorder().setDrawRule(FixedDraws(2, 6));
  stage.start([this] { PlayBar(window, 5, Arrangement::ChordsMelodyDrum); });
  stage.runUntil(1300000);  // inside the wait of slot 3, step 3
  stage.thread().Stop();
  stage.runToEnd();
  EXPECT_TRUE(testing::Throws<platform::ThreadEndException>(stage.error()));
  const testing::Trace trace = stage.trace();
  EXPECT_EQ(trace.back().time, 1250000);
  EXPECT_TRUE(IsSendOn(trace.back(), channel(1)));
  EXPECT_EQ(Sounding(trace, channel(2)), (std::set<std::int64_t>{59, 62, 67}));
  EXPECT_EQ(Sounding(trace, channel(1)), (std::set<std::int64_t>{74}));
}

// Pitch draw 3 makes every melody note 79 in bar 5. The release sends note-offs upward from 36,
// and the hook stops the thread as the note-off for 50 goes out. That send is the last one, so 51
// to 83, 79 among them, and the chord's note-offs are never sent.
TEST_F(LayeredBarTest, AStopInsideTheReleaseLeavesTheRestOfItUnsent) {
  stage.recorder().setDrawRule(FixedDraws(3, 6));
  stage.recorder().setSendHook([this](const TraceEvent& e) {
    if (IsSendOn(e, channel(1)) && e.note == 50 && e.velocity == 0) stage.thread().Stop();
  });
  EXPECT_TRUE(testing::Throws<platform::ThreadEndException>(play(5, Arrangement::ChordsMelody)));
  const testing::Trace trace = stage.trace();
  EXPECT_TRUE(IsSendOn(trace.back(), channel(1)));
  EXPECT_EQ(trace.back().note, 50);
  EXPECT_EQ(Sounding(trace, channel(1)), (std::set<std::int64_t>{79}));
  EXPECT_EQ(Sounding(trace, channel(2)), (std::set<std::int64_t>{59, 62, 67}));
}

// Pitch draws answer 1; the `open`-th gate draw of the bar answers 6, every other one 1.
NoteRecorder::Rule OpenOnlyGate(int open) {
  // The counter sits behind a shared_ptr so every copy of the rule counts the same gate draws.
  auto gates = std::make_shared<int>(0);
  return [gates, open](std::int64_t, std::int64_t max) -> std::int64_t {
    // Pitch draws are the ones whose maximum is 3, and every other draw counts as a gate draw.
    // With open 0 no count matches, since the counter is already 1 at the first comparison.
    if (max == 3) return 1;
    return ++*gates == open ? 6 : 1;
  };
}

TEST(LayeredBarsTest, AMissingPlayerEndsTheBarAtItsFirstUse) {
  struct Case {
    std::string name;
    Arrangement arrangement;
    int missing;
    int openGate;  // 0: none opens
    std::size_t sends;
    double endedAt;
  };
  // Worked: with the melody player missing and gate 3 open, the bar sends the first strike's three
  // chord note-ons and throws at 250000. With no gate open it reaches the release at 4000000 after
  // 45 chord sends (24 note-ons, 21 note-offs) and fails at the first melody note-off. A missing
  // drum player fails after the three chord notes at 0, and a missing chord player fails before
  // any send.
  const std::vector<Case> cases{
      {"melody player, first open gate at step 3", Arrangement::ChordsMelody, 1, 3, 3, 250000},
      {"melody player, first open gate at step 1", Arrangement::ChordsMelodyDrum, 1, 1, 4, 0},
      {"melody player, no gate opens: the release", Arrangement::ChordsMelody, 1, 0, 45, 4000000},
      {"drum player, first hit", Arrangement::ChordsMelodyDrum, 3, 1, 3, 0},
      {"chord player, first note-on", Arrangement::ChordsMelodyDrum, 2, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BarRun run =
        RunBar(1, c.arrangement, OpenOnlyGate(c.openGate),
               [&](testing::ModeThreadHarness& stage) { stage.players().setMissing(c.missing); });
    EXPECT_TRUE(testing::Throws<platform::NilObjectException>(run.error));
    // Sends are the trace less its draws.
    EXPECT_EQ(run.trace.size() - static_cast<std::size_t>(
                                     std::count_if(run.trace.begin(), run.trace.end(), IsDraw)),
              c.sends);
    EXPECT_EQ(run.endedAt, c.endedAt);
    // A run that sent chord notes leaves one triad of three notes sounding.
    EXPECT_EQ(Sounding(run.trace, 2).size(), c.sends == 0 ? 0u : 3u);
    // No case gets a melody note-on out before its error, so nothing sounds on player 1.
    EXPECT_TRUE(Sounding(run.trace, 1).empty());
  }
}

}  // namespace
}  // namespace score
