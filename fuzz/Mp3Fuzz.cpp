// Feeds arbitrary bytes, as a file, to the MP3 opener: a file that is not a playable MP3 must
// give no sound (and its one line on stderr), never a crash, a hang or undefined behaviour; a
// file that opens must play without reading past its samples.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/audio/Sound.h"

namespace {

// One scratch file for the whole run, removed at exit.
class ScratchFile {
 public:
  ScratchFile() {
    std::string name = (std::filesystem::temp_directory_path() / "mp3-fuzz-XXXXXX").string();
    descriptor_ = mkstemp(name.data());
    if (descriptor_ < 0) std::abort();
    path_ = name;
  }
  ~ScratchFile() {
    close(descriptor_);
    std::filesystem::remove(path_);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::filesystem::path& write(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(descriptor_, 0) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = pwrite(descriptor_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    return path_;
  }

 private:
  int descriptor_ = -1;
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cerr.rdbuf(nullptr);  // one line per refused file would drown the fuzzer's own output
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFile file;
  const auto sound = platform::Sound::Open(file.write(data, size));
  if (!sound) return 0;
  std::vector<float> out(2 * 4096);
  sound->Play();
  while (sound->IsPlaying()) sound->mixInto(out.data(), 4096);
  return 0;
}
