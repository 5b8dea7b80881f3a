// Locates the chord strikes of a MIDI file written by bench_play in the output that another
// player rendered from it, and reports the error of each strike-to-strike interval.
//   bench_onsets --pcm FILE --midi FILE [--soundfont FILE]
// The output: raw interleaved float stereo at 44100 Hz, starting when the file's playing starts.
#include "Onsets.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "MidiFile.h"
#include "OutputCapture.h"

int main(int argc, char** argv) {
  try {
    std::string pcm, midi, soundFont = bench::DefaultSoundFont();
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string arg = argv[i];
      if (arg == "--pcm") {
        pcm = argv[i + 1];
      } else if (arg == "--midi") {
        midi = argv[i + 1];
      } else if (arg == "--soundfont") {
        soundFont = argv[i + 1];
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    const auto records = bench::ReadMidiFile(midi);
    constexpr double kMicrosPerFrame = 1e6 / 44100;
    const bench::FrameTiming timing{[&](double micros) { return micros / kMicrosPerFrame; },
                                    [&](double frame) { return frame * kMicrosPerFrame; }};
    bench::ReportOnsets("peer_", bench::ReadPcm(pcm), bench::StrikesOf(records, 0), soundFont,
                        timing, false);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_onsets: %s\n", e.what());
    return 2;
  }
}
