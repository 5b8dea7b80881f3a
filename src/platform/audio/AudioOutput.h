#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/OutputStream.h"
#include "platform/audio/SampleClock.h"

namespace platform::audio {

// One output at the output rate, float stereo, whose stream calls `render` for each block with
// what the stream knows of the block's timing. Only one stream plays at a time, so only one
// thread at a time calls `render`.
//
// Where a sound server is wanted (SDL_AUDIODRIVER unset, empty or "pulseaudio") the output ends
// on its own stream to it. Until then, something stands in: a sound card through SDL when there
// is no server at all, else SDL's silent dummy driver, else a timer; while one stands in, the
// output tries the server every kRetryMillis, and a new server stream takes over once the
// server plays it. When the server goes away the timer stands in until it returns. Where
// SDL_AUDIODRIVER names another driver, SDL plays through it, else its dummy driver, else the
// timer. A server that is there but slow to answer gets no card: ALSA's default device may be
// that very server.
// Each fault is said once on stderr, in one line; the output never fails.
//
// All opening happens on the output's own thread: construction returns at once, with the timer
// playing until a stream is chosen.
class AudioOutput {
 public:
  using Render = audio::Render;

  // What plays, which says what the output is doing.
  enum class State {
    Connecting,  // the first choice is being made; the timer plays meanwhile
    Server,      // the sound server's stream
    Device,      // an SDL device: a sound card, or the driver SDL_AUDIODRIVER names
    Silent,      // SDL's dummy driver or the timer, in real time
  };

  // How long the output waits between tries to reach a sound server that is not there.
  static constexpr int kRetryMillis = 250;

  // Main thread (any one controlling thread): the system's streams.
  explicit AudioOutput(Render render);
  // The same with the given streams, server wanted or not, and the wait between tries.
  AudioOutput(Render render, std::unique_ptr<OutputStreams> streams, bool serverWanted,
              std::chrono::milliseconds retry);
  // The constructing thread. Cuts short an open that waits for the server.
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Any thread.
  State state() const { return state_; }
  // Any thread: the playing stream's driver (see OutputStream::driver).
  std::string driver() const;
  // Any thread: something is about to sound; a paused stream plays again.
  void wake();

 private:
  // The output's own thread.
  void supervise();
  void chooseFirst();
  void standIn(std::string why, OutputStreams::Sdl which);
  ServerStream::Answer tryServer(std::string& why);
  bool registerOpening(ServerStream* stream);
  bool waitForWork();
  bool takeLost();
  void handOver(std::unique_ptr<OutputStream> next, State state);
  // A server stream's thread.
  void onLost(const std::string& why);

  const Render render_;
  const std::unique_ptr<OutputStreams> streams_;
  const bool serverWanted_;
  const std::chrono::milliseconds retry_;
  std::atomic<State> state_{State::Connecting};  // written by the output's thread only

  mutable std::mutex streamMutex_;        // what `wake` reaches; held while waking it
  std::unique_ptr<OutputStream> stream_;  // the one stream that renders
  ServerStream* opening_ = nullptr;       // a server stream being opened, to cut short

  std::mutex eventMutex_;  // what the output's thread waits for
  std::condition_variable event_;
  std::atomic<bool> quit_{false};  // written under eventMutex_
  bool lost_ = false;              // under eventMutex_

  std::thread thread_;
};

}  // namespace platform::audio
