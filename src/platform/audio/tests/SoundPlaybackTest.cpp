/*
 * Drives AudioEngine::mix by hand, one paced block at a time, with counting recordings in which
 * every frame holds a distinct value. The tests check when IsPlaying turns false, how mono and
 * stereo reach the two sides, and how volume scales and clamps. They also cover Stop and a
 * restart, and show sounds adding on top of the synthesizer. The last test calls Play, Stop,
 * setVolume and IsPlaying while another thread mixes. A played Sound is heard in an engine's mix
 * without ever being passed to that engine. Each test runs on the Scheduler's simulated clock and
 * restores the real one afterwards.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AudioTestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Sound.h"
#include "platform/threads/Scheduler.h"

using audio_test::fixture;
using audio_test::Stereo;
using platform::Sound;
using platform::audio::AudioEngine;
using platform::audio::Pcm;

namespace {

// Each mix asks for the block size the paced output uses.
constexpr int kBlock = platform::audio::kPacedBlockFrames;

// What a recording's 16-bit sample `value` sounds as at the output.
float heard(double value) {
  // Divides by 32768 so that 16-bit full scale maps to ±1.0; for example, 16384 is heard as 0.5.
  return static_cast<float>(value / 32768);
}

// A recording whose frame i holds i + 1 on the left (and -(i + 1) on the right when stereo).
std::shared_ptr<Sound> countingSound(std::int64_t frames, int channels) {
  Pcm pcm{channels, {}};
  for (std::int64_t i = 0; i < frames; ++i) {
    // Values start at 1, so no played frame is zero; a zero in the output means nothing was played
    // there.
    pcm.samples.push_back(static_cast<std::int16_t>(i + 1));
    if (channels == 2) pcm.samples.push_back(static_cast<std::int16_t>(-(i + 1)));
  }
  return std::make_shared<Sound>(std::move(pcm));
}

// The engine, without a device and without a SoundFont, so only sounds are heard.
class SoundPlaybackTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Scheduler::instance().adoptMainThread();
    platform::Scheduler::instance().useSimulatedClock(0);
  }
  void TearDown() override { platform::Scheduler::instance().useRealClock(); }

  // Interleaved stereo: two floats per frame, left first.
  Stereo block() {
    Stereo out(2 * kBlock);
    engine_.mix(out.data(), kBlock);
    return out;
  }

  AudioEngine engine_{"/nonexistent/no-font.sf2"};
};

// Playing ends with the block that hands out the last frame: not before, not a block later.
TEST_F(SoundPlaybackTest, IsPlayingUntilTheLastFrameIsHandedOut) {
  // Lengths around block edges: one frame, one short of a block, exactly one, one over, two
  // blocks, and a length that is not a multiple.
  for (std::int64_t frames : {1, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock, 1000}) {
    SCOPED_TRACE(frames);
    const auto sound = countingSound(frames, 1);
    EXPECT_FALSE(sound->IsPlaying());
    sound->Play();
    std::int64_t handedOut = 0;
    // Mixes each block that cannot yet hold the last frame; with kBlock + 1 frames, one block goes
    // here and the last frame lands at index 0 of the next.
    while (handedOut + kBlock < frames) {
      block();
      handedOut += kBlock;
      EXPECT_TRUE(sound->IsPlaying()) << handedOut;
    }
    const auto last = block();
    EXPECT_FALSE(sound->IsPlaying());
    const auto lastFrame = frames - handedOut - 1;  // its place in the last block
    // The left side of the last frame holds the frame count, since frame i holds i + 1.
    EXPECT_EQ(last[2 * lastFrame], heard(static_cast<double>(frames)));
    // The frame after the last one must be silent, unless the sound filled the block to its end.
    if (lastFrame + 1 < kBlock) {
      EXPECT_EQ(last[2 * (lastFrame + 1)], 0.0f);
    }
  }
}

TEST_F(SoundPlaybackTest, DecodedRecordingPlaysForExactlyItsLength) {
  const auto sound = Sound::Open(fixture("sine-44100-mono-22050.mp3"));
  ASSERT_NE(sound, nullptr);
  ASSERT_EQ(sound->frames(), 22050);
  sound->Play();
  // Rounds up: the number of blocks that hold 22050 frames.
  const int blocks = (22050 + kBlock - 1) / kBlock;
  for (int k = 1; k < blocks; ++k) {
    block();
    ASSERT_TRUE(sound->IsPlaying()) << k;
  }
  const auto last = block();
  EXPECT_FALSE(sound->IsPlaying());
  // The place of frame 22049 inside the final block.
  const int lastFrame = 22050 - (blocks - 1) * kBlock - 1;
  EXPECT_NE(last[2 * lastFrame], 0.0f);
}

TEST_F(SoundPlaybackTest, MonoGoesToBothSidesAndStereoKeepsItsSides) {
  const auto mono = countingSound(4, 1);
  const auto stereo = countingSound(3, 2);
  mono->Play();
  stereo->Play();
  const auto out = block();
  // Mono adds i + 1 to both sides; stereo adds i + 1 left and -(i + 1) right. So frames 0 to 2
  // read 2(i + 1) and 0, frame 3 has mono alone, and frame 4 is silent.
  EXPECT_EQ(Stereo(out.begin(), out.begin() + 10),
            (Stereo{heard(1 + 1), heard(1 - 1), heard(2 + 2), heard(2 - 2), heard(3 + 3),
                    heard(3 - 3), heard(4), heard(4), 0, 0}));
}

TEST_F(SoundPlaybackTest, VolumeScalesAndIsClamped) {
  struct Case {
    std::int64_t set;
    std::int64_t kept;
  };
  // Volume is kept within 0 to 100: 150 keeps 100, and -5 keeps 0.
  for (const Case c : {Case{100, 100}, Case{30, 30}, Case{0, 0}, Case{150, 100}, Case{-5, 0}}) {
    SCOPED_TRACE(c.set);
    const auto sound = countingSound(2, 1);
    sound->setVolume(c.set);
    EXPECT_EQ(sound->Volume(), c.kept);
    sound->Play();
    const auto out = block();
    // out[2] is the left side of frame 1, whose value 2 is scaled by kept / 100.
    EXPECT_FLOAT_EQ(out[2], heard(2.0 * static_cast<double>(c.kept) / 100));
  }
}

TEST_F(SoundPlaybackTest, StopEndsAtOnceAndPlayStartsAgainFromTheStart) {
  const auto sound = countingSound(10 * kBlock, 1);
  sound->Play();
  block();
  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
  // Once stopped, a whole block is silent even though nine blocks were left.
  EXPECT_EQ(audio_test::peak(block(), 0, kBlock), 0.0f);
  sound->Stop();  // on a stopped sound: nothing
  sound->Play();
  EXPECT_TRUE(sound->IsPlaying());
  // Play after Stop starts from frame 0, whose value is 1.
  EXPECT_EQ(block()[0], heard(1));
}

TEST_F(SoundPlaybackTest, SoundsAddToTheSynthesizer) {
  AudioEngine engine;
  ASSERT_TRUE(engine.loadSoundFont());
  engine.setInstrument(0, 1);
  // Both engines settle before their note, so their synthesizer output can be compared sample for
  // sample.
  engine.settle();  // the piano's samples are in before the note, in both engines alike
  engine.playNote(0, 60, 100);
  const auto sound = countingSound(100 * kBlock, 1);
  Stereo withSound(2 * kBlock * 20);
  Stereo without(2 * kBlock * 20);
  AudioEngine reference;
  ASSERT_TRUE(reference.loadSoundFont());
  reference.setInstrument(0, 1);
  reference.settle();
  reference.playNote(0, 60, 100);
  sound->setVolume(50);
  sound->Play();
  // The sound plays only while this engine mixes; it is stopped before the reference mixes, so
  // only one of the outputs holds it.
  for (int k = 0; k < 20; ++k) engine.mix(withSound.data() + 2 * kBlock * k, kBlock);
  sound->Stop();
  for (int k = 0; k < 20; ++k) reference.mix(without.data() + 2 * kBlock * k, kBlock);
  EXPECT_GT(audio_test::peak(without, 0, 20 * kBlock), 0.01f);
  // At volume 50 the sound adds 0.5 * (i + 1) at frame i; checked at the first frame, two middle
  // ones and the last one.
  for (int i : {0, 1000, 10 * kBlock, 20 * kBlock - 1}) {
    EXPECT_FLOAT_EQ(withSound[2 * i], without[2 * i] + heard(0.5 * (i + 1))) << i;
  }
}

// A mode thread polls IsPlaying while the output plays the sound and the main thread stops it.
TEST_F(SoundPlaybackTest, PlayStopAndIsPlayingFromOtherThreads) {
  const auto sound = countingSound(1000 * kBlock, 2);
  std::atomic<bool> done{false};
  std::thread output([&] {
    Stereo out(2 * kBlock);
    while (!done) engine_.mix(out.data(), kBlock);
  });
  std::thread poller([&] {
    while (!done) (void)sound->IsPlaying();
  });
  // Only the final state is checked; the threads racing the loop must simply keep running and
  // join.
  for (int i = 0; i < 200; ++i) {
    sound->Play();
    sound->setVolume(i % 101);
    sound->Stop();
  }
  // The loop ends with Stop, so IsPlaying reads false while the output thread is still mixing.
  EXPECT_FALSE(sound->IsPlaying());
  // done is set only after the check, so that check runs while the other threads are still calling
  // in.
  done = true;
  output.join();
  poller.join();
}

}  // namespace
