#include "platform/audio/AudioOutput.h"

#include <cstdlib>
#include <iostream>
#include <utility>

namespace platform::audio {

namespace {
// A sound server is what a desktop plays through, unless SDL is told to use a driver of its own.
bool WantsServer() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return !driver || *driver == '\0' || std::string(driver) == "pulseaudio";
}

void Say(const std::string& line) {
  std::cerr << "tessaran-18: " + line + "\n";
}
}  // namespace

AudioOutput::AudioOutput(Render render)
    : AudioOutput(std::move(render), SystemStreams(), WantsServer(),
                  std::chrono::milliseconds(kRetryMillis)) {}

AudioOutput::AudioOutput(Render render, std::unique_ptr<OutputStreams> streams, bool serverWanted,
                         std::chrono::milliseconds retry)
    : render_(std::move(render)),
      streams_(std::move(streams)),
      serverWanted_(serverWanted),
      retry_(retry),
      stream_(streams_->timer(render_)) {
  stream_->start();
  thread_ = std::thread([this] { supervise(); });
}

AudioOutput::~AudioOutput() {
  {
    std::lock_guard lock(eventMutex_);
    quit_ = true;
  }
  event_.notify_all();
  {
    std::lock_guard lock(streamMutex_);
    if (opening_) opening_->interrupt();
  }
  thread_.join();
  std::unique_ptr<OutputStream> last;
  {
    std::lock_guard lock(streamMutex_);
    last = std::move(stream_);
  }
}

std::string AudioOutput::driver() const {
  std::lock_guard lock(streamMutex_);
  return stream_ ? stream_->driver() : std::string();
}

void AudioOutput::wake() {
  std::lock_guard lock(streamMutex_);
  if (stream_) stream_->wake();
}

// The output's own thread: the first choice, then the server's losses and the tries to reach it.
void AudioOutput::supervise() {
  chooseFirst();
  while (waitForWork()) {
    if (takeLost()) handOver(streams_->timer(render_), State::Silent);
    std::string why;
    if (serverWanted_ && state_ != State::Server) tryServer(why);
  }
}

void AudioOutput::chooseFirst() {
  if (!serverWanted_) return standIn("", OutputStreams::Sdl::AsNamed);
  std::string why;
  const auto answer = tryServer(why);
  if (quit_ || answer == ServerStream::Answer::Opened) return;
  if (answer == ServerStream::Answer::NoServer) return standIn(why, OutputStreams::Sdl::Card);
  // The server is there but slow: ALSA's default device may lead to it, so a card would wait
  // for it too. The timer plays on.
  Say("the sound server does not answer; playing silently until it does");
  state_ = State::Silent;
}

// An SDL device, else SDL's dummy driver, else the timer that plays already. `why`: why there is
// no server's stream, if one was wanted.
void AudioOutput::standIn(std::string why, OutputStreams::Sdl which) {
  std::string error;
  if (auto device = streams_->sdl(which, render_, error)) {
    return handOver(std::move(device), State::Device);
  }
  if (why.empty()) why = error;
  if (auto dummy = streams_->sdl(OutputStreams::Sdl::Dummy, render_, error)) {
    Say("no audio device (" + why + "); playing silently");
    return handOver(std::move(dummy), State::Silent);
  }
  Say("no audio output at all (" + why + "); playing silently");
  state_ = State::Silent;
}

// Opens a server stream while the stream that stands in plays on; it takes over once ready.
ServerStream::Answer AudioOutput::tryServer(std::string& why) {
  auto stream = streams_->server(render_, [this](const std::string& lost) { onLost(lost); });
  if (!stream) {
    why = "cannot make a connection to the sound server";
    return ServerStream::Answer::NoServer;
  }
  if (!registerOpening(stream.get())) return ServerStream::Answer::NoServer;
  const auto answer = stream->open(why);
  registerOpening(nullptr);
  if (answer == ServerStream::Answer::Opened) handOver(std::move(stream), State::Server);
  return answer;
}

// False, and nothing registered, once the output closes.
bool AudioOutput::registerOpening(ServerStream* stream) {
  std::lock_guard lock(streamMutex_);
  if (stream && quit_) return false;
  opening_ = stream;
  return true;
}

// Until the server's stream is lost, it is time to try the server again, or the output closes.
// False when it closes.
bool AudioOutput::waitForWork() {
  std::unique_lock lock(eventMutex_);
  const auto due = [this] { return quit_ || lost_; };
  if (serverWanted_ && state_ != State::Server) {
    event_.wait_for(lock, retry_, due);
  } else {
    event_.wait(lock, due);
  }
  return !quit_;
}

bool AudioOutput::takeLost() {
  std::lock_guard lock(eventMutex_);
  return std::exchange(lost_, false);
}

// The stream that plays stops before `next` starts, so only one renders at a time; `next` was
// opened beforehand and starts at once, so nothing is left out but a block's time.
void AudioOutput::handOver(std::unique_ptr<OutputStream> next, State state) {
  OutputStream& starting = *next;
  std::unique_ptr<OutputStream> previous;
  {
    std::lock_guard lock(streamMutex_);
    previous = std::exchange(stream_, std::move(next));
  }
  previous.reset();
  state_ = state;
  starting.start();
}

void AudioOutput::onLost(const std::string& why) {
  Say("lost the sound server (" + why + "); playing silently until it returns");
  {
    std::lock_guard lock(eventMutex_);
    lost_ = true;
  }
  event_.notify_all();
}

}  // namespace platform::audio
