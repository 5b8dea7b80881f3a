#include "platform/audio/AudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/BlockPacer.h"

namespace platform::audio {

namespace {
// ALSA prints a screenful of its own when there is no sound card; the fallback's one line says it.
class QuietAlsa {
 public:
  QuietAlsa() : library_(dlopen("libasound.so.2", RTLD_LAZY)) { setHandler(&quiet); }
  ~QuietAlsa() {
    setHandler(nullptr);
    if (library_) dlclose(library_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static void quiet(const char*, int, const char*, int, const char*, ...) {}
  void setHandler(Handler handler) {
    if (!library_) return;
    using Setter = int (*)(Handler);
    auto set = reinterpret_cast<Setter>(dlsym(library_, "snd_lib_error_set_handler"));
    if (set) set(handler);
  }
  void* library_;
};
}  // namespace

// The SDL audio subsystem and one open device, closed in reverse order.
class AudioOutput::SdlAudio {
 public:
  SdlAudio() { initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }
  ~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open(const SDL_AudioSpec& wanted) {
    if (!initialised_) return false;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
};

// Asks for blocks at the pace the output would, when not even SDL's dummy driver is there.
class AudioOutput::TimerThread {
 public:
  TimerThread(const Render& render, int blockFrames)
      : thread_([this, &render, blockFrames] { run(render, blockFrames); }) {}
  ~TimerThread() {
    running_ = false;
    thread_.join();
  }
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

 private:
  void run(const Render& render, int blockFrames) {
    std::vector<float> block(static_cast<std::size_t>(blockFrames) * kOutputChannels);
    const auto period = std::chrono::duration<double>(double(blockFrames) / kOutputRate);
    auto next = std::chrono::steady_clock::now();
    while (running_) {
      render(block.data(), blockFrames);
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
      std::this_thread::sleep_until(next);
    }
  }

  std::atomic<bool> running_{true};
  std::thread thread_;
};

AudioOutput::AudioOutput(Render render, int blockFrames)
    : render_(std::move(render)), blockFrames_(blockFrames) {
  std::string error;
  {
    QuietAlsa quiet;
    if (openSdl(false, error)) return;
  }
  if (openSdl(true, error)) {
    std::cerr << "tessaran-18: no audio device (" << error << "); playing silently\n";
    return;
  }
  std::cerr << "tessaran-18: no audio output at all (" << error << "); playing silently\n";
  driver_ = "timer";
  timer_ = std::make_unique<TimerThread>(render_, blockFrames_);
}

AudioOutput::~AudioOutput() {
  timer_.reset();
  sdl_.reset();
}

bool AudioOutput::openSdl(bool dummy, std::string& error) {
  sdl_.reset();
  if (dummy) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  SDL_AudioSpec wanted{};
  wanted.freq = kOutputRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kOutputChannels;
  wanted.samples = static_cast<Uint16>(blockFrames_);
  wanted.callback = &AudioOutput::callback;
  wanted.userdata = this;
  auto sdl = std::make_unique<SdlAudio>();
  if (dummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // read by the initialisation just done
  const char* name = SDL_GetCurrentAudioDriver();
  const std::string driver = name ? name : "";
  // Set before the audio thread starts, which alone reads it.
  pacer_ =
      driver == "dummy" || driver == "disk" ? std::make_unique<BlockPacer>(kOutputRate) : nullptr;
  if (!sdl->open(wanted)) {
    if (error.empty()) error = SDL_GetError();
    return false;
  }
  driver_ = driver;
  sdl_ = std::move(sdl);
  return true;
}

void AudioOutput::callback(void* self, std::uint8_t* stream, int length) {
  auto* output = static_cast<AudioOutput*>(self);
  const int frames = length / static_cast<int>(sizeof(float) * kOutputChannels);
  if (output->pacer_) output->keepPace(frames);
  output->render_(reinterpret_cast<float*>(stream), frames);
}

// On the real clock, whatever clock the platform uses: the pace is that of a device.
void AudioOutput::keepPace(int frames) {
  using namespace std::chrono;
  const double now = duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
  const double wait = pacer_->waitBefore(now, frames);
  if (wait > 0) std::this_thread::sleep_for(duration<double, std::micro>(wait));
}

}  // namespace platform::audio
