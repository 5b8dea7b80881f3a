#include "platform/audio/SdlStream.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "platform/audio/AudioFormat.h"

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

std::unique_ptr<SdlStream> SdlStream::Open(OutputStreams::Sdl which, const Render& render,
                                           std::string& error) {
  std::unique_ptr<SdlStream> stream(new SdlStream(render));
  const bool opened = stream->open(which, error);
  // SDL keeps its last error for each thread, and this one may end without SDL knowing.
  SDL_TLSCleanup();
  if (opened) return stream;
  return nullptr;
}

SdlStream::~SdlStream() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_TLSCleanup();
}

void SdlStream::start() {
  SDL_PauseAudioDevice(device_, 0);
}

bool SdlStream::open(OutputStreams::Sdl which, std::string& error) {
  QuietAlsa quiet;
  if (!initialise(which, error)) return false;
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  // Set before the audio thread starts, which alone reads it.
  if (driver_ == "dummy" || driver_ == "disk") pacer_ = std::make_unique<BlockPacer>(kOutputRate);
  SDL_AudioSpec wanted{};
  wanted.freq = kOutputRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kOutputChannels;
  wanted.samples = kPacedBlockFrames;
  wanted.callback = &SdlStream::callback;
  wanted.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

// SDL's audio with the driver `which` asks for; the hint is read by this initialisation alone.
bool SdlStream::initialise(OutputStreams::Sdl which, std::string& error) {
  // SDL would catch SIGINT and SIGTERM for an event queue nobody reads: the program could not be
  // ended that way.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* forced = which == OutputStreams::Sdl::Dummy  ? "dummy"
                       : which == OutputStreams::Sdl::Card ? "alsa"
                                                           : nullptr;
  if (forced) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, forced, SDL_HINT_OVERRIDE);
  initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (forced) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!initialised_) error = SDL_GetError();
  return initialised_;
}

void SdlStream::callback(void* self, std::uint8_t* stream, int length) {
  auto* sdl = static_cast<SdlStream*>(self);
  const int frames = length / static_cast<int>(sizeof(float) * kOutputChannels);
  if (sdl->pacer_) sdl->keepPace(frames);
  sdl->render_(reinterpret_cast<float*>(stream), frames,
               PacedTimingNow());  // SDL has no pause of its own
}

// On the real clock, whatever clock the platform uses: the pace is that of a device.
void SdlStream::keepPace(int frames) {
  using namespace std::chrono;
  const double now = duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
  const double wait = pacer_->waitBefore(now, frames);
  if (wait > 0) std::this_thread::sleep_for(duration<double, std::micro>(wait));
}

}  // namespace platform::audio
