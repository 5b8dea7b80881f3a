#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/AudioEngine.h"

using platform::audio::AudioEngine;

namespace {

// Sets an environment variable for the life of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (old_.empty()) {
      unsetenv(name_);
    } else {
      setenv(name_, old_.c_str(), 1);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::string old_;
};

// The output is opened on a thread of its own: the driver it chose, once it is not the timer
// that plays meanwhile (10 s at most).
std::string ChosenDriver(AudioEngine& engine) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (engine.driver() == "timer" && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return engine.driver();
}

TEST(EngineOutputTest, WithoutItsDeviceItPlaysOnTheDummyDriverAndSaysSoOnce) {
  ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  AudioEngine engine;
  testing::internal::CaptureStderr();
  engine.start();
  EXPECT_EQ(ChosenDriver(engine), "dummy");
  engine.stop();
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find("no audio device"), std::string::npos) << message;
  EXPECT_EQ(engine.driver(), "");

  engine.start();  // a second start after stop opens the output again
  EXPECT_EQ(ChosenDriver(engine), "dummy");
}

}  // namespace
