#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DesktopNotePlayer.h"

namespace bench {

// Summary figures of a sample.
double Median(std::vector<double> values);
double Percentile(std::vector<double> values, double percent);  // nearest rank
double Mean(const std::vector<double>& values);
double StandardDeviation(const std::vector<double>& values);
double Max(const std::vector<double>& values);

// User plus system CPU time of the whole process so far, in seconds.
double ProcessCpuSeconds();
// Peak resident memory of the process so far, in MB.
double PeakMemoryMegabytes();

// One figure on stdout, "name value", for run.sh to collect.
void Report(const std::string& name, double value);

// A note message as the platform's clock saw it when the player sent it.
struct NoteRecord {
  double micros = 0;
  int channel = 0;
  std::int64_t note = 0;
  std::int64_t velocity = 0;
  std::int64_t instrument = 0;  // non-zero: an instrument change, not a note
};

// Records every message with the clock reading at the send, then forwards it (or drops it).
class RecordingSink : public platform::NoteSink {
 public:
  explicit RecordingSink(platform::NoteSink* next);
  void setInstrument(int channel, std::int64_t instrument) override;
  void playNote(int channel, std::int64_t note, std::int64_t velocity) override;
  std::vector<NoteRecord> records() const;

 private:
  void record(const NoteRecord& r);

  platform::NoteSink* next_;
  mutable std::mutex mutex_;
  std::vector<NoteRecord> records_;
};

// The records in [from, to) of the clock.
std::vector<NoteRecord> Between(const std::vector<NoteRecord>& records, double from, double to);

}  // namespace bench
