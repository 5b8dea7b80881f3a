// How long the default SoundFont and the samples of three instruments take to load, and the
// longest time one mix of a block took meanwhile (the audio thread must never wait for the load).
// Drop the page cache first to see a cold start: sync; echo 3 > /proc/sys/vm/drop_caches
//   bench_fontload [SOUNDFONT]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using platform::audio::AudioEngine;
  using platform::audio::Synth;
  AudioEngine engine = argc > 1 ? AudioEngine(argv[1]) : AudioEngine();
  std::atomic<bool> done{false};
  double longestMix = 0;
  int mixes = 0;
  constexpr int kFrames = platform::audio::kPacedBlockFrames;
  const auto period = std::chrono::microseconds(kFrames * 1000000 / platform::audio::kOutputRate);
  std::thread audio([&] {
    std::vector<float> block(2 * kFrames);
    for (auto next = Clock::now(); !done.load(); next += period) {
      std::this_thread::sleep_until(next);
      const auto start = Clock::now();
      engine.mix(block.data(), kFrames);
      longestMix = std::max(longestMix, millisSince(start));
      ++mixes;
    }
  });
  const auto start = Clock::now();
  engine.setInstrument(0, 1);
  engine.setInstrument(1, 90);
  engine.setInstrument(2, Synth::kDrumKit);
  engine.loadSoundFontInBackground();
  for (int k = 0; k < 50; ++k) engine.playNote(0, 60 + k % 12, 90);
  engine.settle();
  const double loaded = millisSince(start);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  done = true;
  audio.join();
  std::printf("font and three instruments loaded after %.1f ms; longest of %d mixes %.3f ms\n",
              loaded, mixes, longestMix);
  return 0;
}
