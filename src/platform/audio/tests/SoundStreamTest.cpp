#include <gtest/gtest.h>

#include <thread>

#include "AudioTestSupport.h"
#include "platform/audio/FolderItem.h"
#include "platform/audio/SoundSource.h"

using platform::audio::DecodeMp3;
using platform::audio::Mp3Stream;
using platform::audio::StreamedSource;

namespace {

// Reads up to `frames` frames as the mixer does, 441 at a time, taking what the decoder has
// ready and coming back when it has nothing yet.
std::vector<std::int16_t> readFrames(StreamedSource& source, std::int64_t frames) {
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> block(441 * static_cast<std::size_t>(source.channels()));
  for (std::int64_t got = 0; got < frames;) {
    const auto n = source.read(block.data(), std::min<std::int64_t>(441, frames - got));
    if (n == 0) std::this_thread::yield();
    out.insert(out.end(), block.begin(), block.begin() + n * source.channels());
    got += n;
  }
  return out;
}

// Decoded as it plays, a recording hands out exactly the samples of a whole decode, from the
// first again after a restart midway, and nothing past its end; resampled ones too.
TEST(SoundStreamTest, HandsOutExactlyWhatAWholeDecodeHolds) {
  const auto recording =
      platform::GetApplicationBundleResources()->Child("tessaran_18_with_text.mp3")->path();
  for (const std::filesystem::path& path :
       {audio_test::fixture("sine-48000-stereo-24000.mp3"), recording}) {
    SCOPED_TRACE(path);
    const auto whole = DecodeMp3(path);
    StreamedSource source(std::make_unique<Mp3Stream>(path));
    ASSERT_EQ(source.frames(), whole.frames());
    source.restart();
    readFrames(source, 3000);
    source.restart();
    EXPECT_EQ(readFrames(source, source.frames()), whole.samples);
    std::int16_t after[8];
    EXPECT_EQ(source.read(after, 4), 0);
  }
}

}  // namespace
