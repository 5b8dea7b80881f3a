#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/Synth.h"

namespace platform::audio {

// Reads the synthesizer's SoundFont, then the samples of each instrument asked for, on a thread of
// its own: neither the thread that renders nor the threads that send notes wait for the disk.
class FontLoader {
 public:
  explicit FontLoader(Synth& synth) : synth_(synth) {}
  // Waits for the load in hand; what was asked for after it is dropped.
  ~FontLoader();
  FontLoader(const FontLoader&) = delete;
  FontLoader& operator=(const FontLoader&) = delete;

  // Any thread; never waits. Loads the font, once.
  void loadFont();
  // Any thread; never waits. Keeps the instrument's samples in memory once the font is loaded.
  void keep(std::int64_t instrument);
  // Any thread but the one that renders: waits until what was asked for so far is done. The
  // instruments wait for the font: until loadFont is called, they are not counted.
  void settle();

 private:
  bool hasWork() const;
  void run();

  Synth& synth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool fontAsked_ = false;
  bool fontTried_ = false;
  std::vector<std::int64_t> asked_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace platform::audio
