#include "platform/audio/AudioOutput.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "platform/audio/PulseStream.h"
#include "platform/audio/SdlStream.h"
#include "platform/audio/TimerStream.h"

namespace platform::audio {

namespace {
// A sound server is what a desktop plays through, unless SDL is told to use a driver of its own.
bool WantsServer() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return !driver || *driver == '\0' || std::string(driver) == "pulseaudio";
}
}  // namespace

AudioOutput::AudioOutput(Render render) : render_(std::move(render)), serverWanted_(WantsServer()) {
  std::string error;
  if (!serverWanted_ || !openPulse(error)) openFallback(error);
  if (serverWanted_) supervisor_ = std::thread([this] { supervise(); });
}

AudioOutput::~AudioOutput() {
  std::shared_ptr<PulseStream> attempt;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    attempt = attempt_;
  }
  if (attempt) attempt->interrupt();
  wake_.notify_all();
  if (supervisor_.joinable()) supervisor_.join();
  {
    std::lock_guard lock(mutex_);
    playing_.reset();
  }
  pulse_.reset();
  sdl_.reset();
  timer_.reset();
}

void AudioOutput::wake() {
  std::shared_ptr<PulseStream> stream;
  {
    std::lock_guard lock(mutex_);
    stream = playing_;
  }
  if (stream) stream->resume();
}

std::string AudioOutput::driver() const {
  std::lock_guard lock(mutex_);
  return driver_;
}

void AudioOutput::setDriver(std::string driver) {
  std::lock_guard lock(mutex_);
  driver_ = std::move(driver);
}

// Connects to the sound server and, once it answers, stops the fallback and plays through it.
bool AudioOutput::openPulse(std::string& error) {
  std::shared_ptr<PulseStream> stream;
  try {
    stream =
        std::make_shared<PulseStream>(render_, [this](const std::string& why) { onLost(why); });
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (quit_) return false;
    attempt_ = stream;
  }
  bool ok = stream->connect(error);
  if (ok) {
    sdl_.reset();
    timer_.reset();
    ok = stream->play(error);
  }
  std::lock_guard lock(mutex_);
  attempt_.reset();
  if (!ok) return false;
  pulse_ = std::move(stream);
  playing_ = pulse_;
  driver_ = "pulseaudio";
  return true;
}

// SDL's choice of device; else SDL's dummy driver; else a timer. `why`: why there is no server.
void AudioOutput::openFallback(const std::string& why) {
  std::string error = why;
  std::string sdlError;
  if ((sdl_ = SdlStream::Open(render_, false, sdlError))) return setDriver(sdl_->driver());
  if (error.empty()) error = sdlError;
  if ((sdl_ = SdlStream::Open(render_, true, sdlError))) {
    std::cerr << "tessaran-18: no audio device (" << error << "); playing silently\n";
    return setDriver(sdl_->driver());
  }
  std::cerr << "tessaran-18: no audio output at all (" << error << "); playing silently\n";
  playSilently();
}

void AudioOutput::playSilently() {
  if (!timer_) timer_ = std::make_unique<TimerStream>(render_);
  setDriver("timer");
}

// Called on the server stream's own thread: the supervisor takes it from there.
void AudioOutput::onLost(const std::string& why) {
  {
    std::lock_guard lock(mutex_);
    lost_ = true;
  }
  std::cerr << "tessaran-18: lost the sound server (" << why
            << "); playing silently until it returns\n";
  wake_.notify_all();
}

// Replaces a lost server stream with the timer, and tries the server again while the program
// plays silently; a sound card that SDL opened is kept.
void AudioOutput::supervise() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    const bool lost = lost_;
    lost_ = false;
    const bool silent = playsSilently();
    lock.unlock();
    if (lost) {
      {
        std::lock_guard guard(mutex_);
        playing_.reset();
      }
      pulse_.reset();
      playSilently();
    } else if (silent) {
      reopen();
    }
    lock.lock();
    const auto woken = [this] { return quit_ || lost_; };
    if (playsSilently()) {
      wake_.wait_for(lock, std::chrono::milliseconds(kRetryMillis), woken);
    } else {
      wake_.wait(lock, woken);
    }
  }
}

// Neither the server nor a sound card plays: the dummy driver or the timer stands in.
bool AudioOutput::playsSilently() const {
  return !pulse_ && (!sdl_ || sdl_->driver() == "dummy");
}

void AudioOutput::reopen() {
  std::string error;
  if (!openPulse(error) && !sdl_) playSilently();
}

}  // namespace platform::audio
