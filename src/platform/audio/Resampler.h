#pragma once

#include "platform/audio/Mp3Decoder.h"

namespace platform::audio {

// Converts decoded audio from `rate` to the output rate (unchanged when they match). Any thread.
Pcm ResampleToOutputRate(Pcm pcm, long rate);

}  // namespace platform::audio
