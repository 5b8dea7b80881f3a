// Loads from the disk happen on the engine's own loading thread; the thread that mixes never waits
// for them. The font's file is read here through a gate the test shuts, so that a load stops in
// the middle, holding the synthesizer's lock, for as long as the test likes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

#include "AudioTestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/testing/SoundFonts.h"
#include "platform/threads/Scheduler.h"

using audio_test::firstSounding;
using audio_test::peak;
using audio_test::Stereo;
using platform::audio::AudioEngine;
using platform::audio::Synth;

namespace {

constexpr int kBlock = platform::audio::kPacedBlockFrames;
constexpr double kBlockMicros = kBlock * 1e6 / platform::audio::kOutputRate;

// While shut, every read of a font file stops until the gate opens again.
class Gate {
 public:
  static Gate& instance() {
    static Gate gate;
    return gate;
  }
  void shut() {
    std::lock_guard lock(mutex_);
    shut_ = true;
    stopped_ = 0;
  }
  void open() {
    std::lock_guard lock(mutex_);
    shut_ = false;
    changed_.notify_all();
  }
  // The gate shuts itself as the first file is opened once `when` holds.
  void shutAtOpenOnce(std::function<bool()> when) {
    std::lock_guard lock(mutex_);
    shutWhen_ = std::move(when);
    stopped_ = 0;
  }
  // The loading thread, as it opens a file.
  void opening() {
    std::lock_guard lock(mutex_);
    if (shutWhen_ && shutWhen_()) {
      shut_ = true;
      shutWhen_ = nullptr;
    }
  }
  // The test's thread: until a read has stopped at the gate.
  void awaitStoppedRead() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopped_ > 0; });
  }
  // The loading thread.
  void pass() {
    std::unique_lock lock(mutex_);
    if (!shut_) return;
    ++stopped_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !shut_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool shut_ = false;
  int stopped_ = 0;
  std::function<bool()> shutWhen_;
};

FILE* file(void* handle) {
  return static_cast<FILE*>(handle);
}

const platform::audio::FontFileAccess kGatedFiles{
    [](const char* name) -> void* {
      Gate::instance().opening();
      return std::fopen(name, "rb");
    },
    [](void* buffer, fluid_long_long_t count, void* handle) {
      Gate::instance().pass();
      const auto size = static_cast<std::size_t>(count);
      return std::fread(buffer, 1, size, file(handle)) == size ? FLUID_OK : FLUID_FAILED;
    },
    [](void* handle, fluid_long_long_t offset, int origin) {
      return fseeko(file(handle), static_cast<off_t>(offset), origin) == 0 ? FLUID_OK
                                                                           : FLUID_FAILED;
    },
    [](void* handle) { return std::fclose(file(handle)) == 0 ? FLUID_OK : FLUID_FAILED; },
    [](void* handle) -> fluid_long_long_t { return ftello(file(handle)); },
};

class EngineLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Scheduler::instance().adoptMainThread();
    platform::Scheduler::instance().useSimulatedClock(0);
  }
  void TearDown() override {
    Gate::instance().shutAtOpenOnce(nullptr);
    Gate::instance().open();
    platform::Scheduler::instance().useRealClock();
  }

  // Mixes `blocks` blocks, each at its own moment on the simulated clock, onto the output so far.
  void mix(int blocks) {
    for (int k = 0; k < blocks; ++k, ++block_) {
      platform::Scheduler::instance().runUntil(block_ * kBlockMicros);
      out_.resize(out_.size() + 2 * kBlock);
      engine_.mix(out_.data() + out_.size() - 2 * kBlock, kBlock);
    }
  }
  std::int64_t frames() const { return static_cast<std::int64_t>(out_.size() / 2); }

  AudioEngine engine_{platform::testing::kTimGM6mb, kGatedFiles};
  Stereo out_;
  std::int64_t block_ = 0;
};

// The synthesizer holds its lock for the whole load of the font; the mix goes on meanwhile, and
// the notes sent before the font is in are dropped, not played late.
TEST_F(EngineLoadTest, TheMixGoesOnWhileTheFontLoads) {
  Gate::instance().shut();
  engine_.loadSoundFontInBackground();
  Gate::instance().awaitStoppedRead();
  engine_.setInstrument(0, 1);
  engine_.playNote(0, 60, 100);
  mix(100);
  EXPECT_EQ(peak(out_, 0, frames()), 0.0f);

  Gate::instance().open();
  engine_.settle();
  mix(100);
  EXPECT_EQ(peak(out_, 0, frames()), 0.0f) << "a note sent during the load sounded";
  const auto sent = frames();
  engine_.playNote(0, 64, 100);
  mix(100);
  EXPECT_GT(peak(out_, sent, frames()), 0.01f) << "the first note once the font is in";
}

// Instruments chosen before the font is in are kept once it is read; the notes sent after the
// font is read, while their samples load, wait for them and then sound.
TEST_F(EngineLoadTest, NotesSentAsTheFontComesInWaitForTheInstrumentsChosenBefore) {
  engine_.setInstrument(0, 1);
  engine_.setInstrument(1, 90);
  mix(2);
  // The pad's samples are read from a file opened for them, once the font is read.
  Gate::instance().shutAtOpenOnce([this] { return engine_.fontRead(); });
  engine_.loadSoundFontInBackground();
  Gate::instance().awaitStoppedRead();
  const auto sent = frames();
  engine_.playNote(0, 60, 100);
  engine_.playNote(1, 72, 100);
  mix(100);
  EXPECT_LT(peak(out_, 0, frames()), 1e-5f) << "a note sounded before its instrument was in";

  Gate::instance().open();
  engine_.settle();
  mix(20);
  EXPECT_GT(peak(out_, sent, frames()), 0.01f) << "the notes sent as the font came in";
  EXPECT_GE(engine_.activeVoices(), 2) << "the piano and the pad";
}

// An instrument's samples load while voices sound: they play on, and the notes sent after the
// choice wait for it, in order, none dropped. Their wait does not lengthen the latency: once all
// is quiet again, a kick still sounds at its own frame.
TEST_F(EngineLoadTest, NotesWaitForTheirInstrumentWhileTheVoicesPlayOn) {
  ASSERT_TRUE(engine_.loadSoundFont());
  engine_.setInstrument(0, 1);
  engine_.setInstrument(2, Synth::kDrumKit);
  engine_.settle();
  engine_.playNote(0, 60, 100);
  mix(20);
  const int piano = engine_.activeVoices();
  ASSERT_GT(piano, 0);

  Gate::instance().shut();
  engine_.setInstrument(1, 90);
  Gate::instance().awaitStoppedRead();
  engine_.playNote(1, 72, 100);
  engine_.playNote(0, 67, 100);
  const auto stopped = frames();
  mix(100);
  EXPECT_GT(peak(out_, frames() - kBlock, frames()), 0.001f) << "the piano stopped sounding";

  Gate::instance().open();
  engine_.settle();
  mix(20);
  EXPECT_GE(engine_.activeVoices(), piano + 2) << "the pad and the second piano note";
  for (const auto& [channel, note] : {std::pair{0, 60}, {1, 72}, {0, 67}}) {
    engine_.playNote(channel, note, 0);
  }
  mix(static_cast<int>(4 * platform::audio::kOutputRate / kBlock));
  ASSERT_EQ(peak(out_, frames() - platform::audio::kOutputRate / 2, frames()), 0.0f)
      << "still rendering";
  ASSERT_GT(frames(), stopped);

  // Sent at the last block's moment, the kick sounds one paced latency after that block's first
  // frame, on the synthesizer's grid.
  const auto sentAt = frames() - kBlock;
  engine_.playNote(2, 36, 120);
  mix(100);
  const auto due = sentAt + static_cast<std::int64_t>(platform::audio::kPacedLatencyMicros *
                                                      platform::audio::kOutputRate / 1e6);
  const auto onset = firstSounding(out_, sentAt, 1e-6f);
  EXPECT_GE(onset, due);
  EXPECT_LE(onset, due + 64 + 3);
}

}  // namespace
