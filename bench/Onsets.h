#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "StrikeLocator.h"

namespace bench {

// The chord strikes among recorded messages: the note-ons on `channel` sent within 1 ms of the
// first of them.
std::vector<Strike> StrikesOf(const std::vector<NoteRecord>& records, int channel);

// Where a captured output's frames fall on the sender's clock, and back.
struct FrameTiming {
  std::function<double(double micros)> expectedFrame;  // roughly, for a send at `micros`
  std::function<double(double frame)> microsAt;        // when frame `frame` was handed out
};

// Locates each strike in `pcm` and reports, under `prefix`: how many were found, the error of
// each strike-to-strike interval (onset interval less send interval) and, with `latency` (for
// an output whose frames and synthesizer steps `timing` knows), the time from each send to its
// sound and the interval errors that the synthesizer's 64-frame step alone would make.
void ReportOnsets(const std::string& prefix, const std::vector<float>& pcm,
                  const std::vector<Strike>& strikes, const std::string& soundFont,
                  const FrameTiming& timing, bool latency);

}  // namespace bench
