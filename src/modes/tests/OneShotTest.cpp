/*
 * Checks the one-shot modes. Each plays a single pass through all 25 bars in the order a
 * ReversingShuffle gives, after which its update handler brings back idle controls with no thread
 * running. Other cases restart after the end, stop midway, throw from a draw inside a bar, and
 * call both update handlers directly with batches of dictionaries.
 */
#include "ModesFixture.h"
#include "platform/Exceptions.h"

// One shuffled pass through the 25 bars, then the window handed back by the update handler.
namespace modes::testing {
namespace {

using Radio = std::shared_ptr<platform::DesktopRadioButton> (window::Window1::*)();

class OneShot : public ModesTest {};

TEST_F(OneShot, EachModePlaysEveryBarOnceThenResetsTheControls) {
  const struct {
    const char* mode;
    Radio radio;
    Arrangement arrangement;
  } cases[] = {
      {"one shot chords", &window::Window1::OneShotChords, Arrangement::Chords},
      {"one shot melody", &window::Window1::OneShotMelody, Arrangement::ChordsMelody},
      {"one shot drums", &window::Window1::OneShotDrums, Arrangement::ChordsMelodyDrum},
  };
  // A new shuffle per case restarts its recorded sizes; each case runs a bar past its pass, so no
  // thread is left for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ReversingShuffle shuffle;
    recorder().clear();
    select((w().*c.radio)());
    pressStart();
    const double start = platform::Microseconds();
    // The pass ends at start + 25 * Bar; one tick before, the controls still show playing, and by
    // start + 26 * Bar they are idle.
    runUntil(start + 25 * Bar - 1);
    EXPECT_EQ(controls(), Playing(false)) << "the pass has not ended yet";
    runUntil(start + 26 * Bar);
    EXPECT_EQ(barsHeard(trace()), Expect(ReversedPass(), c.arrangement));
    EXPECT_EQ(shuffle.sizes(),
              (std::vector<std::size_t>{25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                        12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1}));
    EXPECT_TRUE(runningThreads().empty());
    EXPECT_EQ(controls(), Idle(false)) << "the selector keeps the state selection gave it";
    EXPECT_TRUE((w().*c.radio)()->Value());
  }
}

TEST_F(OneShot, StartedAgainAfterItsEndPlaysANewFullPass) {
  select(w().OneShotChords());
  pressStart();
  // After the first pass the restart plays bars 25 and 1, the head of a new reversed pass, and the
  // shuffle sees a full list of 25 again.
  runUntil(26 * Bar);
  recorder().clear();
  ReversingShuffle shuffle;
  pressStart();
  runUntil(28 * Bar - 1);
  EXPECT_EQ(instrumentsSet(trace()), (std::vector<std::pair<int, std::int64_t>>{{2, 1}}));
  EXPECT_EQ(barsHeard(trace()), Expect({25, 1}, Arrangement::Chords));
  EXPECT_EQ(shuffle.sizes().front(), 25u);
}

TEST_F(OneShot, StopDuringThePassEndsItWithoutAnUpdate) {
  select(w().OneShotMelody());
  pressStart();
  runUntil(3.5 * Bar);
  pressStop();
  recorder().clear();
  runUntil(30 * Bar);
  EXPECT_TRUE(trace().empty());
  EXPECT_TRUE(runningThreads().empty());
  EXPECT_EQ(controls(), Idle(false));
}

TEST_F(OneShot, AnExceptionInABarEndsThePassWithoutAnUpdate) {
  select(w().OneShotMelody());
  int pitchDraws = 0;
  // Replaces the fixture's rule: the twentieth draw with max 3 throws, which the expectations
  // place in bar 2; other draws return 6 for max 16 and 1 otherwise.
  recorder().setDrawRule([&](std::int64_t, std::int64_t max) -> std::int64_t {
    if (max == 3 && ++pitchDraws == 20) throw platform::NilObjectException();
    return max == 16 ? 6 : 1;
  });
  ::testing::internal::CaptureStderr();
  pressStart();
  runUntil(30 * Bar);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NilObjectException"), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line, and the process goes on";
  EXPECT_EQ(barsHeard(trace()).size(), 2u) << "bar 2 was the last";
  EXPECT_TRUE(runningThreads().empty());
  EXPECT_EQ(controls(), Playing(false)) << "only stop gives the window back";
}

// The two update handlers that end a performance, given batches as the platform delivers them.
TEST_F(OneShot, UpdateHandlersResetOncePerStopAndIgnoreOtherDictionaries) {
  auto stop = std::make_shared<platform::Dictionary>();
  stop->setValue("stop", true);
  auto other = std::make_shared<platform::Dictionary>();
  other->setValue("bar", 3LL);
  // Empty, one dictionary without stop, two stops, and a stop after another dictionary; `ends` is
  // true just for batches holding a stop key.
  const platform::DictionaryArray batches[] = {{}, {other}, {stop, stop}, {other, stop}};
  for (const auto& batch : batches) {
    for (bool textVariant : {false, true}) {
      SCOPED_TRACE(::testing::Message() << batch.size() << " dictionaries, text " << textVariant);
      select(w().OneShotChords());
      pressStart();
      const bool ends =
          std::any_of(batch.begin(), batch.end(), [](const auto& d) { return d->HasKey("stop"); });
      {
        platform::MainHandlerScope handler;
        if (textVariant) {
          w().AllRandomThreadOrv_UserInterfaceUpdate(*w().AllRandomThreadOrv(), batch);
        } else {
          w().OneShotChordsThread_UserInterfaceUpdate(*w().OneShotChordsThread(), batch);
        }
      }
      // After the text variant's update, play stays disabled and stop enabled, while the wheel is
      // hidden and the modes and selector are enabled.
      const ControlState afterText{false, true, false, true, true};
      EXPECT_EQ(controls(), !ends ? Playing(false) : textVariant ? afterText : Idle(false));
      // Stop and a bar of simulated time end whatever still runs before the next case.
      pressStop();
      runUntil(platform::Microseconds() + Bar);
    }
  }
}

}  // namespace
}  // namespace modes::testing
