/*
 * Checks, mode by mode, which bar methods play in what order, in which arrangement, and which
 * instrument settings come first. Each case queues the values the recorder's draw rule hands to
 * bar draws, selects the mode's radio through a member pointer, presses start and runs the clock.
 * The trace is then compared with bars built from Ascending, Concat and ReversedPass. Shuffling
 * modes get a ReversingShuffle, so their order is foreseeable.
 */
#include "ModesFixture.h"

// Which bars each mode plays, in which order, and which instruments it sets first.
namespace modes::testing {
namespace {

using Instruments = std::vector<std::pair<int, std::int64_t>>;
// Pairs of (player number, instrument), as instrumentsSet reports them; each list begins with
// player 2, the chords player in playerOf.
const Instruments ChordsOnly = {{2, 1}};
const Instruments ChordsAndMelody = {{2, 1}, {1, 90}};
const Instruments AllThree = {{2, 1}, {1, 90}, {3, 16385}};

using Radio = std::shared_ptr<platform::DesktopRadioButton> (window::Window1::*)();

struct OrderCase {
  const char* mode;
  Radio radio;
  std::vector<std::int64_t> draws;
  int bars;  // how many bars to listen to
  std::vector<HeardBar> expected;
  Instruments instruments;
};

class ModeOrder : public ModesTest {
 protected:
  void check(const OrderCase& c) {
    SCOPED_TRACE(c.mode);
    queueBarDraws(c.draws);
    select((w().*c.radio)());
    pressStart();
    // Bar n strikes at (n - 1) * Bar, so stopping one tick before bars * Bar hears exactly `bars`
    // bars: 27 gives bars 1 to 25 and then 1 and 2 after the loop.
    runUntil(c.bars * Bar - 1);
    EXPECT_EQ(barsHeard(trace()), c.expected);
    EXPECT_EQ(instrumentsSet(trace()), c.instruments);
  }
};

TEST_F(ModeOrder, OriginalOrderLoopsBackToBarOne) {
  check({"original chords",
         &window::Window1::OriginalChords,
         {},
         27,
         Expect(Concat(Ascending(1, 25), {1, 2}), Arrangement::Chords),
         ChordsOnly});
}

TEST_F(ModeOrder, OriginalMelodyAndDrumsPlayTheirArrangement) {
  check({"original melody",
         &window::Window1::OriginalMelody,
         {},
         26,
         Expect(Concat(Ascending(1, 25), {1}), Arrangement::ChordsMelody),
         ChordsAndMelody});
}

TEST_F(ModeOrder, OriginalDrums) {
  check({"original drums",
         &window::Window1::OriginalDrums,
         {},
         26,
         Expect(Concat(Ascending(1, 25), {1}), Arrangement::ChordsMelodyDrum),
         AllThree});
}

TEST_F(ModeOrder, RandomBarModesPlayEachDrawnBarOfTheirArrangement) {
  const std::vector<std::int64_t> draws = {1, 25, 13, 13, 7};
  const std::vector<int> bars = {1, 25, 13, 13, 7};
  const OrderCase cases[] = {
      {"random chords", &window::Window1::RandomChords, draws, 5, Expect(bars, Arrangement::Chords),
       ChordsOnly},
      {"random melody", &window::Window1::RandomChordsMelody, draws, 5,
       Expect(bars, Arrangement::ChordsMelody), ChordsAndMelody},
      {"random drums", &window::Window1::RandomDrums, draws, 5,
       Expect(bars, Arrangement::ChordsMelodyDrum), AllThree},
  };
  // Between cases the mode is stopped and given a bar to wind down, the trace is dropped and the
  // clock rewound to 0, so each case starts as at a fresh start.
  for (const OrderCase& c : cases) {
    check(c);
    pressStop();
    runUntil(platform::Microseconds() + Bar);
    recorder().clear();
    platform::Scheduler::instance().useSimulatedClock(0);
  }
}

TEST_F(ModeOrder, AllRandomDrawsAmongAllSeventyFiveBars) {
  // With segment 1 Random runs AllRandomThread rather than the text variant. The expected bars
  // show draw d playing bar (d - 1) / 3 + 1 in arrangement (d - 1) mod 3: 37 gives bar 13 with
  // chords, 75 gives bar 25 with drums.
  selectSegment(1);  // "play"
  check({"random",
         &window::Window1::Random,
         {1, 2, 3, 75, 37},
         5,
         {Expect(1, Arrangement::Chords), Expect(1, Arrangement::ChordsMelody),
          Expect(1, Arrangement::ChordsMelodyDrum), Expect(25, Arrangement::ChordsMelodyDrum),
          Expect(13, Arrangement::Chords)},
         AllThree});
}

TEST_F(ModeOrder, BuildAndLoopAddsALayerPerPassThenLoopsTheDrumBars) {
  check({"build and loop",
         &window::Window1::buildAndLoop,
         {},
         77,
         Concat(Concat(Expect(Ascending(1, 25), Arrangement::Chords),
                       Expect(Ascending(1, 25), Arrangement::ChordsMelody)),
                Expect(Concat(Ascending(1, 25), {1, 2}), Arrangement::ChordsMelodyDrum)),
         AllThree});
}

TEST_F(ModeOrder, BuildAndLoopRandomShufflesTwoPassesThenDrawsDrumBars) {
  ReversingShuffle shuffle;
  check({"build and loop random",
         &window::Window1::buildAndLoopRandom,
         {5, 5, 20},
         53,
         Concat(Concat(Expect(ReversedPass(), Arrangement::Chords),
                       Expect(ReversedPass(), Arrangement::ChordsMelody)),
                Expect({5, 5, 20}, Arrangement::ChordsMelodyDrum)),
         AllThree});
  // The shuffle is asked once per bar of each shuffled pass, on a list one shorter each time: 25
  // down to 1, twice.
  std::vector<std::size_t> sizes;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t n = 25; n >= 1; --n) sizes.push_back(n);
  }
  EXPECT_EQ(shuffle.sizes(), sizes);
}

// Stopped during bar 13 and started again at 14 bars; the trace, cleared at stop, must show the
// chord instrument set again and bars 1 and 2, not 14 and 15.
TEST_F(ModeOrder, StartingAgainAfterStopBeginsAtBarOneWithTheInstruments) {
  select(w().OriginalChords());
  pressStart();
  runUntil(12.5 * Bar);
  pressStop();
  recorder().clear();
  runUntil(14 * Bar);
  pressStart();
  runUntil(16 * Bar - 1);
  EXPECT_EQ(instrumentsSet(trace()), ChordsOnly);
  EXPECT_EQ(barsHeard(trace()), Expect({1, 2}, Arrangement::Chords));
}

}  // namespace
}  // namespace modes::testing
