#pragma once

namespace platform::testing {

// The SoundFont that tests whose figures come from a font's samples (onset frames, voice counts)
// were measured with; scripts/install-deps.sh installs it. Another font starts its notes and
// layers its voices differently.
inline constexpr char kTimGM6mb[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

}  // namespace platform::testing
