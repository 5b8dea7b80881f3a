// Real-time figures of the platform's sound: the CPU that three busy note players and a playing
// recording cost, and how long a recording takes to play on the output in use.
//   audio_cpu [seconds] [recording.mp3]
// Try SDL_AUDIODRIVER=dummy or disk as well as the default device.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Sound.h"
#include "platform/threads/Scheduler.h"

namespace {

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void sleepUntilMicros(double micros) {
  using namespace std::chrono;
  std::this_thread::sleep_until(steady_clock::time_point(
      duration_cast<steady_clock::duration>(duration<double, std::micro>(micros))));
}

// A chord every 500 ms, a melody note every 250 ms and a bass drum every second.
void play(platform::audio::AudioEngine& engine, double seconds) {
  engine.setInstrument(1, 1);
  engine.setInstrument(0, 90);
  engine.setInstrument(2, platform::audio::Synth::kDrumKit);
  const double start = platform::Microseconds();
  for (int step = 0; platform::Microseconds() - start < seconds * 1e6; ++step) {
    if (step % 4 == 0) {
      for (int note : {60, 64, 67}) engine.playNote(1, note, 0);
      for (int note : {60, 64, 67}) engine.playNote(1, note, 90);
    }
    if (step % 8 == 0) engine.playNote(2, 36, 110);
    if (step % 2 == 0) engine.playNote(0, 72 + (step / 2) % 5, 80);
    sleepUntilMicros(start + (step + 1) * 125000.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  platform::Scheduler::instance().adoptMainThread();
  platform::audio::AudioEngine engine;
  engine.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the SoundFont loads

  const auto recording = argc > 2 ? platform::Sound::Open(argv[2]) : nullptr;
  const double recordingStart = platform::Microseconds();
  if (recording) {
    recording->setVolume(30);
    recording->Play();
  }
  const double cpuBefore = cpuSeconds();
  play(engine, seconds);
  std::printf("driver %s: %.2f %% of one core while playing for %.1f s\n", engine.driver().c_str(),
              100 * (cpuSeconds() - cpuBefore) / seconds, seconds);

  if (recording) {
    while (recording->IsPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::printf("a recording of %.3f s played in %.3f s\n",
                static_cast<double>(recording->frames()) / platform::audio::kOutputRate,
                (platform::Microseconds() - recordingStart) / 1e6);
  }
  engine.stop();
}
