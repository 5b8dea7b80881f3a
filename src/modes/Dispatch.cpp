/*
 * Turns a drawn number into a bar choice and plays it by calling the window's bar method, telling
 * the test observer first.
 */
#include "modes/Dispatch.h"

#include "modes/ModeSupport.h"

namespace modes {

namespace {
std::function<void(window::Window1::BarMethod)> barObserver;
}  // namespace

BarChoice WithDefault25(std::int64_t v, score::Arrangement arrangement) {
  // Only 1 to 24 keep their value: 0, -1, 25 and 26 all give bar 25.
  const int bar = v >= 1 && v <= BarCount - 1 ? static_cast<int>(v) : BarCount;
  return score::PlayableBar{bar, arrangement};
}

BarChoice WithoutDefault(std::int64_t v, score::Arrangement arrangement) {
  // Out-of-range numbers give an empty choice, which Play skips.
  if (v < 1 || v > BarCount) return std::nullopt;
  return score::PlayableBar{static_cast<int>(v), arrangement};
}

BarChoice OverAll75(std::int64_t v) {
  if (v < 1 || v > PlayableBarCount) return std::nullopt;
  return score::FromPlayableNumber(static_cast<int>(v));
}

void Play(window::Window1& window, const BarChoice& choice) {
  if (choice) Play(window, choice->bar, choice->arrangement);
}

void Play(window::Window1& window, int bar, score::Arrangement arrangement) {
  const window::Window1::BarMethod method = window::Window1::barMethod(bar, arrangement);
  // The observer sees the method before it runs, so a test can record each dispatched bar.
  if (barObserver) barObserver(method);
  (window.*method)();
}

void SetBarObserver(std::function<void(window::Window1::BarMethod)> observer) {
  barObserver = std::move(observer);
}

}  // namespace modes
