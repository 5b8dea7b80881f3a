#include "platform/audio/BlockPacer.h"

#include <algorithm>

namespace platform::audio {

namespace {
// Later than this, the output stalled; its blocks are not made up.
constexpr double kResyncMicros = 100000;
}  // namespace

double BlockPacer::waitBefore(double nowMicros, int frames) {
  if (due_ == 0 || nowMicros - due_ > kResyncMicros) due_ = nowMicros;
  const double wait = std::max(0.0, due_ - nowMicros);
  due_ += frames * 1e6 / rate_;
  return wait;
}

}  // namespace platform::audio
