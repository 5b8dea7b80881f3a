#pragma once

#include <pipewire/pipewire.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Recording.h"

namespace bench {

// Records what a PipeWire sink plays, as a client of the graph itself: every cycle's frames come
// with the cycle's own moment on the monotonic clock. (Through PipeWire's server for pulse
// clients, a record stream's frames are resampled at a rate the server keeps adjusting, and its
// latency reports leave out what it holds, so frames cannot be placed on the clock to a
// millisecond.) What the sink's monitor gives in a cycle the sink played some cycles before:
// `calibrate` learns how many by clicks of its own, played when PipeWire says they are heard.
// `available` says whether a PipeWire server answers.
class GraphRecorder : public Recording {
 public:
  explicit GraphRecorder(const std::string& sink);
  ~GraphRecorder() override;
  GraphRecorder(const GraphRecorder&) = delete;
  GraphRecorder& operator=(const GraphRecorder&) = delete;

  static bool available();
  // Plays a few clicks into the sink and learns from them when the frames recorded were heard.
  // Before anything else plays; throws when no click comes back.
  void calibrate();
  // How long after PipeWire said a click would be heard the recording had it, in ms.
  double monitorLagMs() const;

  std::vector<float> frames() const override;
  double rate() const override;
  long frameAt(double micros) const override;
  double readingSpreadMs() const override;

 private:
  struct Cycle {
    long firstFrame;
    double micros;  // the cycle's moment, less the delay PipeWire reports for the recording
  };
  static void onProcess(void* self);
  static void onParamChanged(void* self, std::uint32_t id, const struct spa_pod* param);
  static void onClickProcess(void* self);
  pw_stream* newStream(const char* name, const char* category, const pw_stream_events* events,
                       pw_direction direction);
  // Under mutex_: the recording's own moment of a frame, and the frame at a moment.
  double micros(long frame) const;
  long frameFor(double micros) const;

  pw_thread_loop* loop_ = nullptr;
  pw_stream* stream_ = nullptr;
  pw_stream_events events_{};
  std::string sink_;
  pw_stream* clicks_ = nullptr;  // while calibrating
  pw_stream_events clickEvents_{};
  std::atomic<bool> clickWanted_{false};  // set here, taken on the graph's thread
  mutable std::mutex mutex_;
  std::vector<double> clicksHeard_;  // when PipeWire said each click would be heard
  double heardOffset_ = 0;           // what the recording's cycles say less when it was heard
  double rate_ = 0;                  // under mutex_
  std::vector<float> mono_;
  std::vector<Cycle> cycles_;
};

}  // namespace bench
