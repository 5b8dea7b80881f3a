/*
 * Writes and reads format-0 Standard MIDI Files of recorded note messages. Writing builds one
 * track: a tempo event making one tick a microsecond, then delta-coded events from the first
 * note's time, then end-of-track after a tail. A header carrying the division is placed before the
 * track. Reading walks the same subset byte by byte through Reader, accumulating deltas into
 * microseconds with the file's tempo and division.
 */
#include "MidiFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/audio/Synth.h"

namespace bench {

namespace {

constexpr int kDivision = 1000;       // ticks per quarter note
constexpr int kQuarterMicros = 1000;  // tempo: so one tick is one microsecond
// Index 9 is MIDI channel 10, the percussion channel.
constexpr int kMidiDrumChannel = 9;

using Bytes = std::vector<std::uint8_t>;

// Variable-length quantity: seven bits per byte, most significant group first, with the top bit
// set on all but the last byte; for example, 200 becomes 0x81 0x48.
void PutVariable(Bytes& out, std::uint32_t value) {
  Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) groups.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.rbegin(), groups.rend());
}

void PutBigEndian(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes Track(const std::vector<NoteRecord>& records, int drumChannel, double tailMicros) {
  // A delta of 0, then a tempo meta event three bytes long.
  Bytes track{0x00, 0xFF, 0x51, 0x03};
  PutBigEndian(track, kQuarterMicros, 3);
  const auto firstNote = std::find_if(records.begin(), records.end(),
                                      [](const NoteRecord& r) { return r.instrument == 0; });
  // Time zero is the first note, so instrument changes before it are clamped to tick 0.
  const double origin = firstNote != records.end() ? firstNote->micros : 0;
  std::uint32_t last = 0;
  for (const NoteRecord& r : records) {
    // The drum player's messages are moved onto the MIDI drum channel.
    const int channel = r.channel == drumChannel ? kMidiDrumChannel : r.channel;
    const auto tick = static_cast<std::uint32_t>(std::max(0.0, std::round(r.micros - origin)));
    if (r.instrument != 0) {
      // Program changes for the drum kit or on the drum channel are dropped. Stored instruments
      // are one above the MIDI program number, hence the minus one.
      if (r.instrument == platform::audio::Synth::kDrumKit || channel == kMidiDrumChannel) continue;
      // Deltas count from the latest tick so far, so an out-of-order record gets delta 0 rather
      // than a negative one.
      PutVariable(track, std::max(tick, last) - last);
      track.push_back(static_cast<std::uint8_t>(0xC0 | channel));
      track.push_back(static_cast<std::uint8_t>(r.instrument - 1));
    } else {
      PutVariable(track, std::max(tick, last) - last);
      track.push_back(static_cast<std::uint8_t>(0x90 | channel));
      track.push_back(static_cast<std::uint8_t>(r.note));
      track.push_back(static_cast<std::uint8_t>(r.velocity));
    }
    last = std::max(tick, last);
  }
  // The tail becomes the delta before end-of-track, in ticks, which are microseconds here.
  PutVariable(track, static_cast<std::uint32_t>(tailMicros));
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  return track;
}

}  // namespace

bool WriteMidiFile(const std::string& path, const std::vector<NoteRecord>& records, int drumChannel,
                   double tailMicros) {
  const Bytes track = Track(records, drumChannel, tailMicros);
  Bytes file{'M', 'T', 'h', 'd'};
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);  // format 0
  PutBigEndian(file, 1, 2);  // one track
  PutBigEndian(file, kDivision, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  PutBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Returns false when opening or writing failed, as the stream's state reports.
  return static_cast<bool>(out);
}

namespace {
class Reader {
 public:
  explicit Reader(Bytes bytes) : bytes_(std::move(bytes)) {}
  bool done() const { return at_ >= bytes_.size(); }
  std::uint8_t byte() {
    if (done()) throw std::runtime_error("MIDI file ends early");
    return bytes_[at_++];
  }
  std::uint32_t bigEndian(int bytes) {
    std::uint32_t value = 0;
    while (bytes-- > 0) value = value << 8 | byte();
    return value;
  }
  std::uint32_t variable() {
    std::uint32_t value = 0;
    std::uint8_t b = 0;
    do {
      b = byte();
      value = value << 7 | (b & 0x7F);
    } while (b & 0x80);
    return value;
  }
  // Skipping past the end is allowed: done() then returns true and byte() throws.
  void skip(std::uint32_t bytes) { at_ += bytes; }

 private:
  Bytes bytes_;
  std::size_t at_ = 0;
};
}  // namespace

std::vector<NoteRecord> ReadMidiFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Reader r(Bytes(std::istreambuf_iterator<char>(in), {}));
  // Requires the header tag, a header length of 6 and format 0; the track count that follows is
  // read and ignored.
  if (r.bigEndian(4) != 0x4D546864 || r.bigEndian(4) != 6 || r.bigEndian(2) != 0) {
    throw std::runtime_error(path + ": not a format 0 MIDI file");
  }
  r.bigEndian(2);
  const double division = r.bigEndian(2);
  if (r.bigEndian(4) != 0x4D54726B) throw std::runtime_error(path + ": no track");
  // The track length is ignored; reading stops at end-of-track or at the end of the data.
  r.bigEndian(4);
  // The tempo defaults to 500000 µs per quarter until a tempo event. Each delta adds ticks ×
  // quarterMicros / division; 1000 ticks at 1000 µs per quarter with division 1000 add 1000 µs.
  double quarterMicros = 500000, micros = 0;
  std::vector<NoteRecord> records;
  while (!r.done()) {
    micros += r.variable() * quarterMicros / division;
    const std::uint8_t status = r.byte();
    if (status == 0xFF) {
      const std::uint8_t type = r.byte();
      const std::uint32_t length = r.variable();
      if (type == 0x2F) break;
      if (type == 0x51) {
        // The tempo event's value is read as three bytes, whatever its stated length.
        quarterMicros = r.bigEndian(3);
      } else {
        r.skip(length);
      }
    } else if ((status & 0xF0) == 0x90) {
      const int note = r.byte();
      const int velocity = r.byte();
      // Note-ons with velocity 0 are kept as records, just like the writer's.
      records.push_back({micros, status & 0x0F, note, velocity, 0});
    } else if ((status & 0xF0) == 0xC0) {
      // Adding one to the program number undoes the writer's minus one.
      records.push_back({micros, status & 0x0F, 0, 0, r.byte() + 1});
    } else {
      throw std::runtime_error(path + ": unexpected MIDI event");
    }
  }
  return records;
}

}  // namespace bench
