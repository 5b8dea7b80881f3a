/*
 * Keeps the 25 bars in one constexpr table and converts between bar plus arrangement and the 1-75
 * playable numbering.
 */
#include <stdexcept>
#include <string>

#include "score/Score.h"

namespace score {

const std::array<ScoreBar, 25>& ScoreBars() {
  // Bar 16's melody keeps bar 15's 78 although its triad tops out at 64.
  static constexpr std::array<ScoreBar, 25> bars{{
      {1, {60, 63, 67}, {72, 75, 79}},  {2, {58, 63, 67}, {70, 75, 79}},
      {3, {57, 62, 66}, {69, 74, 78}},  {4, {59, 62, 66}, {71, 74, 78}},
      {5, {59, 62, 67}, {71, 74, 79}},  {6, {60, 62, 67}, {72, 74, 79}},
      {7, {60, 64, 69}, {72, 76, 81}},  {8, {59, 64, 67}, {71, 76, 79}},
      {9, {58, 62, 67}, {70, 74, 79}},  {10, {58, 63, 67}, {70, 75, 79}},
      {11, {58, 63, 66}, {70, 75, 78}}, {12, {58, 61, 66}, {70, 73, 78}},
      {13, {58, 62, 66}, {70, 74, 78}}, {14, {57, 62, 66}, {69, 74, 78}},
      {15, {57, 61, 66}, {69, 73, 78}}, {16, {57, 61, 64}, {69, 73, 78}},
      {17, {56, 61, 64}, {68, 73, 76}}, {18, {58, 61, 66}, {70, 73, 78}},
      {19, {59, 62, 66}, {71, 74, 78}}, {20, {59, 62, 67}, {71, 74, 79}},
      {21, {60, 62, 67}, {72, 74, 79}}, {22, {60, 64, 69}, {72, 76, 81}},
      {23, {59, 64, 67}, {71, 76, 79}}, {24, {59, 63, 67}, {71, 75, 79}},
      {25, {58, 63, 67}, {70, 75, 79}},
  }};
  // The table is a static constexpr, so every call returns the same table.
  return bars;
}

PlayableBar FromPlayableNumber(int n) {
  if (n < 1 || n > 75) throw std::out_of_range("no playable bar " + std::to_string(n));
  // Example: n = 5 gives bar (5+2)/3 = 2 and arrangement 4 % 3 + 1 = 2, ChordsMelody. n = 75 gives
  // bar 25 and arrangement 74 % 3 + 1 = 3, ChordsMelodyDrum.
  return {(n + 2) / 3, static_cast<Arrangement>((n - 1) % 3 + 1)};
}

int PlayableNumber(int bar, Arrangement arrangement) {
  if (bar < 1 || bar > 25) throw std::out_of_range("no bar " + std::to_string(bar));
  // The inverse of FromPlayableNumber: bar 2 with ChordsMelody gives 3 + 2 = 5. Only the bar is
  // range-checked here.
  return 3 * (bar - 1) + static_cast<int>(arrangement);
}

}  // namespace score
