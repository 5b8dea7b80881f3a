/*
 * Checks the score table that ScoreBars returns, and the numbering that maps a playable number to
 * a bar and an arrangement. The row tests read all 25 rows directly. They cover numbering from 1,
 * ascending triads within 56 to 69, melody sets within 68 to 81, and voice steps of at most two
 * semitones between neighbouring bars. They also cover the exact groups of identical rows and the
 * octave relation of melody to triad. The last test expands TESSARAN_BAR_METHODS and compares the
 * bar methods it lists with a hand-built order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "score/Score.h"

namespace score {
namespace {

using Notes = std::array<std::int64_t, 3>;

TEST(ScoreTableTest, RowsAreNumberedAndTriadsAscendWithinTheirRange) {
  const auto& bars = ScoreBars();
  std::set<Notes> distinct;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ScoreBar& row = bars[i];
    SCOPED_TRACE(row.bar);
    // Row i holds bar i + 1, so ScoreBars()[b - 1] is bar b, as the indexing in later tests relies
    // on.
    EXPECT_EQ(row.bar, static_cast<int>(i) + 1);
    EXPECT_TRUE(row.triad[0] < row.triad[1] && row.triad[1] < row.triad[2]);
    EXPECT_GE(row.triad[0], 56);
    EXPECT_LE(row.triad[2], 69);
    EXPECT_TRUE(row.melody[0] < row.melody[1] && row.melody[1] < row.melody[2]);
    // Every melody pitch lies inside the end-of-bar release.
    EXPECT_GE(row.melody[0], 68);
    EXPECT_LE(row.melody[2], 81);
    distinct.insert(row.triad);
  }
  // The 25 rows hold 16 different triads.
  EXPECT_EQ(distinct.size(), 16u);
  EXPECT_EQ(bars[16].triad[0], 56);  // bar 17 holds the lowest note
}

TEST(ScoreTableTest, EachVoiceMovesAtMostTwoSemitonesAroundTheLoop) {
  const auto& bars = ScoreBars();
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ScoreBar& from = bars[i];
    // The modulo pairs the last bar with the first, so the move from bar 25 back to bar 1 is
    // checked too.
    const ScoreBar& to = bars[(i + 1) % bars.size()];
    for (std::size_t voice = 0; voice < 3; ++voice) {
      EXPECT_LE(std::abs(from.triad[voice] - to.triad[voice]), 2)
          << "bar " << from.bar << " to " << to.bar << ", voice " << voice;
    }
  }
}

TEST(ScoreTableTest, IdenticalRowsFormExactlyTheKnownGroups) {
  // Rows are keyed by triad and melody together; each bar list comes out ascending because rows
  // are visited in order.
  std::map<std::pair<Notes, Notes>, std::vector<int>> groups;
  for (const ScoreBar& row : ScoreBars()) groups[{row.triad, row.melody}].push_back(row.bar);
  std::set<std::vector<int>> found;
  for (const auto& [content, bars] : groups) found.insert(bars);
  // Sixteen groups that cover bars 1 to 25 once each; for example bars 2, 10 and 25 share one
  // content.
  const std::set<std::vector<int>> expected{
      {1}, {2, 10, 25}, {3, 14},  {4, 19}, {5, 20}, {6, 21}, {7, 22}, {8, 23},
      {9}, {11},        {12, 18}, {13},    {15},    {16},    {17},    {24}};
  EXPECT_EQ(found, expected);
}

TEST(ScoreTableTest, MelodySetsAreTheTriadAnOctaveUpExceptBarSixteen) {
  for (const ScoreBar& row : ScoreBars()) {
    // Bar 16 keeps bar 15's melody set, which is checked after the loop.
    if (row.bar == 16) continue;
    EXPECT_EQ(row.melody, (Notes{row.triad[0] + 12, row.triad[1] + 12, row.triad[2] + 12}))
        << "bar " << row.bar;
  }
  // Index 15 is bar 16 and index 14 is bar 15.
  EXPECT_EQ(ScoreBars()[15].triad, (Notes{57, 61, 64}));
  EXPECT_EQ(ScoreBars()[15].melody, (Notes{69, 73, 78}));  // bar 15's set, not 69 73 76
  EXPECT_EQ(ScoreBars()[14].melody, ScoreBars()[15].melody);
}

// As the cases show, numbers run bar by bar with three arrangements each, in the order Chords,
// ChordsMelody, ChordsMelodyDrum. For n = 29, (29 - 1) / 3 = 9 gives bar 10, and (29 - 1) % 3 = 1
// gives ChordsMelody.
TEST(ScoreTableTest, PlayableNumbersRunOverBarsThenArrangements) {
  struct Case {
    int n;
    int bar;
    Arrangement arrangement;
  };
  for (const Case& c :
       {Case{1, 1, Arrangement::Chords}, Case{2, 1, Arrangement::ChordsMelody},
        Case{3, 1, Arrangement::ChordsMelodyDrum}, Case{4, 2, Arrangement::Chords},
        Case{28, 10, Arrangement::Chords}, Case{29, 10, Arrangement::ChordsMelody},
        Case{30, 10, Arrangement::ChordsMelodyDrum}, Case{75, 25, Arrangement::ChordsMelodyDrum}}) {
    const PlayableBar p = FromPlayableNumber(c.n);
    EXPECT_EQ(p.bar, c.bar) << c.n;
    EXPECT_EQ(p.arrangement, c.arrangement) << c.n;
  }
  // Every number from 1 to 75 must survive the round trip.
  for (int n = 1; n <= 75; ++n) {
    const PlayableBar p = FromPlayableNumber(n);
    EXPECT_EQ(PlayableNumber(p.bar, p.arrangement), n);
  }
  // Valid numbers are 1 to 75 and valid bars 1 to 25; anything outside throws out_of_range.
  EXPECT_THROW(FromPlayableNumber(0), std::out_of_range);
  EXPECT_THROW(FromPlayableNumber(76), std::out_of_range);
  EXPECT_THROW(PlayableNumber(26, Arrangement::Chords), std::out_of_range);
}

TEST(ScoreTableTest, BarMethodListHoldsEveryBarOnceInMemberOrder) {
  std::vector<std::pair<int, Arrangement>> listed;
// TESSARAN_BAR_METHODS calls the macro it is given once per bar method, with the bar number and
// arrangement suffix, so this definition records them in member order.
#define TESSARAN_LIST_BAR(N, Suffix) listed.emplace_back(N, Arrangement::Suffix);
  TESSARAN_BAR_METHODS(TESSARAN_LIST_BAR)
#undef TESSARAN_LIST_BAR

  using A = Arrangement;
  // Expected start: bar 1 with drums, then bars 2 to 10 with melody, then bar 1 melody and chords,
  // then bars 2 to 10 as drum-and-chords pairs.
  std::vector<std::pair<int, Arrangement>> expected{{1, A::ChordsMelodyDrum}};
  for (int bar = 2; bar <= 10; ++bar) expected.emplace_back(bar, A::ChordsMelody);
  expected.emplace_back(1, A::ChordsMelody);
  expected.emplace_back(1, A::Chords);
  for (int bar = 2; bar <= 10; ++bar) {
    expected.emplace_back(bar, A::ChordsMelodyDrum);
    expected.emplace_back(bar, A::Chords);
  }
  const std::set<int> ascending{11, 13};
  const std::set<int> descending{12, 14, 19, 22};
  // From bar 11 on, each bar lists its three arrangements together, in one of three orders picked
  // by the two sets; the total is 75 entries.
  for (int bar = 11; bar <= 25; ++bar) {
    const std::vector<A> order =
        ascending.count(bar)    ? std::vector<A>{A::Chords, A::ChordsMelody, A::ChordsMelodyDrum}
        : descending.count(bar) ? std::vector<A>{A::ChordsMelodyDrum, A::ChordsMelody, A::Chords}
                                : std::vector<A>{A::Chords, A::ChordsMelodyDrum, A::ChordsMelody};
    for (A a : order) expected.emplace_back(bar, a);
  }
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace score
