#pragma once

namespace platform::audio {

// Every sound the program makes runs at this rate, as interleaved float stereo at the output.
inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;

}  // namespace platform::audio
