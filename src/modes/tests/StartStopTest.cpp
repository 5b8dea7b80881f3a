/*
 * Checks the start and stop handlers. For each radio and selector segment, start runs exactly one
 * named thread, and only the text variant plays the recording, at volume 30. Stop ends every
 * thread and then sends a note-off for each note 1 to 127 on the chord and melody channels, none
 * on drums. Without the recording, the text variant starts nothing and the resources folder is
 * asked once.
 */
#include "ModesFixture.h"

// The start and stop buttons: which thread start runs, what stop silences, and the controls.
namespace modes::testing {
namespace {

using Radio = std::shared_ptr<platform::DesktopRadioButton> (window::Window1::*)();
using platform::testing::IsSend;
using platform::testing::Sounding;

class StartStop : public ModesTest {};

TEST_F(StartStop, StartRunsTheOneThreadOfTheSelectedMode) {
  const struct {
    Radio radio;
    std::int64_t segment;
    const char* thread;
  } rows[] = {
      {&window::Window1::OriginalChords, 0, "OriginalChordsThread"},
      {&window::Window1::OriginalMelody, 0, "OriginalChordsMelodyThread"},
      {&window::Window1::OriginalDrums, 0, "OriginalChordsMelodyDrumThread"},
      {&window::Window1::OneShotChords, 0, "OneShotChordsThread"},
      {&window::Window1::OneShotMelody, 0, "OneShotChordsMelodyThread"},
      {&window::Window1::OneShotDrums, 0, "OneShotChordsMelodyDrumThread"},
      {&window::Window1::RandomChords, 0, "RandomChordsThread"},
      {&window::Window1::RandomChordsMelody, 0, "RandomChordsMelodyThread"},
      {&window::Window1::RandomDrums, 0, "RandomChordMelodyDrumThread"},
      {&window::Window1::Random, 0, "AllRandomThreadOrv"},
      {&window::Window1::Random, 1, "AllRandomThread"},
      {&window::Window1::buildAndLoop, 1, "BuildLoopThread"},
      {&window::Window1::buildAndLoopRandom, 0, "BuildLoopRandomThread"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.thread);
    select((w().*row.radio)());
    selectSegment(row.segment);
    // The selector's state before start, which start must keep.
    const bool selector = w().text_play_select()->Enabled();
    // Volume 100 first, so a 30 afterwards shows start set it, and only for the text thread.
    recording()->setVolume(100);
    pressStart();
    EXPECT_EQ(runningThreads(), std::vector<std::string>{row.thread});
    EXPECT_EQ(controls(), Playing(selector)) << "start leaves the selector as it was";
    const bool text = std::string(row.thread) == "AllRandomThreadOrv";
    EXPECT_EQ(recording()->IsPlaying(), text);
    EXPECT_EQ(recording()->Volume(), text ? 30 : 100);
    pressStop();
    // Plays the recording to its end so the next row starts with it not playing.
    endRecording();
    runUntil(platform::Microseconds() + 2 * Bar);
    EXPECT_TRUE(runningThreads().empty());
  }
}

TEST_F(StartStop, TheFirstStartAfterLaunchRunsTheTextVariant) {
  EXPECT_EQ(controls(), Launch);
  pressStart();
  EXPECT_EQ(runningThreads(), std::vector<std::string>{"AllRandomThreadOrv"});
  EXPECT_TRUE(recording()->IsPlaying());
  EXPECT_EQ(recording()->Volume(), 30);
  EXPECT_EQ(controls(), Playing(false));
}

TEST_F(StartStop, StopSendsNoteOffsOnChordsAndMelodyOnlyAndSetsTheSelectorByTheMode) {
  const struct {
    Radio radio;
    bool selector;
  } cases[] = {{&window::Window1::Random, true},
               {&window::Window1::OriginalChords, false},
               {&window::Window1::buildAndLoopRandom, false}};
  for (const auto& c : cases) {
    select((w().*c.radio)());
    // The selector is set opposite to what stop should leave, so the expected state proves stop
    // set it.
    w().text_play_select()->setEnabled(!c.selector);
    recorder().clear();
    callStop();
    platform::testing::Trace expected;
    // Per note, chords then melody: 254 events in all.
    for (std::int64_t note = 1; note <= 127; ++note) {
      expected.push_back({.channel = chords(), .note = note});
      expected.push_back({.channel = melody(), .note = note});
    }
    EXPECT_EQ(trace(), expected);
    EXPECT_EQ(controls(), Idle(c.selector));
  }
}

// The threads stop before the note-offs: none is left to strike a note the loop has passed.
TEST_F(StartStop, NothingSoundsOnChordsOrMelodyAfterStop) {
  const Radio modes[] = {&window::Window1::OriginalMelody, &window::Window1::RandomDrums,
                         &window::Window1::buildAndLoopRandom};
  for (Radio radio : modes) {
    select((w().*radio)());
    pressStart();
    runUntil(platform::Microseconds() + 1.3 * Bar);
    std::vector<std::string> aliveAtLastNoteOff = {"not reached"};
    // Runs during stop at melody's note-off for 127, the last one sent, and records the threads
    // alive then, which must be none.
    recorder().setSendHook([&](const TraceEvent& e) {
      if (e.channel == melody() && e.note == 127) aliveAtLastNoteOff = runningThreads();
    });
    const std::size_t before = trace().size();
    pressStop();
    recorder().setSendHook({});
    EXPECT_TRUE(aliveAtLastNoteOff.empty());
    runUntil(platform::Microseconds() + 3 * Bar);
    const Trace all = trace();
    const Trace after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // 254 = 127 note-offs on each of chords and melody; nothing else may follow stop.
    EXPECT_EQ(after.size(), 254u);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(),
                            [](const TraceEvent& e) { return IsSend(e) && e.velocity == 0; }));
    EXPECT_TRUE(Sounding(all, chords()).empty());
    EXPECT_TRUE(Sounding(all, melody()).empty());
    EXPECT_TRUE(runningThreads().empty());
  }
}

TEST_F(StartStop, WithoutTheRecordingTextStartsNothingAndStopStillStopsTheModes) {
  int lookups = 0;
  // The folder lookup finds nothing, so there is no recording: start in a fresh window runs no
  // thread and leaves the controls idle with the selector enabled.
  x_tessaran_18_with_text::ResetForTesting([&] {
    ++lookups;
    return std::shared_ptr<platform::FolderItem>();
  });
  pressStart();
  EXPECT_TRUE(runningThreads().empty());
  EXPECT_EQ(controls(), Idle(true));

  select(w().OriginalChords());
  pressStart();
  pressStop();
  runUntil(Bar);
  EXPECT_TRUE(runningThreads().empty());
  EXPECT_EQ(controls(), Idle(false));
  EXPECT_EQ(lookups, 1) << "the resources folder is asked once, never again";
}

TEST_F(StartStop, TheFirstStopLoadsTheRecordingOnce) {
  int lookups = 0;
  x_tessaran_18_with_text::ResetForTesting([&] {
    ++lookups;
    return std::shared_ptr<platform::FolderItem>();
  });
  // Selecting a mode loads nothing; the first stop does the lookup and the second reuses its
  // result.
  select(w().OriginalChords());
  EXPECT_EQ(lookups, 0);
  callStop();
  EXPECT_EQ(lookups, 1);
  callStop();
  EXPECT_EQ(lookups, 1);
}

}  // namespace
}  // namespace modes::testing
