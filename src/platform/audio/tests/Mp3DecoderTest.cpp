/*
 * Checks DecodeMp3 against fixture files. A 44.1 kHz mono sine decodes to exactly its frame count,
 * and a 48 kHz stereo one comes out resampled to the output rate. Zero crossings stand in for
 * pitch: a wrong resampling ratio would change their count. Damaged, missing and non-file inputs
 * each throw DecodeError. Sound::Open turns the same failure into nullptr and a single line on
 * stderr.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "AudioTestSupport.h"
#include "platform/audio/Mp3Decoder.h"
#include "platform/audio/Sound.h"

using audio_test::fixture;
using audio_test::TempFolder;
using platform::audio::DecodeError;
using platform::audio::DecodeMp3;
using platform::audio::Pcm;

namespace {

// Upward zero crossings of one channel: a 440 Hz tone has 220 in half a second.
int risingZeroCrossings(const Pcm& pcm, int channel) {
  int count = 0;
  // Starts at 1 so each frame has one before it; samples are interleaved, so channel c of frame i
  // is at i * channels + c.
  for (std::int64_t i = 1; i < pcm.frames(); ++i) {
    const float before = pcm.samples[(i - 1) * pcm.channels + channel];
    const float now = pcm.samples[i * pcm.channels + channel];
    // Only a step from negative to zero or above counts, once per period: 440 Hz over 0.5 s gives
    // 220.
    if (before < 0 && now >= 0) ++count;
  }
  return count;
}

TEST(Mp3DecoderTest, DecodesToTheExactLength) {
  const Pcm pcm = DecodeMp3(fixture("sine-44100-mono-22050.mp3"));
  EXPECT_EQ(pcm.channels, 1);
  // An exact count, so any extra padding or priming frames from the decoder would fail here.
  EXPECT_EQ(pcm.frames(), 22050);
  EXPECT_NEAR(risingZeroCrossings(pcm, 0), 220, 1);
}

TEST(Mp3DecoderTest, ResamplesAnotherRateToTheOutputRate) {
  const Pcm pcm = DecodeMp3(fixture("sine-48000-stereo-24000.mp3"));
  EXPECT_EQ(pcm.channels, 2);
  // 24000 frames at 48 kHz is 0.5 s, which is 22050 frames at 44.1 kHz; the rate change may round
  // one frame either way.
  EXPECT_NEAR(static_cast<double>(pcm.frames()), 22050, 1);
  EXPECT_NEAR(risingZeroCrossings(pcm, 0), 220, 1);
  EXPECT_NEAR(risingZeroCrossings(pcm, 1), 220, 1);
}

std::vector<char> bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each bad file: its name in the temporary folder and how to make it there.
struct BadFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

std::vector<BadFile> badFiles() {
  // The good file is read once and captured by value in the lambdas that cut it.
  const auto good = bytesOf(fixture("sine-44100-mono-22050.mp3"));
  return {
      {"missing.mp3", [](auto&) {}},
      {"empty.mp3", [](auto& p) { write(p, {}); }},
      {"half.mp3",
       [good](auto& p) {
         write(p, {good.begin(), good.begin() + good.size() / 2});
       }},
      {"last-frame-cut.mp3",
       [good](auto& p) {
         // Drops only the last 40 bytes, so just the final frame is cut short.
         write(p, {good.begin(), good.end() - 40});
       }},
      {"random.mp3",
       [](auto& p) {
         // A fixed seed makes the noise the same on every run.
         std::mt19937 random(18);
         std::vector<char> noise(20000);
         for (char& c : noise) c = static_cast<char>(random());
         write(p, noise);
       }},
      {"folder.mp3", [](auto& p) { std::filesystem::create_directory(p); }},
  };
}

TEST(Mp3DecoderTest, BadFilesFailCleanlyWithOneLine) {
  TempFolder folder;
  for (const BadFile& bad : badFiles()) {
    SCOPED_TRACE(bad.name);
    const auto path = folder.path() / bad.name;
    // Each case makes its file just before decoding it, under its own name, in one temporary
    // folder shared by all cases.
    bad.make(path);
    EXPECT_THROW(DecodeMp3(path), DecodeError);

    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::Sound::Open(path), nullptr);
    const std::string message = testing::internal::GetCapturedStderr();
    // Exactly one newline: the failure is reported, once, and on one line.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
}

}  // namespace
