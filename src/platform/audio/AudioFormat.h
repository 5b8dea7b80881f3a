#pragma once

namespace platform::audio {

// Every sound the program makes runs at this rate, as interleaved float stereo at the output.
inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;

// Outputs that only say when they ask for a block (SDL's drivers, the timer) ask for blocks of
// about 5 ms and hold this note latency: one block, and a margin for a block asked for early,
// so a note sent just after a block was asked for still belongs to a later one.
inline constexpr int kPacedBlockFrames = 220;
inline constexpr double kPacedLatencyMicros = kPacedBlockFrames * 1e6 / kOutputRate + 2000;

}  // namespace platform::audio
