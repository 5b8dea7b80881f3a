/*
 * Provides summary statistics over samples, process CPU and memory readings from getrusage, and
 * one-line reports on stdout. It also defines a note sink that stamps each message with the
 * platform clock before forwarding it. RecordingSink appends under its mutex, so the player's
 * threads can keep sending while another thread copies the records out. Between then filters such
 * a copy by a half-open clock window.
 */
#include "BenchSupport.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/threads/Scheduler.h"

namespace bench {

double Median(std::vector<double> values) {
  return Percentile(std::move(values), 50);
}

double Percentile(std::vector<double> values, double percent) {
  // An empty sample has no percentile, so NaN is returned.
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  // Nearest rank: sort a copy, then take the ceil(p/100·n)-th smallest, clamped to 1..n so that 0
  // gives the minimum. For n=5 and p=95, ceil(4.75)=5 gives the largest; for p=50, ceil(2.5)=3
  // gives the middle value.
  const auto rank = static_cast<std::size_t>(std::ceil(percent / 100 * values.size()));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double Mean(const std::vector<double>& values) {
  if (values.empty()) return NAN;
  double sum = 0;
  for (double v : values) sum += v;
  return sum / values.size();
}

double StandardDeviation(const std::vector<double>& values) {
  // This is the sample deviation, dividing by n−1, so it needs at least two values.
  if (values.size() < 2) return NAN;
  const double mean = Mean(values);
  double sum = 0;
  for (double v : values) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / (values.size() - 1));
}

double Max(const std::vector<double>& values) {
  return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakMemoryMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is taken as kilobytes here, so dividing by 1024 gives MB.
  return usage.ru_maxrss / 1024.0;
}

void Report(const std::string& name, double value) {
  std::printf("%s %.6g\n", name.c_str(), value);
  // Flushing at once lets each figure reach the collector even if the process is killed later.
  std::fflush(stdout);
}

RecordingSink::RecordingSink(platform::NoteSink* next) : next_(next) {
  // About a million records are reserved up front, so pushes during playback rarely reallocate
  // while the lock is held.
  records_.reserve(1 << 20);
}

void RecordingSink::setInstrument(int channel, std::int64_t instrument) {
  // An instrument change is stored with note and velocity 0. The record is taken before
  // forwarding, so the stamp precedes any work in the next sink.
  record({platform::Microseconds(), channel, 0, 0, instrument});
  if (next_) next_->setInstrument(channel, instrument);
}

void RecordingSink::playNote(int channel, std::int64_t note, std::int64_t velocity) {
  record({platform::Microseconds(), channel, note, velocity, 0});
  if (next_) next_->playNote(channel, note, velocity);
}

void RecordingSink::record(const NoteRecord& r) {
  std::lock_guard lock(mutex_);
  records_.push_back(r);
}

std::vector<NoteRecord> RecordingSink::records() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so callers never see a half-appended vector.
  return records_;
}

std::vector<NoteRecord> Between(const std::vector<NoteRecord>& records, double from, double to) {
  std::vector<NoteRecord> out;
  for (const NoteRecord& r : records) {
    // The window is half-open: a record exactly at `to` is left out.
    if (r.micros >= from && r.micros < to) out.push_back(r);
  }
  return out;
}

}  // namespace bench
