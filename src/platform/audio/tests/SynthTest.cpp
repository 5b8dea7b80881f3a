#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "AudioTestSupport.h"
#include "platform/audio/Synth.h"

using audio_test::peak;
using audio_test::renderSynth;
using platform::audio::Synth;

namespace {

constexpr float kAudible = 0.01f;
constexpr float kSilent = 1e-5f;
constexpr int kRate = platform::audio::kOutputRate;

// The font loaded and the instruments' samples kept, as the loading thread does.
Synth& loaded(Synth& synth, std::initializer_list<std::int64_t> kept) {
  EXPECT_TRUE(synth.loadSoundFont());
  for (std::int64_t instrument : kept) synth.keep(instrument);
  return synth;
}

TEST(SynthTest, ChordSoundsAndFallsSilentAfterItsNoteOffs) {
  Synth synth;
  loaded(synth, {1}).setInstrument(0, 1);
  for (int note : {60, 64, 67}) synth.noteOn(0, note, 100);
  const auto held = renderSynth(synth, 0.5);
  EXPECT_GT(peak(held, 0, kRate / 2), kAudible);

  for (int note : {60, 64, 67}) synth.noteOff(0, note);
  const auto tail = renderSynth(synth, 3.0);
  EXPECT_EQ(synth.activeVoices(), 0);
  EXPECT_LT(peak(tail, 2 * kRate, 3 * kRate), kSilent);
}

TEST(SynthTest, OneNoteOffEndsEveryVoiceOfThatNote) {
  Synth synth;
  loaded(synth, {1}).setInstrument(3, 1);
  synth.noteOn(3, 60, 90);
  renderSynth(synth, 0.1);
  synth.noteOn(3, 60, 90);
  synth.noteOn(3, 72, 90);
  renderSynth(synth, 0.1);
  synth.noteOff(3, 60);
  synth.noteOff(3, 72);
  synth.noteOff(3, 50);  // never struck: harmless
  const auto tail = renderSynth(synth, 3.0);
  EXPECT_EQ(synth.activeVoices(), 0);
  EXPECT_LT(peak(tail, 2 * kRate, 3 * kRate), kSilent);
}

struct Voice {
  std::int64_t instrument;
  int note;
};

class SynthVoiceTest : public testing::TestWithParam<Voice> {};

TEST_P(SynthVoiceTest, Sounds) {
  Synth synth;
  loaded(synth, {GetParam().instrument}).setInstrument(5, GetParam().instrument);
  synth.noteOn(5, GetParam().note, 110);
  EXPECT_GT(peak(renderSynth(synth, 0.5), 0, kRate / 2), kAudible);
}

INSTANTIATE_TEST_SUITE_P(ProgramsOfThePiece, SynthVoiceTest,
                         testing::Values(Voice{1, 60}, Voice{90, 72}, Voice{Synth::kDrumKit, 36}));

// The kit is not the piano: the same note on the same channel sounds different.
TEST(SynthTest, DrumKitIsNotAMelodicProgram) {
  Synth drums;
  Synth piano;
  loaded(drums, {Synth::kDrumKit}).setInstrument(0, Synth::kDrumKit);
  loaded(piano, {1}).setInstrument(0, 1);
  drums.noteOn(0, 36, 110);
  piano.noteOn(0, 36, 110);
  EXPECT_NE(renderSynth(drums, 0.2), renderSynth(piano, 0.2));
}

// An instrument chosen while the font still loads takes effect once it is loaded.
TEST(SynthTest, InstrumentSetBeforeTheLoadIsApplied) {
  Synth early;
  early.setInstrument(2, 90);
  loaded(early, {90});
  Synth late;
  loaded(late, {90}).setInstrument(2, 90);
  for (Synth* synth : {&early, &late}) synth->noteOn(2, 67, 100);
  EXPECT_EQ(renderSynth(early, 0.3), renderSynth(late, 0.3));
}

// Choosing an instrument whose samples are not kept would read them on the rendering thread: the
// choice waits until they are, and then sounds as if kept from the start.
TEST(SynthTest, AnInstrumentIsChosenOnceItsSamplesAreKept) {
  Synth waited;
  Synth kept;
  loaded(waited, {1}).setInstrument(4, 1);
  loaded(kept, {1, 90}).setInstrument(4, 90);
  EXPECT_FALSE(waited.settled(90));
  EXPECT_FALSE(waited.setInstrument(4, 90));
  waited.keep(90);
  EXPECT_TRUE(waited.settled(90));
  EXPECT_TRUE(waited.setInstrument(4, 90));
  for (Synth* synth : {&waited, &kept}) synth->noteOn(4, 72, 100);
  EXPECT_EQ(renderSynth(waited, 0.3), renderSynth(kept, 0.3));
}

// Once the font is read, the instruments chosen before it wait for their samples: a note sent
// before the last of them is kept is not dropped but refused, to be sent again, whether no
// instrument is kept yet or some are.
TEST(SynthTest, NotesWaitOnceTheFontIsReadUntilTheInstrumentsChosenBeforeAreKept) {
  for (const std::int64_t keptFirst : {std::int64_t{0}, Synth::kDrumKit}) {
    SCOPED_TRACE(keptFirst == 0 ? "none kept" : "the drums kept, the piano not yet");
    Synth synth;
    synth.setInstrument(0, 1);
    synth.setInstrument(9, Synth::kDrumKit);
    loaded(synth, {});
    if (keptFirst != 0) synth.keep(keptFirst);
    EXPECT_FALSE(synth.noteOn(0, 60, 100));
    EXPECT_FALSE(synth.noteOn(9, 36, 100));
    EXPECT_FALSE(synth.noteOff(0, 60));
    EXPECT_LT(peak(renderSynth(synth, 0.1), 0, kRate / 10), kSilent);

    synth.keep(1);
    synth.keep(Synth::kDrumKit);
    EXPECT_TRUE(synth.noteOn(0, 60, 100));
    EXPECT_TRUE(synth.noteOn(9, 36, 100));
    EXPECT_GT(peak(renderSynth(synth, 0.3), 0, kRate * 3 / 10), kAudible);
    EXPECT_TRUE(synth.noteOff(0, 60));
  }
}

TEST(SynthTest, UnknownInstrumentsAreIgnored) {
  Synth changed;
  Synth kept;
  loaded(changed, {90}).setInstrument(1, 90);
  loaded(kept, {90}).setInstrument(1, 90);
  for (std::int64_t bad : {0, 129, 16384, -1}) changed.setInstrument(1, bad);
  for (Synth* synth : {&changed, &kept}) synth->noteOn(1, 60, 100);
  EXPECT_EQ(renderSynth(changed, 0.2), renderSynth(kept, 0.2));
}

TEST(SynthTest, WithoutASoundFontItSaysSoOnceAndStaysSilent) {
  Synth synth("/nonexistent/no-such-font.sf2");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(synth.loadSoundFont());
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("timgm6mb-soundfont"), std::string::npos) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;

  synth.setInstrument(0, 1);
  synth.noteOn(0, 60, 100);
  EXPECT_EQ(peak(renderSynth(synth, 0.2), 0, kRate), 0.0f);
  EXPECT_FALSE(synth.ready());
}

}  // namespace
