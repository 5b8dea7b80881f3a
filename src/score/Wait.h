#pragma once

#include <cmath>
#include <limits>

namespace score::detail {

// The moment a wait from `start` polls for: the first double at least `duration` away from
// start, so a clock that stops exactly there ends the wait despite rounding.
inline double DueMoment(double start, double duration) {
  double due = start + duration;
  while (due - start < duration) due = std::nextafter(due, std::numeric_limits<double>::infinity());
  return due;
}

// The timed wait over any clock and yield: read the start, then read, test and yield.
template <class Read, class YieldUntil>
void WaitWith(double duration, Read read, YieldUntil yieldUntil) {
  const double start = read();
  const double due = DueMoment(start, duration);
  while (read() - start < duration) yieldUntil(due);
}

}  // namespace score::detail
