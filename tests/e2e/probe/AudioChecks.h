#pragma once

#include <string>

#include "Capture.h"
#include "Recording.h"

// Checks on captured sound. Times are in seconds of the capture; the script takes them from the
// capture file's size just before and after each click.
namespace probe {

struct Verdict {
  bool ok;
  std::string detail;
};

// Chords struck on the 500 ms grid from `from` to `to`, the first strike right after `from`,
// their loudness falling over strikes 1-4 and rising over 5-8. `framesPerSecond`: the capture's
// own pace in real time, which SDL's disk driver keeps only roughly.
Verdict ChordGrid(const Capture& capture, double from, double to, double framesPerSecond);

// After a stop at `stop`: from 50 ms on nothing but release tails, which have died away (below
// -60 dBFS) `tail` seconds after it.
Verdict SilenceAfterStop(const Capture& capture, double stop, double tail);

// Tones above every chord of the piece (notes 70-84) that start between the chord strikes.
int MelodyNotes(const Capture& capture, double from, double to, std::string& detail);

// How well the recording, started at about `start`, matches the capture over the 3 s after
// `start` + 0.5 s: the best normalised correlation over the start times near `start`.
double RecordingMatch(const Capture& capture, const Recording& recording, double start,
                      std::string& detail);

}  // namespace probe
