#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/BlockPacer.h"

using platform::audio::BlockPacer;

namespace {

constexpr int kBlock = 220;
constexpr double kBlockMicros = kBlock * 1e6 / 44100;

// The moments at which blocks are handed out by a driver that sleeps 4 ms after each one, plus
// `extra(k)` when the machine is busy, and waits as the pacer says before each.
std::vector<double> HandOuts(int blocks, double (*extra)(int)) {
  BlockPacer pacer(44100);
  std::vector<double> out;
  double now = 1e6;
  for (int k = 0; k < blocks; ++k) {
    now += pacer.waitBefore(now, kBlock);
    out.push_back(now);
    now += 4000 + extra(k);
  }
  return out;
}

// The driver's own pace is a little fast and uneven; with the waits block k goes out at k blocks'
// time, late only after the driver itself slept too long, and catches up afterwards.
TEST(BlockPacerTest, KeepsTheBlocksToADevicesPace) {
  const auto out =
      HandOuts(2000, [](int k) { return k % 100 == 50 ? 3000.0 : (k * 7919) % 10 * 90.0; });
  for (int k = 0; k < 2000; ++k) {
    const double late = out[k] - (out[0] + k * kBlockMicros);
    EXPECT_GE(late, -1e-6) << k;
    EXPECT_LE(late, k % 100 > 50 && k % 100 <= 80 ? 3000 : 1e-6) << k;
  }
}

// After a stall of the driver the blocks do not rush to make up for it.
TEST(BlockPacerTest, StartsAfreshAfterAStall) {
  const auto out = HandOuts(200, [](int k) { return k == 100 ? 300000.0 : 0.0; });
  for (int k = 102; k < 200; ++k) EXPECT_NEAR(out[k] - out[k - 1], kBlockMicros, 1e-6) << k;
}

}  // namespace
