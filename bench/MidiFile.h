#pragma once

#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace bench {

// Writes a Standard MIDI File (format 0, one tick per microsecond) of recorded messages, from
// the first record on. `drumChannel`: the player whose notes go to MIDI channel 10 (the drum
// kit); the other players keep their channels and get their programs. Returns false on failure.
bool WriteMidiFile(const std::string& path, const std::vector<NoteRecord>& records, int drumChannel,
                   double tailMicros);

// The note messages of such a file (format 0, no running status), timed in microseconds from
// its start. Throws on anything else.
std::vector<NoteRecord> ReadMidiFile(const std::string& path);

}  // namespace bench
