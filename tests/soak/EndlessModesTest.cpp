// Ten simulated hours of each endless mode that draws its bars: the heap stays flat and the
// players never hold more notes than one bar strikes. Ten simulated minutes of each through the
// real synthesizer: its voices stay few, and none is left once stop has let the tails ring out.
#include <vector>

#include "SoakSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/testing/SoundFonts.h"
#include "platform/threads/Scheduler.h"

namespace soak {
namespace {

using Radio = std::shared_ptr<platform::DesktopRadioButton> (window::Window1::*)();

struct EndlessMode {
  const char* name;
  Radio radio;
  const char* thread;
};
void PrintTo(const EndlessMode& mode, std::ostream* os) {
  *os << mode.name;
}

const EndlessMode kRandom{"random", &window::Window1::Random, "AllRandomThread"};
const EndlessMode kBuildAndLoopRandom{"build and loop random", &window::Window1::buildAndLoopRandom,
                                      "BuildLoopRandomThread"};

// Sends every note to `sink` for the life of the scope.
class NotesTo {
 public:
  explicit NotesTo(platform::NoteSink* sink) { platform::SetNoteSink(sink); }
  ~NotesTo() { platform::SetNoteSink(nullptr); }
  NotesTo(const NotesTo&) = delete;
  NotesTo& operator=(const NotesTo&) = delete;
};

class Endless : public WindowSoak, public ::testing::WithParamInterface<EndlessMode> {
 protected:
  void start() {
    choose(w().OriginalChords());  // "random" is chosen at launch; choosing it again enables "play"
    choose((w().*GetParam().radio)());
    chooseSegment(1);  // "play": the random mode without the recording
    pressStart();
    ASSERT_EQ(runningThreads(), std::vector<std::string>{GetParam().thread});
  }
};

TEST_P(Endless, TenHoursKeepTheHeapFlatAndTheNotesFew) {
  SoundingNotes notes;
  NotesTo sink(&notes);
  start();
  advance(Hour);
  const std::size_t heapAfterAnHour = LiveHeapBytes();
  std::vector<std::size_t> heap;
  for (int hour = 2; hour <= 10; ++hour) {
    advance(Hour);
    heap.push_back(LiveHeapBytes());
  }
  EXPECT_EQ(runningThreads(), std::vector<std::string>{GetParam().thread}) << "still playing";
  RecordProperty("HeapGrowthBytes", std::to_string(static_cast<long long>(heap.back()) -
                                                   static_cast<long long>(heapAfterAnHour)));
  EXPECT_LT(heap.back(), heapAfterAnHour + 64 * 1024)
      << "the heap grew from " << heapAfterAnHour << " to " << heap.back() << " bytes";
  // A bar holds one triad and at most the three pitches of its melody; the drum plays one note.
  EXPECT_LE(notes.mostSounding(chords()), 3u);
  EXPECT_LE(notes.mostSounding(melody()), 3u);
  EXPECT_LE(notes.mostSounding(drums()), 1u);
  EXPECT_GE(notes.sends(), 10 * Hour / Bar * 24) << "at least every chord strike was sent";
  pressStop();
  EXPECT_EQ(notes.sounding(chords()), 0u);
  EXPECT_EQ(notes.sounding(melody()), 0u);
}

TEST_P(Endless, TenMinutesThroughTheSynthesizerKeepItsVoicesFew) {
  // Never started: rendered here, block by block. The bound below is this font's.
  platform::audio::AudioEngine engine{platform::testing::kTimGM6mb};
  ASSERT_TRUE(engine.loadSoundFont());
  NotesTo sink(&engine);
  constexpr int kFrames = platform::audio::kPacedBlockFrames;
  constexpr double kBlockMicros = kFrames * 1e6 / platform::audio::kOutputRate;
  std::vector<float> block(2 * kFrames);
  const auto render = [&](double micros) {
    int most = 0;
    for (const double until = platform::Microseconds() + micros;
         platform::Microseconds() < until;) {
      platform::Scheduler::instance().runUntil(platform::Microseconds() + kBlockMicros);
      engine.mix(block.data(), kFrames);
      most = std::max(most, engine.activeVoices());
    }
    return most;
  };
  start();
  engine.settle();  // the instruments' samples are in before the first note
  render(240e6);    // build and loop random reaches its drum bars after 200 s
  const int early = render(120e6);
  const int late = render(240e6);
  // Strikes, melody notes and drum hits each take a voice or two, and tails overlap; a leak
  // would climb towards the synthesizer's limit of 256 within minutes.
  RecordProperty("MostVoices", std::max(early, late));
  EXPECT_LE(std::max(early, late), 48);
  EXPECT_LE(late, early + 8) << "the voices kept climbing";
  pressStop();
  render(3e6);
  EXPECT_EQ(engine.activeVoices(), 0) << "voices left after stop and three seconds of tails";
}

INSTANTIATE_TEST_SUITE_P(Modes, Endless, ::testing::Values(kRandom, kBuildAndLoopRandom),
                         [](const auto& info) {
                           return std::string(
                               info.param.radio == kRandom.radio ? "Random" : "BuildAndLoopRandom");
                         });

}  // namespace
}  // namespace soak
