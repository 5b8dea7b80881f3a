#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DesktopNotePlayer.h"
#include "platform/Random.h"
#include "platform/threads/Scheduler.h"

namespace platform::testing {

// One thing the program did to the outside world, stamped with the clock at that moment, or a
// mark a test put between them.
struct TraceEvent {
  enum class Kind { Send, Draw, Instrument, Mark };
  Kind kind = Kind::Send;
  int channel = -1;             // Send, Instrument
  std::int64_t note = 0;        // Send
  std::int64_t velocity = 0;    // Send
  std::int64_t instrument = 0;  // Instrument
  std::int64_t min = 0;         // Draw
  std::int64_t max = 0;         // Draw
  std::int64_t value = 0;       // Draw: what the script answered
  std::string label = {};       // Mark
  double time = 0;
  bool operator==(const TraceEvent&) const = default;
};
using Trace = std::vector<TraceEvent>;

// Records every note message and every random draw into one ordered trace. While it lives it
// is the process's note sink and answers every InRange: queued values first, then the rule.
class NoteRecorder : public NoteSink {
 public:
  using Rule = std::function<std::int64_t(std::int64_t min, std::int64_t max)>;
  using SendHook = std::function<void(const TraceEvent&)>;

  NoteRecorder() {
    SetNoteSink(this);
    Random::setScript([this](std::int64_t min, std::int64_t max) { return draw(min, max); });
  }
  ~NoteRecorder() override {
    Random::setScript({});
    SetNoteSink(nullptr);
  }
  NoteRecorder(const NoteRecorder&) = delete;
  NoteRecorder& operator=(const NoteRecorder&) = delete;

  void queueDraws(const std::vector<std::int64_t>& values) {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), values.begin(), values.end());
  }
  // Answers draws once the queue is empty; with no rule such a draw throws.
  void setDrawRule(Rule rule) {
    std::lock_guard lock(mutex_);
    rule_ = std::move(rule);
  }
  // Called on the sending thread after each send is recorded.
  void setSendHook(SendHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }
  void nameChannel(int channel, std::string label) {
    std::lock_guard lock(mutex_);
    labels_[channel] = std::move(label);
  }
  std::string label(int channel) const {
    std::lock_guard lock(mutex_);
    auto it = labels_.find(channel);
    return it != labels_.end() ? it->second : "c" + std::to_string(channel);
  }

  Trace trace() const {
    std::lock_guard lock(mutex_);
    return trace_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    trace_.clear();
  }

  // Puts `label` into the trace, such as the name of the bar method about to play. Any thread.
  void mark(std::string label) {
    record({.kind = TraceEvent::Kind::Mark, .label = std::move(label)});
  }

  void setInstrument(int channel, std::int64_t instrument) override {
    record({.kind = TraceEvent::Kind::Instrument, .channel = channel, .instrument = instrument});
  }
  void playNote(int channel, std::int64_t note, std::int64_t velocity) override {
    const TraceEvent e = record(
        {.kind = TraceEvent::Kind::Send, .channel = channel, .note = note, .velocity = velocity});
    SendHook hook;
    {
      std::lock_guard lock(mutex_);
      hook = hook_;
    }
    if (hook) hook(e);
  }

 private:
  std::int64_t draw(std::int64_t min, std::int64_t max) {
    Rule rule;
    std::optional<std::int64_t> queued;
    {
      std::lock_guard lock(mutex_);
      if (!queue_.empty()) {
        queued = queue_.front();
        queue_.pop_front();
      }
      rule = rule_;
    }
    if (!queued && !rule) throw std::logic_error("NoteRecorder: no scripted draw left");
    const std::int64_t value = queued ? *queued : rule(min, max);
    record({.kind = TraceEvent::Kind::Draw, .min = min, .max = max, .value = value});
    return value;
  }

  TraceEvent record(TraceEvent e) {
    e.time = GridMicroseconds();  // as the output stamps the note
    std::lock_guard lock(mutex_);
    trace_.push_back(e);
    return e;
  }

  mutable std::mutex mutex_;
  Trace trace_;
  std::deque<std::int64_t> queue_;
  Rule rule_;
  SendHook hook_;
  std::map<int, std::string> labels_;
};

inline bool IsSend(const TraceEvent& e) {
  return e.kind == TraceEvent::Kind::Send;
}
inline bool IsMark(const TraceEvent& e) {
  return e.kind == TraceEvent::Kind::Mark;
}
inline bool IsDraw(const TraceEvent& e) {
  return e.kind == TraceEvent::Kind::Draw;
}
inline bool IsSendOn(const TraceEvent& e, int channel) {
  return IsSend(e) && e.channel == channel;
}

template <class Pred>
Trace Filter(const Trace& trace, Pred keep) {
  Trace out;
  for (const TraceEvent& e : trace) {
    if (keep(e)) out.push_back(e);
  }
  return out;
}
inline Trace SendsOn(const Trace& trace, int channel) {
  return Filter(trace, [channel](const TraceEvent& e) { return IsSendOn(e, channel); });
}
inline Trace WithoutSendsOn(const Trace& trace, int channel) {
  return Filter(trace, [channel](const TraceEvent& e) { return !IsSendOn(e, channel); });
}

// The notes still sounding on a channel after the trace: struck and not ended since.
inline std::set<std::int64_t> Sounding(const Trace& trace, int channel) {
  std::set<std::int64_t> on;
  for (const TraceEvent& e : SendsOn(trace, channel)) {
    if (e.velocity > 0) {
      on.insert(e.note);
    } else {
      on.erase(e.note);
    }
  }
  return on;
}

// A readable form for golden traces: one line per clock value, "@time" then the events
// ("label:note/velocity", "r<max>=value", "label=i<instrument>", "[mark]"), 8 to a line.
inline std::string Render(const Trace& trace, const NoteRecorder& names) {
  std::string out;
  double time = -1;
  int onLine = 0;
  for (const TraceEvent& e : trace) {
    const bool newTime = out.empty() || e.time != time;
    if (newTime || onLine == 8) {
      if (!out.empty()) out += '\n';
      out += newTime ? "@" + std::to_string(static_cast<long long>(e.time)) : std::string(" ");
      time = e.time;
      onLine = 0;
    }
    out += ' ';
    switch (e.kind) {
      case TraceEvent::Kind::Send:
        out += names.label(e.channel) + ":" + std::to_string(e.note) + "/" +
               std::to_string(e.velocity);
        break;
      case TraceEvent::Kind::Draw:
        out += "r" + (e.min == 1 ? "" : std::to_string(e.min) + "..") + std::to_string(e.max) +
               "=" + std::to_string(e.value);
        break;
      case TraceEvent::Kind::Instrument:
        out += names.label(e.channel) + "=i" + std::to_string(e.instrument);
        break;
      case TraceEvent::Kind::Mark:
        out += "[" + e.label + "]";
        break;
    }
    ++onLine;
  }
  return out + '\n';
}

}  // namespace platform::testing
